/*
 * Checks that the skeleton overlay draws tracked people in the right place, in the right colours
 * and with the right status line. The fixture builds a small headless screen with a canvas, a
 * camera image on it and the overlay stretched over that image. A test publishes skeletons through
 * the static tracking event, steps one frame, then inspects the overlay's nodes or the pixels read
 * back. Players are put straight into the static player list, which is cleared before and after
 * each test so that none leak into the next.
 */
#include "testing/debugview/skeleton_overlay.h"

#include <memory>

#include <gtest/gtest.h>

#include "bands/colors/band_colors.h"
#include "core/game_manager.h"
#include "engine/node.h"
#include "engine/render/canvas.h"
#include "engine/render/display.h"
#include "engine/render/register.h"
#include "engine/render/render_loop.h"
#include "engine/render/texture.h"
#include "engine/world.h"
#include "tracking/bodytracking/skeletal_point_manager.h"
#include "players/player_manager.h"

namespace Kinetra::Testing::DebugView {
namespace {

using Core::BodyTracking::BodyPointType;
using Core::BodyTracking::SharedSkeletonArray;
using Core::BodyTracking::SkeletalPointManager;
using Core::BodyTracking::SkeletonArray;
using Core::BodyTracking::TrackedSkeletalPoints;
using Core::Player::Player;
using Core::Player::PlayerManager;

constexpr int ScreenWidth = 240;
constexpr int ScreenHeight = 120;
// The camera view: 200 x 100, centred on the screen, so its left edge is at x 20 and its bottom at y 10.
constexpr float ViewWidth = 200;
constexpr float ViewHeight = 100;
// Follows from the sizes above: (240 - 200) / 2 = 20 and (120 - 100) / 2 = 10. Change them
// together, or every expected position is off.
constexpr float ViewLeft = 20;
constexpr float ViewBottom = 10;

// Every point sure, spread over the image so that no two bones coincide.
TrackedSkeletalPoints StandingSkeleton(float shiftX = 0) {
    // Each entry is x, y and confidence, with x and y as fractions of the image and y running down
    // from the top.
    TrackedSkeletalPoints::PointArray points{{
        {0.50f, 0.10f, 1}, {0.40f, 0.25f, 1}, {0.30f, 0.40f, 1}, {0.20f, 0.55f, 1}, {0.60f, 0.25f, 1},
        {0.70f, 0.40f, 1}, {0.80f, 0.55f, 1}, {0.45f, 0.55f, 1}, {0.42f, 0.72f, 1}, {0.40f, 0.90f, 1},
        {0.55f, 0.55f, 1}, {0.58f, 0.72f, 1}, {0.60f, 0.90f, 1},
    }};
    // The x values run from 0.20 to 0.80, so the shifts of 0.1 either way used below keep the
    // whole skeleton inside the image.
    for (auto& point : points) point.x += shiftX;
    return TrackedSkeletalPoints(points);
}

// Where a normalised image point appears on the screen (pixels, y up) through the view, mirrored or not.
glm::vec2 OnScreen(glm::vec2 normalised, bool mirrored) {
    // For example, the point (0.20, 0.55) mirrored gives across = 0.8, so x = 20 + 160 = 180 and y
    // = 10 + 0.45 * 100 = 55. Unmirrored, x would be 20 + 40 = 60.
    const float across = mirrored ? 1.0f - normalised.x : normalised.x;
    return {ViewLeft + across * ViewWidth, ViewBottom + (1.0f - normalised.y) * ViewHeight};
}

// Owns the world, display and render loop of one test. The raw pointers refer to components that
// live in the world, so they must not be used once the world is reset.
class SkeletonOverlayTest : public testing::Test {
protected:
    void SetUp() override {
        Engine::RegisterRenderComponents();
        PlayerManager::players.clear();
        world = std::make_unique<Engine::World>();
        display = Engine::Display::Open({.headless = true, .width = ScreenWidth, .height = ScreenHeight, .title = "test"});
        // The loop is built on references to the world and the display, so both must exist first
        // and outlive it; TearDown releases it before either of them.
        loop = std::make_unique<Engine::RenderLoop>(*world, *display);
        Engine::Node& canvasNode = world->CreateNode("Canvas");
        canvasNode.AddComponent<Engine::Canvas>();
        Engine::Node& viewNode = world->CreateNode("CameraView", &canvasNode);
        auto& viewRect = viewNode.AddComponent<Engine::RectTransform>();
        viewRect.sizeDelta = {ViewWidth, ViewHeight};
        cameraImage = &viewNode.AddComponent<Engine::RawImage>();
        cameraImage->flipX = true;
        Engine::Node& overlayNode = world->CreateNode("Overlay", &viewNode);
        auto& overlayRect = overlayNode.AddComponent<Engine::RectTransform>();
        // Anchors at 0 and 1 with no extra size make the overlay cover exactly the camera view. A
        // normalised point then means the same place in the overlay as in the image.
        overlayRect.anchorMin = glm::vec2(0.0f);
        overlayRect.anchorMax = glm::vec2(1.0f);
        overlayRect.sizeDelta = glm::vec2(0.0f);
        overlay = &overlayNode.AddComponent<SkeletonOverlay>();
        overlay->cameraImage = cameraImage;
    }

