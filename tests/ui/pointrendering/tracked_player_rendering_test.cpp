// The tracked-player view: rendering modes, which markers show, placement over a mirrored image,
// hover growth, tracking loss, players made anew under the markers, and re-placing without hit tests.
#include "ui/pointrendering/render_tracked_players.h"

#include <memory>
#include <string>

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "core/game_manager.h"
#include "engine/render/raw_image.h"
#include "engine/render/register.h"
#include "players/player_manager.h"
#include "tracking/bodytracking/skeleton_bones.h"
#include "support/hands_free_fixture.h"
#include "tracking/webcam/webcam_texture_manager.h"
#include "tracking/webcam/webcam_view.h"
#include "ui/pointrendering/mono_ui_tracked_point.h"
#include "ui/pointrendering/skeletal_pose_renderer.h"
#include "ui/pointrendering/tracked_skeleton_overlay.h"
#include "ui/pointtracking/tracked_point_hold_interactable.h"
#include "ui/ui_components.h"

namespace Kinetra::UI::PointRendering {
namespace {

using Core::GameManager;
using Core::BodyTracking::TrackedSkeletalPoints;
using Core::BodyTracking::UIPointType;
using Core::Player::PlayerManager;
using Testing::HandsFreeWorld;

// A skeleton with every point sure at the image centre and the limb ends where given.
TrackedSkeletalPoints Skeleton(glm::vec2 leftHand, glm::vec2 rightHand, float jitter = 0) {
    // Only the x coordinate takes the jitter, and z carries how sure the point is: 1 here, while
    // other tests pass 0 or 0.3 for a point that is lost or doubtful.
    TrackedSkeletalPoints skeleton;
    for (int index = 0; index < TrackedSkeletalPoints::NumberOfBodyPoints; ++index)
        skeleton.SetPoint(static_cast<Core::BodyTracking::BodyPointType>(index), glm::vec3(0.5f + jitter, 0.5f, 1.0f));
    // The loop above puts every body point at the centre, so the limb ends are set after it; set
    // earlier, they would be overwritten.
    skeleton.SetPoint(UIPointType::LeftHand, glm::vec3(leftHand + glm::vec2(jitter, 0), 1.0f));
    skeleton.SetPoint(UIPointType::RightHand, glm::vec3(rightHand + glm::vec2(jitter, 0), 1.0f));
    skeleton.SetPoint(UIPointType::LeftFoot, glm::vec3(0.45f + jitter, 0.95f, 1.0f));
    skeleton.SetPoint(UIPointType::RightFoot, glm::vec3(0.55f + jitter, 0.95f, 1.0f));
    return skeleton;
}

// A screen with the camera view (800 x 600, centred) and the tracked-player view over it.
class TrackedPlayerRenderingTest : public testing::Test {
protected:
    static constexpr float ViewWidth = 800;
    static constexpr float ViewHeight = 600;

    // The modes, the player list, the difficulty callback and the mirror flag are static and
    // outlive a test, so each test starts by putting them back to known values.
    void SetUp() override {
        Engine::RegisterRenderComponents();
        UI::RegisterUIComponents();
        GameManager::SetGameMode(GameManager::GameMode::Versus);
        // Two players, so that Renderer(0) and Renderer(1) each have somebody to follow once
        // points are published.
        PlayerManager::ConfigureNewPlayers(2);
        RenderTrackedPlayers::P1CurrentRenderingMode = PlayerRenderingMode::AllPoints;
        RenderTrackedPlayers::P2CurrentRenderingMode = PlayerRenderingMode::AllPoints;
        RenderTrackedPlayers::CurrentHandRenderingMode = HandRenderingMode::InsideHand;
        RenderTrackedPlayers::isSelectingDifficulty = nullptr;
        WebcamManagement::WebcamTextureManager::mirrorCameraImage = false;
        Engine::Node& view = scene.AddRect("CameraView", {960, 540}, {ViewWidth, ViewHeight});
        cameraImage = &view.AddComponent<Engine::RawImage>();
        webcamView = &view.AddComponent<WebcamView>();
        // OnScreen works from the fixed 800 x 600 size, so the view must keep that size and not
        // take one from a camera.
        webcamView->fitToCamera = false;
        webcamView->rawImage = cameraImage;
        Engine::Node& players = scene.world->CreateNode("Players", &view);
        // The node is off while the component is added and given its rectProvider, and comes on
        // afterwards, so the component first runs with the provider already in place.
        players.SetActive(false);
        render = &players.AddComponent<RenderTrackedPlayers>();
        render->rectProvider = webcamView;
        players.SetActive(true);
        scene.Step();
    }
    // A test may leave isSelectingDifficulty holding a lambda that refers to one of its local
    // variables. Clearing it here keeps a later test from calling into a dead stack frame.
    void TearDown() override {
        WebcamManagement::WebcamTextureManager::mirrorCameraImage = true;
        RenderTrackedPlayers::isSelectingDifficulty = nullptr;
    }

