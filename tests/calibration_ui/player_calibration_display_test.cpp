/*
 * Tests one player's calibration display: holding limbs on targets, colour matching, the ready
 * signal, the reject button, the hints and the count sounds, plus the height buckets. The fixture
 * builds a 1920 by 1080 display with its targets, then activates it, runs Init for player 0 and
 * marks the bands as assigned. The tests place markers that carry a limb and a player index, step
 * the scene through simulated time, and read the state of the targets and the display. Time
 * matters throughout: a target needs its own hold to fill, and completion needs a further unbroken
 * second with the needed targets held. Body mode, mirroring, players and band calibrations are
 * static state shared between tests.
 */
#include <gtest/gtest.h>

#include "bands/colors/band_colors.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/mixer.h"
#include "media/sfx/ui_sfx_manager.h"
#include "bands/calibration/color_band_detection_manager.h"
#include "calibration_ui/calibration_touch_point.h"
#include "calibration_ui/calibration_ui_controller.h"
#include "calibration_ui/player_calibration_display.h"
#include "players/player_manager.h"
#include "support/hands_free_fixture.h"
#include "tracking/webcam/webcam_texture_manager.h"

namespace Kinetra::Core::Calibration {
namespace {

using BodyTracking::UIPointType;
using Testing::HandsFreeWorld;
using Testing::TestMarker;

constexpr float Frame = 1.0f / 60.0f;

// One display with four targets in a row (LeftHand, RightHand, LeftFoot, RightFoot as captured) and
// two upper-body targets, for player 0 with the first fixed band set.
struct DisplayFixture : ::testing::Test {
    HandsFreeWorld scene;
    PlayerCalibrationDisplay* display = nullptr;
    UI::PointTracking::UITrackedPointHoldInteractable* reject = nullptr;
    UI::Utilities::SpritePlayer* fullHint = nullptr;
    UI::Utilities::SpritePlayer* armsHint = nullptr;
    // Targets and markers share these points. They lie 300 apart while a target is 100 wide, which
    // leaves a gap of 200, so a marker centred on one target stays clear of its neighbours.
    std::vector<glm::vec2> centres{{300, 500}, {600, 500}, {900, 500}, {1200, 500}};

    void SetUp() override {
        GameManager::SetBodyMode(GameManager::BodyMode::FullBody);
        Player::PlayerManager::ConfigureNewPlayers(1);
        // Indexed by limb: LeftHand has colour 0, RightHand 1, LeftFoot 6 and RightFoot 7. Four
        // different values make a mixed-up limb show as a wrong colour.
        Player::PlayerManager::players[0]->calibratedColorIndexes = {0, 1, 6, 7};
        // A static flag that decides which limb belongs to the target on the screen's left, so it
        // needs a fixed value before Init.
        WebcamManagement::WebcamTextureManager::mirrorCameraImage = true;  // as the game shows the camera
        Engine::Node& root = scene.AddRect("Display", {960, 540}, {1920, 1080});
        root.SetActive(false);
        Engine::Node& full = Stretched("Full", root);
        Engine::Node& upper = Stretched("Upper", root);
        for (std::size_t i = 0; i < centres.size(); ++i) AddTarget("Full" + std::to_string(i), centres[i]).GetNode().SetParent(&full, false);
        // The upper-body targets reuse the first two centres, so hand markers placed for the
        // full-body set also fit the arms-only one.
        for (std::size_t i = 0; i < 2; ++i) AddTarget("Upper" + std::to_string(i), centres[i]).GetNode().SetParent(&upper, false);
        Engine::Node& outline = scene.world->CreateNode("Outline", &root);
        Engine::Node& upperOutline = scene.world->CreateNode("UpperOutline", &root);
        display = &root.AddComponent<PlayerCalibrationDisplay>();
        display->fullBodyTargets = &full;
        display->upperBodyTargets = &upper;
        display->outlineImage = &outline.AddComponent<Engine::Image>();
        display->upperBodyOutlineImage = &upperOutline.AddComponent<Engine::Image>();
        // The reject button low on the left (as player 1 has it), the two hints above it.
        reject = &scene.AddElement<UI::PointTracking::UITrackedPointHoldInteractable>("Reject", {-300, -300}, {120, 60}, &root);
        display->calibDiscardButton = reject;
        display->discardButtonFullBodyAnchor = {0.25f, 0.1f};  // (480, 108), clear of the targets
        // The loop variable points at the fixture's own pointer fields, so each pass both picks a
        // name and fills the matching field.
        for (auto* hint : {&fullHint, &armsHint}) {
            Engine::Node& node = scene.AddRect(hint == &fullHint ? "FullHint" : "ArmsHint", {-300, -100}, {100, 120}, &root);
            node.AddComponent<Engine::Image>();
            *hint = &node.AddComponent<UI::Utilities::SpritePlayer>();
            (*hint)->playOnAwake = false;
        }
        // The p1 in these paths is what the test for player 2 expects to see turned into p2. The
        // two lists differ in length, so both a later frame and a single frame are covered.
        fullHint->sprites = {"calibration/hints/p1-full-0.png", "calibration/hints/p1-full-1.png"};
        armsHint->sprites = {"calibration/hints/p1-arms-0.png"};
        display->fullBodyHelperAnimation = fullHint;
        display->armsOnlyHelperAnimation = armsHint;
        // The root is activated only after the wiring is done, and Init then binds the display to
        // player 0. Without the assigned flag set after it, holds would make no progress towards
        // completion.
        root.SetActive(true);
        display->Init(0);
        display->colorBandsAssigned = true;
    }
    // The mirroring test ends with the flag at false, and the flag outlives the fixture.
    void TearDown() override { WebcamManagement::WebcamTextureManager::mirrorCameraImage = true; }