    void TearDown() override {
        loop.reset();
        world.reset();
        display.reset();
        PlayerManager::players.clear();
        SkeletalPointManager::OnTrackedPointsUpdated.Raise(nullptr);
    }

    // Stands in for the tracker by raising its event with an immutable shared array. What was
    // published shows only after the next Frame.
    void Publish(SkeletonArray skeletons) {
        SkeletalPointManager::OnTrackedPointsUpdated.Raise(std::make_shared<const SkeletonArray>(std::move(skeletons)));
    }

    // Runs one step of a sixtieth of a second and returns what was drawn. Tests that look only at
    // nodes call it for the step and ignore the image.
    Engine::PixelImage Frame() {
        world->Step(1.0 / 60.0);
        return display->ReadPixels();
    }

    // A bone's ends on the screen: the line renderer's points through its node.
    glm::vec2 ScreenPointOf(const Engine::LineRenderer& line, int end) const {
        // The line's points are local to its node, so they have to go through the node's transform
        // before they can be compared with OnScreen, which works in screen pixels.
        return glm::vec2(line.GetNode().TransformPoint(glm::vec3(line.points[static_cast<std::size_t>(end)], 0.0f)));
    }

    std::unique_ptr<Engine::World> world;
    std::unique_ptr<Engine::Display> display;
    std::unique_ptr<Engine::RenderLoop> loop;
    Engine::RawImage* cameraImage = nullptr;
    SkeletonOverlay* overlay = nullptr;
};

TEST_F(SkeletonOverlayTest, BonesEndWhereTheirPointsShowInTheMirroredImage) {
    const TrackedSkeletalPoints skeleton = StandingSkeleton();
    // Both passes use the same overlay and skeleton, so the second also shows that a change of
    // flipX on a live image moves bones that already exist.
    for (bool mirrored : {true, false}) {
        SCOPED_TRACE(mirrored ? "mirrored" : "unmirrored");
        cameraImage->flipX = mirrored;
        Publish({skeleton});
        Frame();
        // Stops the test here if nobody is shown, since the lookup of person 0 below would throw.
        ASSERT_EQ(overlay->ShownPeople(), 1);
        const auto& person = overlay->People().at(0);
        for (int bone = 0; bone < SkeletonOverlay::BoneCount; ++bone) {
            // Each bone names its two body points in a fixed order, and the line must keep it:
            // point 0 at the first, point 1 at the second.
            const auto [from, to] = SkeletonOverlay::Bones[static_cast<std::size_t>(bone)];
            const glm::vec2 start = ScreenPointOf(*person.bones[static_cast<std::size_t>(bone)], 0);
            const glm::vec2 end = ScreenPointOf(*person.bones[static_cast<std::size_t>(bone)], 1);
            const glm::vec2 expectedStart = OnScreen(glm::vec2(skeleton.GetPoint(from)), mirrored);
            const glm::vec2 expectedEnd = OnScreen(glm::vec2(skeleton.GetPoint(to)), mirrored);
            EXPECT_NEAR(start.x, expectedStart.x, 1e-3f) << "bone " << bone;
            EXPECT_NEAR(start.y, expectedStart.y, 1e-3f) << "bone " << bone;
            EXPECT_NEAR(end.x, expectedEnd.x, 1e-3f) << "bone " << bone;
            EXPECT_NEAR(end.y, expectedEnd.y, 1e-3f) << "bone " << bone;
        }
        // The left hand's dot sits on the hand.
        const auto* dot = person.dots[0]->GetRectTransform();
        const glm::vec2 dotCentre = glm::vec2(dot->GetNode().Position());
        const glm::vec2 hand = OnScreen(glm::vec2(skeleton.GetPoint(BodyPointType::LeftHand)), mirrored);
        EXPECT_NEAR(dotCentre.x, hand.x, 1e-3f);
        EXPECT_NEAR(dotCentre.y, hand.y, 1e-3f);
    }
}

// The mean position of the pixels near a colour (y up), and how many there were.
struct Blob {
    glm::vec2 centre{0.0f};
    int pixels = 0;
};
// Compares red, green and blue each against the tolerance and ignores alpha. The centre is only
// meaningful when pixels is above zero, so callers assert on the count first.
Blob FindColour(const Engine::PixelImage& image, Engine::Color colour, float tolerance) {
    Blob blob;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const Engine::Color pixel = image.At(x, y);
            if (std::abs(pixel.r - colour.r) > tolerance || std::abs(pixel.g - colour.g) > tolerance ||
                std::abs(pixel.b - colour.b) > tolerance)
                continue;
            // Adds pixel centres and turns the row order over, as image rows count down and screen
            // y counts up. In an image 120 high, row 0 becomes y 119.5 and row 119 becomes 0.5.
            blob.centre += glm::vec2(static_cast<float>(x) + 0.5f, static_cast<float>(image.height - y) - 0.5f);
            ++blob.pixels;
        }
    // With no match the division is skipped, which leaves the centre at (0, 0) instead of dividing
    // by zero.
    if (blob.pixels > 0) blob.centre /= static_cast<float>(blob.pixels);
    return blob;
}

TEST_F(SkeletonOverlayTest, LearnedBandDotIsDrawnOnTheCameraPixelOfTheHandHoweverTheImageIsMirrored) {
    // A black camera image with a green mark 2 x 2 texels big around texel (9, 7) of 40 x 20.
    Engine::PixelImage camera(40, 20, Engine::Color::Black());
    // Texels 8 and 9 across and 6 and 7 down meet at the corner (9, 7), so that is the mark's
    // exact centre. At 5 screen pixels a texel it covers 10 x 10 pixels, centred mirrored at x =
    // 20 + (1 - 9/40) * 200 = 175 and y = 10 + (1 - 7/20) * 100 = 75.
    for (int y = 6; y < 8; ++y)
        for (int x = 8; x < 10; ++x) {
            std::uint8_t* pixel = camera.Pixel(x, y);
            pixel[1] = 255;
        }
    auto player = std::make_unique<Player>(0);
    // Links the player to the first published skeleton; without it the dot would be grey and the
    // search for the band colour would find nothing.
    player->currentSkeletonIndex = 0;
    // One band index for each limb, the left hand first, with -1 where no band is learned.
    player->calibratedColorIndexes = {2, -1, -1, -1};
    PlayerManager::players.push_back(std::move(player));
    overlay->dotSize = 8;
    // Only the left hand is sure; everything else is hidden.
    TrackedSkeletalPoints skeleton;
    // Uses the centre of the green mark as the hand's position, so the dot and the mark must land
    // on the same screen pixels.
    skeleton.SetPoint(BodyPointType::LeftHand, {9.0f / 40, 7.0f / 20, 0.9f});
    const glm::vec4 band = Core::Colors::BandColors::Instance().GetUIColorFromCombinedIndex(2);
    const Engine::Color bandColour{band.r, band.g, band.b, 1};

    // The same mirror view two ways: flipped while drawing, or mirrored once when the camera image is
    // copied into the texture and drawn as it is.
    struct Way {
        const char* name;
        Engine::TextureMirror upload;
        bool flipX;
    };
    const Way ways[] = {{"flipped at draw", Engine::TextureMirror::None, true},
                        {"mirrored at upload", Engine::TextureMirror::Horizontal, false}};
    std::vector<glm::vec2> marks;
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        auto texture = std::make_shared<Engine::Texture>(Engine::PixelImage(), true);
        // Rows are packed with no padding, so the stride is 40 * 4 = 160 bytes.
        texture->Update(camera.rgba.data(), camera.width, camera.height, camera.width * 4, way.upload);
        cameraImage->SetTexture(texture);
        cameraImage->flipX = way.flipX;
        // The mark is measured with no skeleton shown, because the dot would later be drawn over
        // it.
        Publish({});
        const Blob mark = FindColour(Frame(), {0, 1, 0, 1}, 0.1f);
        ASSERT_GT(mark.pixels, 0);
        EXPECT_NEAR(mark.centre.x, OnScreen({9.0f / 40, 7.0f / 20}, true).x, 1.0f);
        marks.push_back(mark.centre);

        Publish({skeleton});
        const Blob dot = FindColour(Frame(), bandColour, 0.05f);
        // A dot of size 8 covers 64 pixels as a square or about 50 as a disc. The bounds of 20 and
        // 80 leave room for soft edges but reject a dot of clearly the wrong size.
        ASSERT_GT(dot.pixels, 20);
        EXPECT_LT(dot.pixels, 80);
        EXPECT_NEAR(dot.centre.x, mark.centre.x, 1.0f);
        EXPECT_NEAR(dot.centre.y, mark.centre.y, 1.0f);
        // A bone needs both of its ends to be sure, and here only the left hand is, so every line
        // must be off.
        for (const auto* line : overlay->People().at(0).bones) EXPECT_FALSE(line->Enabled());
    }
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[0], marks[1]) << "the hand shows on the same pixel either way";
}