    // Feeds every player the same pose for a few frames and publishes them, as tracking does.
    void Track(glm::vec2 leftHand = {0.25f, 0.25f}, glm::vec2 rightHand = {0.75f, 0.25f}, int frames = 12) {
        // Each round sets the pose on the players, raises the event that publishes it, and then
        // steps the world. The order matters: a step taken before the event would run the frame on
        // the previous pose.
        for (int frame = 0; frame < frames; ++frame) {
            // The counter belongs to the fixture and is not reset per call, so timestamps keep
            // rising by 1/60 s across several Track calls in one test.
            ++feeds;
            // The jitter alternates between 0 and a millionth of the image width, so two poses in
            // a row are never equal in value. On the 800 wide view that is 0.0008 pixels, far
            // below the 0.5 pixel tolerance of the placement test.
            for (auto& player : PlayerManager::players)
                player->SetPosition(Skeleton(leftHand, rightHand, 1e-6f * static_cast<float>(feeds % 2)),
                                    static_cast<float>(feeds) / 60.0f);
            PlayerManager::OnPlayerPointsChanged.Raise(PlayerManager::players);
            scene.Step();
        }
    }
    // The index is checked by at(), which throws when there is no such renderer, so a wrong index
    // fails the test instead of reading past the end.
    TrackedPlayerRenderer& Renderer(int index) { return *render->Renderers().at(static_cast<std::size_t>(index)); }
    static bool Shown(const MonoUITrackedPoint* marker) { return marker && marker->GetNode().ActiveSelf(); }
    // Screen position of a normalised image point through the view (y down in the image, up on screen).
    static glm::vec2 OnScreen(glm::vec2 normalised, bool mirrored) {
        // Mirroring affects x only. The view's lower left corner is at (560, 240), so the image
        // point (0.2, 0.3) lands at 560 + 160 = 720 and 240 + 420 = 660; mirrored, x becomes 560 +
        // 640 = 1200.
        const float across = mirrored ? 1.0f - normalised.x : normalised.x;
        return {960 - ViewWidth / 2 + across * ViewWidth, 540 - ViewHeight / 2 + (1.0f - normalised.y) * ViewHeight};
    }