    // Anchors from 0 to 1 with a zero sizeDelta make the rect exactly as large as its parent, so
    // both target groups cover the whole display.
    Engine::Node& Stretched(const std::string& name, Engine::Node& parent) {
        Engine::Node& node = scene.world->CreateNode(name, &parent);
        auto& rect = node.AddComponent<Engine::RectTransform>();
        rect.anchorMin = {0, 0};
        rect.anchorMax = {1, 1};
        rect.sizeDelta = {0, 0};
        return node;
    }
    CalibrationTouchPoint& AddTarget(const std::string& name, glm::vec2 centre) {
        auto& target = scene.AddElement<CalibrationTouchPoint>(name, centre, {100, 100});
        Engine::Node& dot = scene.world->CreateNode(name + "Dot", &target.GetNode());
        Engine::Node& ring = scene.world->CreateNode(name + "Ring", &target.GetNode());
        target.dot = &dot.AddComponent<Engine::Image>();
        target.outline = &ring.AddComponent<Engine::Image>();
        return target;
    }
    // A marker of `player`'s limb on the target at `position` of the full-body set.
    TestMarker& Hold(std::size_t position, UIPointType limb, int player = 0) {
        // The marker stays in the scene after this call and goes on holding the target until the
        // test moves it. The hold itself only builds up while the scene is stepped.
        TestMarker& marker = scene.AddMarker(centres[position]);
        marker.pointType = limb;
        marker.playerIndex = player;
        return marker;
    }
    // Rebuilds the palette colour as an Engine::Color, so that it can be compared directly with a
    // target's dot colour.
    Engine::Color Band(int index) const {
        const auto c = Colors::BandColors::Instance().GetUIColorFromCombinedIndex(index);
        return {c.r, c.g, c.b, c.a};
    }
};

// The outline is drawn as a mirror shows the player. Mirrored, as the game shows the camera, their own
// left hand lands on the screen's left target and must find its colour there; in a picture as
// captured their right hand shows on that side.
TEST_F(DisplayFixture, TheLimbOnTheScreensLeftTargetFindsItsOwnColourThere) {
    struct Row {
        const char* name;
        bool mirrored;
        UIPointType limbOnScreenLeft;
    };
    for (const Row& row : {Row{"mirrored, as the game runs", true, UIPointType::LeftHand}, Row{"as captured", false, UIPointType::RightHand}}) {
        SCOPED_TRACE(row.name);
        // Init has already run with mirroring on, so for the second row the target has to switch
        // from the left to the right hand while the scene is running.
        WebcamManagement::WebcamTextureManager::mirrorCameraImage = row.mirrored;
        TestMarker& marker = Hold(0, row.limbOnScreenLeft);
        scene.StepFor(1.2);
        const auto& target = *display->fullBody.allTargetPoints[0];
        EXPECT_EQ(target.pointType, row.limbOnScreenLeft);
        // The limb's value is the index into the player's colours: LeftHand reads entry 0 and
        // RightHand entry 1, which hold colours 0 and 1.
        const int colour = Player::PlayerManager::players[0]->calibratedColorIndexes[static_cast<std::size_t>(row.limbOnScreenLeft)];
        EXPECT_EQ(target.DotColor(), Band(colour));
        EXPECT_TRUE(target.IsCorrectColor());
        EXPECT_EQ(display->numberOfHeldPoints, 1);
        // Off the target before the next row.
        marker.GetNode().GetComponent<Engine::RectTransform>()->anchoredPosition = {-2000, -2000};
        // Gives the release time to take effect. The old marker still exists, and left in place it
        // would compete with the next row's limb.
        scene.StepFor(0.2);
    }
}

TEST_F(DisplayFixture, OnlyTheOwnPlayersLimbsHoldATarget) {
    Hold(0, UIPointType::LeftHand, 1);
    scene.StepFor(1.5);
    EXPECT_FALSE(display->fullBody.allTargetPoints[0]->IsHeld());
    // Player 1's marker is still on the target, so this also shows that a foreign limb does not
    // keep the owner from holding it.
    Hold(0, UIPointType::LeftHand, 0);
    scene.StepFor(1.2);
    EXPECT_TRUE(display->fullBody.allTargetPoints[0]->IsComplete());
    EXPECT_TRUE(display->fullBody.allTargetPoints[0]->IsCorrectColor());
}

TEST_F(DisplayFixture, CompleteAfterEveryHoldAndASecondWithoutABreak) {
    std::vector<bool> ready;
    // Records each ready signal in order. The list is declared before the subscription and so is
    // destroyed after it, which keeps the captured reference valid.
    auto subscription = Engine::ScopedSubscription<bool>(display->playerIsReady, [&](bool value) { ready.push_back(value); });
    // The order matches the targets from left to right with mirroring on; another order would put
    // limbs on targets that are not theirs.
    const UIPointType limbs[] = {UIPointType::LeftHand, UIPointType::RightHand, UIPointType::LeftFoot, UIPointType::RightFoot};
    std::vector<TestMarker*> markers;
    for (std::size_t i = 0; i < 4; ++i) markers.push_back(&Hold(i, limbs[i]));
    scene.StepFor(1.1);  // every hold's own fill
    // The timing checks below mean nothing unless all four targets are held, so the test stops
    // here if they are not.
    ASSERT_TRUE(display->AllHeld());
    EXPECT_EQ(display->numberOfHeldPoints, 4);
    scene.StepFor(0.9);
    EXPECT_FALSE(display->complete);
    // Letting go at 0.9 s starts the second again from zero.
    markers[2]->MoveTo({900, 900});
    scene.Step();  // the marker lets go
    scene.Step();  // the display sees it
    // One released limb is enough to clear the shared time, although the other three are still
    // held.
    EXPECT_EQ(display->heldTime, 0.0f);
    markers[2]->MoveTo(centres[2]);
    // The returned foot first has to fill its own hold again; only then can the 1.05 s below cover
    // the full second with all four held.
    scene.StepFor(1.1);
    scene.StepFor(1.05);
    EXPECT_TRUE(display->complete);
    // Exactly one signal: the interrupted first attempt must not have sent anything.
    EXPECT_EQ(ready, std::vector<bool>{true});
    display->Reset();
    // The markers are still on their targets, but a single step is far too short to complete
    // again, so the only new signal is the false from the reset.
    scene.Step();
    EXPECT_FALSE(display->complete);
    EXPECT_EQ(ready, (std::vector<bool>{true, false}));
}

TEST_F(DisplayFixture, NoProgressWithoutAssignedBandsAndArmsOnlyNeedsOnlyHands) {
    display->colorBandsAssigned = false;
    Hold(0, UIPointType::LeftHand);
    Hold(1, UIPointType::RightHand);
    // Long enough for both the holds and the extra second, so only the missing bands, and in
    // full-body mode the missing feet, can stop completion. The zero held time shows that counting
    // has not even begun.
    scene.StepFor(3);
    EXPECT_FALSE(display->complete);
    EXPECT_EQ(display->heldTime, 0.0f);
    GameManager::SetBodyMode(GameManager::BodyMode::ArmsOnly);
    display->colorBandsAssigned = true;
    // The same two markers now serve the upper-body targets. The 2.5 s leave room for a fresh hold
    // of about a second plus the unbroken second after it.
    scene.StepFor(2.5);
    EXPECT_TRUE(display->complete);
    // Confirms that completion came from the hands alone and not from feet counted by mistake.
    EXPECT_FALSE(display->FeetHeld());
    GameManager::SetBodyMode(GameManager::BodyMode::FullBody);
}

TEST(HeightBuckets, PercentagesFallIntoTheirBuckets) {
    struct Row {
        const char* name;
        float percentage;
        HeightBucket bucket;
    };
    for (const Row& row : {Row{"well below", 0.5f, HeightBucket::Short}, Row{"just below medium", 0.849f, HeightBucket::Short},
                           Row{"medium starts", 0.85f, HeightBucket::Medium}, Row{"just below tall", 0.949f, HeightBucket::Medium},
                           Row{"tall starts", 0.95f, HeightBucket::Tall}, Row{"the tallest", 1.0f, HeightBucket::Tall}}) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(GetHeightBucketForPercentage(row.percentage), row.bucket);
    }
    // The way back from a bucket gives one value inside it: 0.9 lies halfway between the bounds
    // 0.85 and 0.95.
    EXPECT_FLOAT_EQ(GetHeightForBucket(HeightBucket::Medium), 0.9f);
}

// A limb held on the reject button blocks the colour found for that limb of that player.
TEST_F(DisplayFixture, AHoldOnTheRejectButtonBlocksThatLimbsColour) {
    // Sets up the static calibrations for one player before entry 0 is taken. The reference below
    // must not be used once ClearCalibrations has run.
    ColorBandDetectionManager::PlayerCountChanged(1);
    auto& calibration = ColorBandDetectionManager::calibrations[0];
    calibration.calibratedColorIndexes = {0, 1, 6, 7};
    Hold(0, UIPointType::LeftHand);  // keeps a target busy: only the reject hold counts
    // This is where the reject button's anchor puts it: 0.25 of 1920 is 480 and 0.1 of 1080 is
    // 108.
    TestMarker& hand = scene.AddMarker({480, 108});
    hand.pointType = UIPointType::RightHand;
    scene.StepFor(0.5);
    EXPECT_FALSE(ColorBandDetectionManager::IsColorBlocked(0, UIPointType::RightHand, 1)) << "before the hold's second";
    // Together with the 0.5 s before, the hand has now been there for 1.3 s, past the second that
    // the button needs.
    scene.StepFor(0.8);
    EXPECT_TRUE(ColorBandDetectionManager::IsColorBlocked(0, UIPointType::RightHand, 1));
    // Rejecting also empties the limb's colour entry, with -1 standing for no colour. The left
    // hand's colour 0 has to stay unblocked, because that hand is on a target and not on the
    // button.
    EXPECT_EQ(calibration.calibratedColorIndexes[1], -1) << "found again from the camera";
    EXPECT_FALSE(ColorBandDetectionManager::IsColorBlocked(0, UIPointType::LeftHand, 0));
    ColorBandDetectionManager::ClearCalibrations();
}

// Player 2's display is player 1's mirror: the reject button and the hints move to the other side,
// and the hints show player 2's frames.
TEST_F(DisplayFixture, PlayerTwosRejectButtonAndHintsAreMirroredAndTheirOwn) {
    // Runs Init a second time, after the one for player 0 in SetUp. The anchor's x goes from 0.25
    // to 1 - 0.25 = 0.75, the hint's offset from -300 to 300, and the frame paths from p1 to p2.
    display->Init(1);
    EXPECT_FLOAT_EQ(reject->GetNode().GetComponent<Engine::RectTransform>()->anchorMin.x, 0.75f);
    EXPECT_FLOAT_EQ(fullHint->GetNode().GetComponent<Engine::RectTransform>()->anchoredPosition.x, 300);
    EXPECT_EQ(fullHint->sprites[1], "calibration/hints/p2-full-1.png");
    EXPECT_EQ(armsHint->sprites[0], "calibration/hints/p2-arms-0.png");
}

// The hint of how to stand shows until the player has nearly made it: in full-body play while fewer
// than three targets are held with the right colour, in arms-only play while none is.
TEST_F(DisplayFixture, TheHintShowsUntilThePlayerIsNearlyInPlace) {
    struct Row {
        const char* name;
        GameManager::BodyMode body;
        std::vector<UIPointType> held;
        bool fullShown, armsShown;
    };
    // Two and three held targets sit on either side of the full-body limit, and none and one on
    // either side of the arms-only limit. The hint of the other body mode must stay hidden in each
    // row.
    const std::vector<Row> rows = {
        {"full body, none held", GameManager::BodyMode::FullBody, {}, true, false},
        {"full body, two held", GameManager::BodyMode::FullBody, {UIPointType::LeftHand, UIPointType::RightHand}, true, false},
        {"full body, three held", GameManager::BodyMode::FullBody, {UIPointType::LeftHand, UIPointType::RightHand, UIPointType::LeftFoot}, false, false},
        {"arms only, none held", GameManager::BodyMode::ArmsOnly, {}, false, true},
        {"arms only, one held", GameManager::BodyMode::ArmsOnly, {UIPointType::LeftHand}, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GameManager::SetBodyMode(row.body);
        std::vector<TestMarker*> markers;
        // The limb's value doubles as the target position, so LeftFoot goes to the third target,
        // at (900, 500).
        for (const UIPointType limb : row.held) markers.push_back(&Hold(static_cast<std::size_t>(limb), limb));
        scene.StepFor(1.2);
        EXPECT_EQ(fullHint->GetNode().ActiveSelf(), row.fullShown);
        EXPECT_EQ(armsHint->GetNode().ActiveSelf(), row.armsShown);
        // A hidden hint passes this check without being looked at; only a shown one has to be
        // playing. The fixture turned playOnAwake off, so the display must have started it.
        EXPECT_TRUE(!row.fullShown || fullHint->IsPlaying()) << "a shown hint plays";
        EXPECT_TRUE(!row.armsShown || armsHint->IsPlaying()) << "a shown hint plays";
        for (TestMarker* marker : markers) marker->GetNode().GetComponent<Engine::RectTransform>()->anchoredPosition = {-2000, -2000};
        // Lets the targets see the release, so that the next row counts its holds from zero.
        scene.StepFor(0.2);
    }
    GameManager::SetBodyMode(GameManager::BodyMode::FullBody);
}

// Each change of the right-colour count plays that count's sound, going up and coming down.
TEST_F(DisplayFixture, TheCountOfRightColourHoldsPlaysItsSoundUpAndDown) {
    Engine::Audio::Mixer mixer;
    Engine::Audio::AudioSource::SetDefaultMixer(&mixer);
    {
        auto* sfx = SFX::UiSfxManager::Instance();
        ASSERT_NE(sfx, nullptr);
        const auto source = [&](SFX::UiSoundType type) { return sfx->GetAudioSource(type); };
        ASSERT_NE(source(SFX::UiSoundType::CalibrateColorCapture1), nullptr);
        Hold(0, UIPointType::LeftHand);
        scene.StepFor(1.2);
        EXPECT_TRUE(source(SFX::UiSoundType::CalibrateColorCapture1)->IsPlaying());
        EXPECT_FALSE(source(SFX::UiSoundType::CalibrateColorCapture2)->IsPlaying());
        // Stopped by hand so that a later IsPlaying can only come from a new start. Otherwise the
        // rest of the first sound could pass for the one expected on the way down.
        source(SFX::UiSoundType::CalibrateColorCapture1)->Stop();
        TestMarker& second = Hold(1, UIPointType::RightHand);
        // The count goes from 1 to 2, so only the second sound may start; the first must stay
        // silent although its target is still held.
        scene.StepFor(1.2);
        EXPECT_TRUE(source(SFX::UiSoundType::CalibrateColorCapture2)->IsPlaying());
        EXPECT_FALSE(source(SFX::UiSoundType::CalibrateColorCapture1)->IsPlaying());
        // Taking the right hand away drops the count from 2 to 1, which has to start the first
        // sound again.
        second.GetNode().GetComponent<Engine::RectTransform>()->anchoredPosition = {-2000, -2000};
        scene.StepFor(0.1);
        EXPECT_TRUE(source(SFX::UiSoundType::CalibrateColorCapture1)->IsPlaying()) << "down to one";
    }
    Engine::Audio::AudioSource::SetDefaultMixer(nullptr);
}

}  // namespace
}  // namespace Kinetra::Core::Calibration