// One player follows the second of two skeletons, which tells a lookup by followed skeleton from
// one by position in the list: person 1 must get the player's colours and person 0 none.
TEST_F(SkeletonOverlayTest, DotsShowEachPlayersLearnedBandsAndGreyWithout) {
    auto first = std::make_unique<Player>(0);
    first->currentSkeletonIndex = 1;
    first->calibratedColorIndexes = {0, 1, 4, -1};
    PlayerManager::players.push_back(std::move(first));
    Publish({StandingSkeleton(-0.1f), StandingSkeleton(0.1f)});
    Frame();
    ASSERT_EQ(overlay->ShownPeople(), 2);
    const auto& bands = Core::Colors::BandColors::Instance();
    // Keeps the band colour's own alpha, because the dots are compared here by exact colour and
    // not by drawn pixels.
    const auto colourOf = [&](int band) {
        const glm::vec4 colour = bands.GetUIColorFromCombinedIndex(band);
        return Engine::Color{colour.r, colour.g, colour.b, colour.a};
    };
    const auto& followed = overlay->People().at(1);
    EXPECT_EQ(followed.dots[0]->color, colourOf(0));
    EXPECT_EQ(followed.dots[1]->color, colourOf(1));
    EXPECT_EQ(followed.dots[2]->color, colourOf(4));
    EXPECT_EQ(followed.dots[3]->color, SkeletonOverlay::NoBandColor);
    // The bone colour goes by the player, here player 0, and not by the skeleton's position, which
    // is 1.
    EXPECT_EQ(followed.bones[0]->color, SkeletonOverlay::PlayerBoneColors[0]);
    // The skeleton nobody follows has grey dots however the player's bands are learned.
    const auto& stranger = overlay->People().at(0);
    for (int limb = 0; limb < 4; ++limb) EXPECT_EQ(stranger.dots[static_cast<std::size_t>(limb)]->color, SkeletonOverlay::NoBandColor);
    EXPECT_EQ(stranger.bones[0]->color, SkeletonOverlay::UnassignedBoneColor);
    EXPECT_NE(overlay->Status().find("People: 2"), std::string::npos) << overlay->Status();
    // Three of the four band indexes {0, 1, 4, -1} are learned, hence 3/4.
    EXPECT_NE(overlay->Status().find("Bands: 3/4"), std::string::npos) << overlay->Status();
}