    HandsFreeWorld scene;
    Engine::RawImage* cameraImage = nullptr;
    WebcamView* webcamView = nullptr;
    RenderTrackedPlayers* render = nullptr;
    int feeds = 0;
};

// Index -1 addresses both players, 0 and 1 address one, and 2 must leave both modes alone. In a
// solo game player 2 ends up with None whenever the call addresses that player, whatever mode was
// asked for.
TEST_F(TrackedPlayerRenderingTest, SetRenderingModeTable) {
    struct Row {
        const char* name;
        GameManager::GameMode gameMode;
        int playerIndex;
        PlayerRenderingMode first, second;
    };
    const Row rows[] = {
        {"both, versus", GameManager::GameMode::Versus, -1, PlayerRenderingMode::HandSelection, PlayerRenderingMode::HandSelection},
        {"both, solo: player 2 gets None", GameManager::GameMode::Solo, -1, PlayerRenderingMode::HandSelection, PlayerRenderingMode::None},
        {"player 1 only", GameManager::GameMode::Versus, 0, PlayerRenderingMode::HandSelection, PlayerRenderingMode::AllPoints},
        {"player 2 only", GameManager::GameMode::Versus, 1, PlayerRenderingMode::AllPoints, PlayerRenderingMode::HandSelection},
        {"player 2 in solo", GameManager::GameMode::Solo, 1, PlayerRenderingMode::AllPoints, PlayerRenderingMode::None},
        {"another index changes nothing", GameManager::GameMode::Versus, 2, PlayerRenderingMode::AllPoints, PlayerRenderingMode::AllPoints},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The game mode has to be set before SetRenderingMode, because the call's result for
        // player 2 depends on it.
        GameManager::SetGameMode(row.gameMode);
        // Both modes go back to AllPoints, a value the call under test never passes, so a player
        // the call skipped can be told from one it changed.
        RenderTrackedPlayers::P1CurrentRenderingMode = PlayerRenderingMode::AllPoints;
        RenderTrackedPlayers::P2CurrentRenderingMode = PlayerRenderingMode::AllPoints;
        RenderTrackedPlayers::SetRenderingMode(PlayerRenderingMode::HandSelection, row.playerIndex);
        EXPECT_EQ(RenderTrackedPlayers::P1CurrentRenderingMode, row.first);
        EXPECT_EQ(RenderTrackedPlayers::P2CurrentRenderingMode, row.second);
    }
    // The body mode is static too and SetUp does not touch it; with FullBody tried last, that is
    // the value the test leaves behind.
    GameManager::SetBodyMode(GameManager::BodyMode::ArmsOnly);
    EXPECT_EQ(RenderTrackedPlayers::GetRenderingModeToMatchBodyMode(), PlayerRenderingMode::HandsOnlyGameplay);
    GameManager::SetBodyMode(GameManager::BodyMode::FullBody);
    EXPECT_EQ(RenderTrackedPlayers::GetRenderingModeToMatchBodyMode(), PlayerRenderingMode::AllPoints);
}

// InsideHand means the left selector for player 1 and the right one for player 2, and a mirrored
// image swaps them. Player 2 gets a selector only while the difficulty is being chosen. The
// ordinary limb markers stay hidden in selection mode, and None hides the selectors even with
// BothHands.
TEST_F(TrackedPlayerRenderingTest, WhatEachModeShows) {
    struct Row {
        const char* name;
        PlayerRenderingMode mode;
        HandRenderingMode hands;
        int player;
        bool mirrored;
        bool choosing;
        bool limbs, feet, leftSelector, rightSelector;
    };
    using M = PlayerRenderingMode;
    using H = HandRenderingMode;
    const Row rows[] = {
        {"all points", M::AllPoints, H::InsideHand, 0, false, false, true, true, false, false},
        {"hands only", M::HandsOnlyGameplay, H::InsideHand, 0, false, false, true, false, false, false},
        {"none", M::None, H::BothHands, 0, false, false, false, false, false, false},
        {"selection, P1 inside", M::HandSelection, H::InsideHand, 0, false, false, false, false, true, false},
        {"selection, P1 inside, mirrored", M::HandSelection, H::InsideHand, 0, true, false, false, false, false, true},
        {"selection, P1 outside", M::HandSelection, H::OutsideHand, 0, false, false, false, false, false, true},
        {"selection, P1 both", M::HandSelection, H::BothHands, 0, true, false, false, false, true, true},
        {"selection, P2 not choosing", M::HandSelection, H::InsideHand, 1, false, false, false, false, false, false},
        {"selection, P2 choosing", M::HandSelection, H::InsideHand, 1, false, true, false, false, false, true},
        {"selection, P2 choosing, mirrored", M::HandSelection, H::InsideHand, 1, true, true, false, false, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WebcamManagement::WebcamTextureManager::mirrorCameraImage = row.mirrored;
        // The lambda refers to the loop's row, which lives as long as the table, so it may be
        // called at any time up to the end of this test.
        RenderTrackedPlayers::isSelectingDifficulty = [&row] { return row.choosing; };
        // Both players get the row's mode, and row.player only picks whose renderer is examined.
        RenderTrackedPlayers::P1CurrentRenderingMode = row.mode;
        RenderTrackedPlayers::P2CurrentRenderingMode = row.mode;
        RenderTrackedPlayers::CurrentHandRenderingMode = row.hands;
        // The same renderers serve all rows, so these frames must also hide what the previous row
        // had shown.
        Track();
        TrackedPlayerRenderer& renderer = Renderer(row.player);
        EXPECT_EQ(Shown(renderer.Marker(UIPointType::LeftHand)), row.limbs);
        EXPECT_EQ(Shown(renderer.Marker(UIPointType::RightHand)), row.limbs);
        EXPECT_EQ(Shown(renderer.Marker(UIPointType::LeftFoot)), row.feet);
        EXPECT_EQ(Shown(renderer.LeftHandSelector()), row.leftSelector);
        EXPECT_EQ(Shown(renderer.RightHandSelector()), row.rightSelector);
        // The point type is compared only for a selector that should be visible; the rows make no
        // promise about a hidden one, which may even be null as far as Shown is concerned.
        if (row.leftSelector) {
            EXPECT_EQ(renderer.LeftHandSelector()->PointType(), UIPointType::LeftHand);
        }
        if (row.rightSelector) {
            EXPECT_EQ(renderer.RightHandSelector()->PointType(), UIPointType::RightHand);
        }
    }
}

// The flip is set on the image itself and not through the static mirror flag, so the marker has to
// follow what the image really displays. The left hand belongs at (720, 660) on the plain image
// and at (1200, 660) on the flipped one.
TEST_F(TrackedPlayerRenderingTest, MarkersSitOnTheirPointThroughAFlippedImage) {
    for (const bool flipped : {false, true}) {
        SCOPED_TRACE(flipped ? "flipped image" : "plain image");
        cameraImage->flipX = flipped;
        // The hand is well away from the middle of the image; at x = 0.5 both cases would give the
        // same position and a missing flip would go unnoticed.
        Track({0.2f, 0.3f}, {0.7f, 0.6f});
        MonoUITrackedPoint* left = Renderer(0).Marker(UIPointType::LeftHand);
        ASSERT_TRUE(Shown(left));
        const glm::vec2 expected = OnScreen({0.2f, 0.3f}, flipped);
        const glm::vec2 centre = left->RectTrans()->WorldRect().Center();
        EXPECT_NEAR(centre.x, expected.x, 0.5f);
        EXPECT_NEAR(centre.y, expected.y, 0.5f);
        EXPECT_EQ(left->GetNode().Name(), "Player0_LeftHand");
    }
}

// A marker's own flip shows as a negative x scale on a plain image. On a mirrored image the scale
// must stay positive although flipXScale is set.
TEST_F(TrackedPlayerRenderingTest, FlipXScaleMirrorsTheMarkerOnlyOnAnUnmirroredImage) {
    for (const bool mirrored : {false, true}) {
        SCOPED_TRACE(mirrored ? "mirrored" : "not mirrored");
        WebcamManagement::WebcamTextureManager::mirrorCameraImage = mirrored;
        Track();
        MonoUITrackedPoint* marker = Renderer(0).Marker(UIPointType::RightHand);
        ASSERT_TRUE(Shown(marker));
        marker->flipXScale = true;
        // The flag takes effect when the marker is next updated, so one more tracked frame is
        // needed before the scale is read.
        Track({0.25f, 0.25f}, {0.75f, 0.25f}, 1);
        EXPECT_EQ(marker->GetNode().LocalScale().x < 0, !mirrored);
        // The fixture's marker is used again in the next round, so the flag is cleared and one
        // frame is run to put the scale back.
        marker->flipXScale = false;
        Track({0.25f, 0.25f}, {0.75f, 0.25f}, 1);
    }
}

// Growth follows the set of touched elements and not the single events: the first of two touches
// starts it, and only the end of the last one undoes it.
TEST_F(TrackedPlayerRenderingTest, GrowsOnceAndShrinksWhenTouchingNothing) {
    Track();
    MonoUITrackedPoint& marker = *Renderer(0).Marker(UIPointType::LeftHand);
    int first = 0;
    int ended = 0;
    marker.OnFirstInteractionStarted.AddListener([&] { ++first; });
    marker.OnAllInteractionsEnded.AddListener([&] { ++ended; });
    // Both elements lie near the canvas origin, far from the marker at about (760, 690), so the
    // hit test does not interfere and the begin and end calls below are the only interactions.
    auto& a = scene.AddElement<PointTracking::UITrackedPointInteractable>("A", {0, 0}, {10, 10});
    auto& b = scene.AddElement<PointTracking::UITrackedPointInteractable>("B", {0, 0}, {10, 10});
    marker.OnBeginInteracting(a);
    marker.OnBeginInteracting(b);
    // The size is read after 0.3 s and compared within half a pixel, which leaves room for a
    // gradual change of size.
    scene.StepFor(0.3);
    EXPECT_EQ(first, 1);
    EXPECT_NEAR(marker.RectTrans()->sizeDelta.x, marker.HoverScale().x, 0.5f);
    // B is still being touched, so the marker must stay at its hover size and report no end.
    marker.OnEndInteracting(a);
    scene.StepFor(0.3);
    EXPECT_EQ(ended, 0);
    EXPECT_NEAR(marker.RectTrans()->sizeDelta.x, marker.HoverScale().x, 0.5f);
    marker.OnEndInteracting(b);
    scene.StepFor(0.3);
    EXPECT_EQ(ended, 1);
    EXPECT_NEAR(marker.RectTrans()->sizeDelta.x, marker.StartingScale().x, 0.5f);
}

TEST_F(TrackedPlayerRenderingTest, AMarkerWhosePointLosesTrackingHides) {
    Track();
    MonoUITrackedPoint* marker = Renderer(0).Marker(UIPointType::LeftHand);
    ASSERT_TRUE(Shown(marker));
    // Track would feed a sure pose, so this loop does its work by hand with the altered skeleton.
    // Thirty frames are half a second, and only player 0 is fed.
    for (int frame = 0; frame < 30; ++frame) {
        ++feeds;
        TrackedSkeletalPoints lost = Skeleton({0.25f, 0.25f}, {0.75f, 0.25f}, 1e-6f * static_cast<float>(feeds % 2));
        // The hand keeps its position and loses only its confidence, so the hiding checked below
        // cannot come from a change of place.
        lost.SetPoint(UIPointType::LeftHand, glm::vec3(0.25f, 0.25f, 0.0f));
        PlayerManager::players[0]->SetPosition(lost, static_cast<float>(feeds) / 60.0f);
        PlayerManager::OnPlayerPointsChanged.Raise(PlayerManager::players);
        scene.Step();
    }
    EXPECT_FALSE(Shown(marker));
    // Hiding goes by the single point: the right hand of the same player was sure all along and
    // must still show.
    EXPECT_TRUE(Shown(Renderer(0).Marker(UIPointType::RightHand)));
}

TEST_F(TrackedPlayerRenderingTest, BandColoursTintKeepingEachGraphicsAlpha) {
    Track();
    MonoUITrackedPoint& marker = *Renderer(0).Marker(UIPointType::LeftHand);
    ASSERT_NE(marker.background.Get(), nullptr);
    // The alpha is noted before the tint, since the colour change may replace red, green and blue
    // but must keep this value exactly.
    const float alpha = marker.background->color.a;
    PlayerManager::players[0]->calibratedColorIndexes[0] = 0;  // the first wrist band
    Track({0.25f, 0.25f}, {0.75f, 0.25f}, 2);
    EXPECT_EQ(marker.background->color.a, alpha);
    // White sums to 1 + 1 + 1 = 3, so any other sum proves that a band colour has arrived.
    EXPECT_NE(marker.PointColor().r + marker.PointColor().g + marker.PointColor().b, 3.0f) << "no longer white";
    EXPECT_FLOAT_EQ(marker.background->color.r, marker.PointColor().r);
    EXPECT_FLOAT_EQ(marker.outerRing->color.g, marker.PointColor().g);
}

// A mode set makes new players: the markers must not read the old ones (run under ASan).
TEST_F(TrackedPlayerRenderingTest, PlayersMadeAnewHideEveryMarkerUntilTheNextUpdate) {
    Track();
    ASSERT_TRUE(Shown(Renderer(1).Marker(UIPointType::LeftHand)));
    // The old players are replaced while the renderers are still bound to them, which is the
    // moment a stale pointer could be read.
    PlayerManager::ConfigureNewPlayers(1);
    // The world steps without OnPlayerPointsChanged being raised, so the renderers have to let go
    // of the old players without the help of a points update.
    scene.StepFor(0.1);
    for (int index = 0; index < 2; ++index) {
        EXPECT_EQ(Renderer(index).BoundPlayer(), nullptr);
        EXPECT_FALSE(Shown(Renderer(index).Marker(UIPointType::LeftHand)));
    }
    // The next published points bind renderer 0 to the new player. Renderer 1 still exists but has
    // no player to follow, so its marker stays hidden.
    Track();
    EXPECT_TRUE(Shown(Renderer(0).Marker(UIPointType::LeftHand)));
    EXPECT_FALSE(Shown(Renderer(1).Marker(UIPointType::LeftHand))) << "beyond the player count";
}

// UpdateAllPositions moves the markers and must not run the hit test, because hold time would then
// grow with the number of calls instead of with the time that passed.
TEST_F(TrackedPlayerRenderingTest, ReplacingMarkersAddsNoHoldTime) {
    Track();
    MonoUITrackedPoint& marker = *Renderer(0).Marker(UIPointType::LeftHand);
    const glm::vec2 at = marker.RectTrans()->WorldRect().Center();
    auto& button = scene.AddElement<PointTracking::UITrackedPointHoldInteractable>("Button", at, {120, 120});
    Track({0.25f, 0.25f}, {0.75f, 0.25f}, 2);
    // The measurement is only meaningful while a hold is running, so the test stops here if the
    // button was not taken.
    ASSERT_TRUE(button.IsHeld());
    const float before = button.currentTime;
    for (int frame = 0; frame < 10; ++frame) {
        // Four extra placements are made before every frame. Ten frames must still add 10/60 s,
        // about 0.167 s; counting each placement as a frame would give 50/60 s.
        for (int again = 0; again < 4; ++again) MonoUITrackedPoint::UpdateAllPositions();
        Track({0.25f, 0.25f}, {0.75f, 0.25f}, 1);
    }
    EXPECT_NEAR(button.currentTime - before, 10.0f / 60.0f, 1e-4f);
}

// The raw-skeleton view: a point below the threshold stays where it was for 30 frames, then hides.
TEST_F(TrackedPlayerRenderingTest, ARawPointKeepsItsPlaceForThirtyDroppedFrames) {
    Engine::Node& node = scene.world->CreateNode("Raw", &webcamView->GetNode());
    // Off until rectProvider is set, for the same reason as in SetUp.
    node.SetActive(false);
    auto& raw = node.AddComponent<SkeletalPoseRenderer>();
    raw.rectProvider = webcamView;
    node.SetActive(true);
    scene.Step();
    Core::BodyTracking::SkeletonArray sure{Skeleton({0.3f, 0.4f}, {0.7f, 0.4f})};
    raw.Show(&sure);
    // The first argument picks the skeleton and the second the point. Names here count players
    // from 1, while the tracked-player markers count them from 0.
    MonoUITrackedPoint* left = raw.Marker(0, 0);
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->GetNode().Name(), "Player1 LeftHand");
    EXPECT_TRUE(Shown(left));
    EXPECT_FALSE(Shown(raw.Marker(1, 0))) << "no second skeleton";
    const glm::vec2 place = left->RectTrans()->WorldRect().Center();
    // The doubtful pose puts the hand at (0.9, 0.9), far from its sure place at (0.3, 0.4), so a
    // marker that followed it would visibly move.
    Core::BodyTracking::SkeletonArray unsure{Skeleton({0.9f, 0.9f}, {0.7f, 0.4f})};
    unsure[0].SetPoint(UIPointType::LeftHand, glm::vec3(0.9f, 0.9f, 0.3f));
    // Dropped frames are counted per Show call; the world is not stepped in this loop.
    for (int frame = 1; frame <= 30; ++frame) {
        raw.Show(&unsure);
        ASSERT_TRUE(Shown(left)) << frame;
    }
    EXPECT_EQ(left->RectTrans()->WorldRect().Center(), place) << "stays at its last sure place";
    // This is the 31st doubtful call in a row, one more than the marker tolerates.
    raw.Show(&unsure);
    EXPECT_FALSE(Shown(left));
    raw.Show(&sure);
    EXPECT_TRUE(Shown(left));
    EXPECT_EQ(left->DroppedFrames, 0);
}

// From (10, 20) to (40, 60) the offset is (30, 40), so the length is 50 and the angle atan2(40,
// 30), about 53.13 degrees. The bar's width becomes that length, and the old width of 10 is
// dropped.
TEST(TrackedSkeletonRenderer, ABarRunsFromItsFirstPointToItsSecond) {
    HandsFreeWorld scene;
    Engine::RectTransform& bar = *scene.AddRect("Bar", {0, 0}, {10, 6}).GetComponent<Engine::RectTransform>();
    TrackedSkeletonRenderer::PlaceBar(bar, {10, 20}, {40, 60});
    EXPECT_EQ(bar.anchoredPosition, glm::vec2(10, 20));
    EXPECT_FLOAT_EQ(bar.sizeDelta.x, 50.0f);
    EXPECT_FLOAT_EQ(bar.sizeDelta.y, 6.0f) << "height kept";
    EXPECT_NEAR(glm::degrees(glm::roll(bar.GetNode().LocalRotation())), 53.130f, 1e-3);
    // Corners 0 and 1 belong to the edge at the first point and 2 and 3 to the far edge. The
    // distance between the edge middles shows that the bar really spans 50 units after its
    // rotation.
    const auto corners = bar.GetWorldCorners();
    const glm::vec2 end = (glm::vec2(corners[2]) + glm::vec2(corners[3])) * 0.5f;  // the far edge's middle
    const glm::vec2 start = (glm::vec2(corners[0]) + glm::vec2(corners[1])) * 0.5f;
    EXPECT_NEAR(glm::length(end - start), 50.0f, 1e-3);
}

TEST_F(TrackedPlayerRenderingTest, SkeletonOverlayShowsOneSkeletonPerArrayEntryWhenVisible) {
    Engine::Node& node = scene.world->CreateNode("Skeletons", &webcamView->GetNode());
    auto& rect = node.AddComponent<Engine::RectTransform>();
    // Anchors from 0 to 1 with no extra size stretch the rect over its parent, so the overlay
    // covers exactly the camera view.
    rect.anchorMin = {0, 0};
    rect.anchorMax = {1, 1};
    rect.sizeDelta = {0, 0};
    // The visibility flag is static, so it is set here and not assumed; the test also ends with it
    // off.
    TrackedSkeletonManager::skeletonsVisible = false;
    auto& overlay = node.AddComponent<TrackedSkeletonManager>();
    overlay.rectProvider = webcamView;
    Core::BodyTracking::SkeletonArray two{Skeleton({0.3f, 0.4f}, {0.7f, 0.4f}), Skeleton({0.2f, 0.3f}, {0.4f, 0.3f})};
    overlay.Show(&two);
    // Show makes an entry for each skeleton even while they are hidden, which is why the entries
    // can be examined before anything is visible.
    ASSERT_EQ(overlay.Skeletons().size(), 2u);
    EXPECT_FALSE(overlay.Skeletons()[0]->GetNode().ActiveSelf()) << "hidden until asked";
    TrackedSkeletonManager::SetSkeletonVisibility(true);
    overlay.Show(&two);
    EXPECT_TRUE(overlay.Skeletons()[1]->GetNode().ActiveSelf());
    EXPECT_EQ(overlay.Skeletons()[1]->skeletonID->text, "S1");
    EXPECT_EQ(overlay.Skeletons()[0]->Bones().size(), Core::BodyTracking::SkeletonBones.size() + 2);
    // With a shorter array the surplus skeleton is switched off and not removed, so index 1 can
    // still be read.
    Core::BodyTracking::SkeletonArray one{two[0]};
    overlay.Show(&one);
    EXPECT_FALSE(overlay.Skeletons()[1]->GetNode().ActiveSelf());
    // Turning visibility off acts at once, with no further Show call.
    TrackedSkeletonManager::SetSkeletonVisibility(false);
    EXPECT_FALSE(overlay.Skeletons()[0]->GetNode().ActiveSelf());
}

}  // namespace
}  // namespace Kinetra::UI::PointRendering