TEST_F(SkeletonOverlayTest, PeopleNodesAreReusedAndHiddenWhenPeopleLeave) {
    Publish({StandingSkeleton(-0.1f), StandingSkeleton(0.1f)});
    Frame();
    ASSERT_EQ(overlay->People().size(), 2u);
    // Kept to compare addresses later: the same pointer after people leave and return means the
    // line was reused and not built again.
    const Engine::LineRenderer* firstBone = overlay->People()[0].bones[0];
    const std::size_t children = overlay->GetNode().ChildCount();

    Publish({StandingSkeleton()});
    Frame();
    EXPECT_EQ(overlay->ShownPeople(), 1);
    // People() keeps its entry for the person who left, with the node inactive; ShownPeople()
    // counts only those in view.
    EXPECT_TRUE(overlay->People()[0].node->ActiveSelf());
    EXPECT_FALSE(overlay->People()[1].node->ActiveSelf());

    Publish({StandingSkeleton(-0.1f), StandingSkeleton(0.1f)});
    Frame();
    // An unchanged child count shows that the second person's return took up the hidden node
    // instead of adding another.
    EXPECT_EQ(overlay->GetNode().ChildCount(), children);
    EXPECT_EQ(overlay->People()[0].bones[0], firstBone);
    EXPECT_TRUE(overlay->People()[1].node->ActiveSelf());

    // No skeletons (tracking stopped): nothing shown.
    SkeletalPointManager::OnTrackedPointsUpdated.Raise(nullptr);
    Frame();
    EXPECT_EQ(overlay->ShownPeople(), 0);
    EXPECT_FALSE(overlay->People()[0].node->ActiveSelf());
}

// Plants a foreign text to detect writes: it must survive a frame whose status is the same and be
// replaced once the number of people changes.
TEST_F(SkeletonOverlayTest, StatusLineIsWrittenToItsTextOnlyWhenItChanges) {
    Engine::Node& textNode = world->CreateNode("Status", &overlay->GetNode().Root());
    textNode.AddComponent<Engine::RectTransform>();
    auto& text = textNode.AddComponent<Engine::Text>();
    overlay->statusText = &text;
    Publish({StandingSkeleton()});
    Frame();
    EXPECT_EQ(text.text, overlay->Status());
    EXPECT_NE(text.text.find("People: 1"), std::string::npos) << text.text;
    EXPECT_NE(text.text.find(std::string("State: ") + std::string(Core::ToString(Core::GameManager::CurrentGameState()))),
              std::string::npos)
        << text.text;
    text.text = "changed elsewhere";
    Frame();
    EXPECT_EQ(text.text, "changed elsewhere");
    // Taking the people from 1 to 0 changes the status line, so the overlay has to write again
    // over the planted text.
    Publish({});
    Frame();
    EXPECT_NE(text.text.find("People: 0"), std::string::npos) << text.text;
}

}  // namespace
}  // namespace Kinetra::Testing::DebugView
