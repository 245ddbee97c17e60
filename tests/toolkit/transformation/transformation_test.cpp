/*
 * Exercises the transform helpers and UI components against a real world: nodes are created, moved
 * or configured, and the resulting positions, anchors, sizes and colours are compared with values
 * worked out by hand. Components that act when they become active are added to an inactive node,
 * configured, and then activated. Helpers that depend on frame time need a world step first. The
 * fixture registers the component types and sets the screen state that the safe-area and canvas
 * tests rely on.
 */
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/node.h"
#include "engine/render/canvas.h"
#include "engine/render/layout.h"
#include "engine/render/rect_transform.h"
#include "engine/render/register.h"
#include "engine/render/screen.h"
#include "engine/render/text.h"
#include "engine/world.h"
#include "toolkit/rendering/color_extensions.h"
#include "toolkit/transformation/rect_transform_extensions.h"
#include "toolkit/transformation/relative_placement.h"
#include "toolkit/transformation/transform_extensions.h"
#include "toolkit/transformation/ui_tools.h"

using namespace Orvo::CommonToolkit;
using Transformation::TransformExtensions;

namespace {

// Compares each axis on its own, so a failure names the axis that is off. The default tolerance
// absorbs the rounding of float rotations.
void ExpectNear(glm::vec3 actual, glm::vec3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class TransformationTest : public testing::Test {
protected:
    // Screen size and safe area are set outside the world, so a new world does not reset them.
    // They are fixed here so that each test starts from 640 x 480 without an override.
    void SetUp() override {
        Engine::RegisterRenderComponents();
        Transformation::RegisterTransformationComponents();
        Engine::Screen::SetSize(640, 480);
        Engine::Screen::SetSafeAreaOverride({});
    }
    // Clears the override again, so that the last safe area of a test does not reach code that
    // runs after this fixture.
    void TearDown() override { Engine::Screen::SetSafeAreaOverride({}); }
    Engine::World world;
};

TEST_F(TransformationTest, RelativePlacementFollowsTheReferenceRotation) {
    Engine::Node& reference = world.CreateNode("Reference");
    reference.SetPosition({10, 0, 0});
    reference.SetRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1)));
    Engine::Node& node = world.CreateNode("Follower");
    // The offset is turned with the reference: 90 degrees about z takes (1, 0, 0) to (0, 1, 0),
    // and adding (10, 0, 0) gives (10, 1, 0).
    TransformExtensions::PositionRelative(node, reference, {1, 0, 0});
    ExpectNear(node.Position(), {10, 1, 0});
    // The reference's 90 degrees and the extra 90 make 180, which points the x axis the other way.
    TransformExtensions::RotateRelative(node, reference, {0, 0, 90});
    ExpectNear(node.Rotation() * glm::vec3(1, 0, 0), {-1, 0, 0});
}

TEST_F(TransformationTest, RelativeComponentsActAtTheirMoments) {
    Engine::Node& reference = world.CreateNode("Reference");
    reference.SetPosition({5, 5, 0});
    Engine::Node& node = world.CreateNode("Follower");
    // Inactive while the component is added, so that its reference and offset are in place before
    // activation triggers the first placement at 5 + 2 = 7.
    node.SetActive(false);
    auto& placement = node.AddComponent<Transformation::PositionRelative>();
    placement.reference = &reference;
    placement.offset = {2, 0, 0};
    node.SetActive(true);
    ExpectNear(node.Position(), {7, 5, 0});
    // On Update the offset counts per second: with a frame of 0.5 s, x becomes 5 + 2 * 0.5 = 6.
    // The node does not drift, as the placement starts from the reference each time.
    placement.lifecycleEvents = Sequencing::LifecycleEvent::Update;
    world.Step(0.5);
    ExpectNear(node.Position(), {6, 5, 0});
    // Without a reference the component must leave the node where it is instead of failing or
    // moving it.
    placement.reference.Reset();
    node.SetPosition({0, 0, 0});
    world.Step(0.5);
    ExpectNear(node.Position(), {0, 0, 0});
}

TEST_F(TransformationTest, KeepWorldPositionHoldsAgainstParentMoves) {
    Engine::Node& parent = world.CreateNode("Parent");
    Engine::Node& node = world.CreateNode("Kept", &parent);
    node.SetPosition({3, 4, 0});
    auto& keep = node.AddComponent<Transformation::KeepWorldPosition>();
    world.Step(0.1);  // records again before its first frame
    // Without the component the child would be carried along with its parent; the next step has to
    // put it back at its recorded world position.
    parent.SetPosition({100, 0, 0});
    world.Step(0.1);
    ExpectNear(node.Position(), {3, 4, 0});
    // Takes effect at once: the position is checked without another step in between.
    keep.SetLockedWorldPos({1, 1, 1});
    ExpectNear(node.Position(), {1, 1, 1});
}

TEST_F(TransformationTest, LossyScaleAndStepsTowardsTargets) {
    Engine::Node& parent = world.CreateNode("Parent");
    parent.SetLocalScale({2, 4, 1});
    Engine::Node& node = world.CreateNode("Scaled", &parent);
    // The local scale is the wanted world scale divided by the parent's: 3 / 2 = 1.5, 2 / 4 = 0.5
    // and 1 / 1 = 1.
    TransformExtensions::SetLossyScale(node, {3, 2, 1});
    ExpectNear(node.LocalScale(), {1.5f, 0.5f, 1});
    ExpectNear(node.LossyScale(), {3, 2, 1});

    Engine::Node& mover = world.CreateNode("Mover");
    world.Step(0.5);  // frame time 0.5 s
    // Speed 4 over a frame of 0.5 s allows a step of 2, short of the target at 10, so the call
    // reports false. The next target is only 1 away and is reached exactly, without overshooting.
    EXPECT_FALSE(TransformExtensions::MoveToTargetAtSpeed(mover, {10, 0, 0}, 4));
    ExpectNear(mover.Position(), {2, 0, 0});
    EXPECT_TRUE(TransformExtensions::MoveToTargetAtSpeed(mover, {3, 0, 0}, 4)) << "closer than one step: snap";
    ExpectNear(mover.Position(), {3, 0, 0});
    const glm::quat target = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1));
    // The same frame time allows 60 * 0.5 = 30 of the 90 degrees. At speed 1000 the allowance of
    // 500 exceeds the 60 left, so the target is reached.
    EXPECT_FALSE(TransformExtensions::RotateToTargetAtSpeed(mover, target, 60));
    EXPECT_NEAR(glm::degrees(glm::angle(mover.Rotation())), 30, 0.01f);
    EXPECT_TRUE(TransformExtensions::RotateToTargetAtSpeed(mover, target, 1000));
}

TEST_F(TransformationTest, DestroyAllChildrenSparesTheExcluded) {
    Engine::Node& parent = world.CreateNode("Parent");
    world.CreateNode("A", &parent);
    Engine::Node& keep = world.CreateNode("Keep", &parent);
    world.CreateNode("B", &parent);
    TransformExtensions::DestroyAllChildren(parent, std::vector<std::string>{"Keep"});
    // Children are counted only after a frame, so the check also holds when destruction is
    // deferred to the end of a frame.
    world.Step(0.1);
    ASSERT_EQ(parent.ChildCount(), 1u);
    EXPECT_EQ(&parent.Child(0), &keep);
    int notified = 0;
    // The two listeners add 1 and 10, so a total of 11 shows that both ran once. It also shows
    // that notifying the parent does not reach listeners on the child.
    TransformExtensions::OnNotifiedUpdate(keep, [&] { ++notified; });
    TransformExtensions::OnNotifiedUpdate(keep, [&] { notified += 10; });
    TransformExtensions::NotifyTransformUpdate(keep);
    TransformExtensions::NotifyTransformUpdate(parent);
    EXPECT_EQ(notified, 11);
}

TEST_F(TransformationTest, SafeAreaWithoutCutOutsCoversTheScreen) {
    struct Case {
        Engine::Rect safeArea;
        bool bottom;
        glm::vec2 anchorMin, anchorMax;
        bool applied;
    };
    // Anchors are fractions of the screen: 32 / 640 = 0.05, 48 / 480 = 0.1, (32 + 576) / 640 =
    // 0.95 and (48 + 384) / 480 = 0.9. With bottom off, the lower anchor stays at 0. The last area
    // is 700 wide on a 640 screen, so it is refused and the anchors keep their starting values.
    const Case cases[] = {
        {{}, true, {0, 0}, {1, 1}, true},
        {{32, 48, 576, 384}, true, {0.05f, 0.1f}, {0.95f, 0.9f}, true},
        {{32, 48, 576, 384}, false, {0.05f, 0}, {0.95f, 0.9f}, true},
        {{0, 0, 700, 480}, true, {0.25f, 0.25f}, {0.75f, 0.75f}, false},
    };
    Engine::Node& canvasNode = world.CreateNode("Canvas");
    canvasNode.AddComponent<Engine::Canvas>();
    for (const Case& c : cases) {
        Engine::Node& node = world.CreateNode("Safe", &canvasNode);
        auto& rect = node.AddComponent<Engine::RectTransform>();
        // Start values that no accepted row expects, so a rectangle that was left alone can be
        // told from one that was set.
        rect.anchorMin = {0.25f, 0.25f};
        rect.anchorMax = {0.75f, 0.75f};
        Engine::Screen::SetSafeAreaOverride(c.safeArea);
        node.SetActive(false);
        auto& safe = node.AddComponent<UITools::SafeArea>();
        safe.bottom = c.bottom;
        node.SetActive(true);
        EXPECT_EQ(safe.Calculate(), c.applied);
        EXPECT_NEAR(rect.anchorMin.x, c.anchorMin.x, 1e-5f);
        EXPECT_NEAR(rect.anchorMin.y, c.anchorMin.y, 1e-5f);
        EXPECT_NEAR(rect.anchorMax.x, c.anchorMax.x, 1e-5f);
        EXPECT_NEAR(rect.anchorMax.y, c.anchorMax.y, 1e-5f);
    }
}

TEST_F(TransformationTest, FpsColourBlendsBetweenThresholds) {
    Engine::Node& node = world.CreateNode("Fps");
    auto& fps = node.AddComponent<UITools::FPS>();
    const Engine::Color orange = Rendering::ColorConstants::orange;
    const Engine::Color yellow{1, 235.0f / 255.0f, 4.0f / 255.0f, 1};
    const Engine::Color halfway = Engine::Lerp(orange, yellow, 0.5f);
    // 45 lies midway between 30, where the colour is pure orange, and 60, so orange and yellow are
    // mixed in equal parts.
    EXPECT_EQ(fps.ColorFor(45), halfway);
    EXPECT_EQ(fps.ColorFor(30), orange);
    EXPECT_EQ(fps.ColorFor(120), (Engine::Color{0, 1, 0, 1}));
    EXPECT_EQ(fps.ColorFor(0), fps.invalidColor) << "at the lowest threshold the blend starts and ends at the value";

    auto& label = world.CreateNode("Label").AddComponent<Engine::Text>();
    fps.text = &label;
    // 1/32 is exact in binary, so 31 frames add up to just under a second and the 32nd reaches
    // exactly 1. The label is written at that point and the frame count starts again from 0.
    for (int frame = 0; frame < 31; ++frame) fps.CountFrame(1.0f / 32.0f);
    EXPECT_TRUE(label.text.empty()) << "less than a second gathered";
    fps.CountFrame(1.0f / 32.0f);
    EXPECT_EQ(label.text, "FPS: 32");
    EXPECT_EQ(label.color, fps.ColorFor(32));
    EXPECT_EQ(fps.frameCount, 0);
}

TEST_F(TransformationTest, RectanglesFromScreenAndOverlaps) {
    Engine::Node& canvasNode = world.CreateNode("Canvas");
    auto& canvas = canvasNode.AddComponent<Engine::Canvas>();
    auto& scaler = canvasNode.AddComponent<Engine::CanvasScaler>();
    scaler.scaleFactor = 2;
    canvas.FitToScreen();
    auto& a = world.CreateNode("A", &canvasNode).AddComponent<Engine::RectTransform>();
    auto& b = world.CreateNode("B", &canvasNode).AddComponent<Engine::RectTransform>();
    // With the pivot in the lower left corner, the rectangle's position is the corner given in
    // screen pixels.
    a.pivot = {0, 0};
    Transformation::RectTransformExtensions::SetFromScreenRect(a, {100, 100, 200, 100}, canvas);
    const Engine::Rect world_a = Transformation::RectTransformExtensions::GetWorldRect(a);
    EXPECT_NEAR(world_a.x, 100, 1e-3f);
    EXPECT_NEAR(world_a.y, 100, 1e-3f);
    EXPECT_NEAR(world_a.width, 200, 1e-3f);
    EXPECT_NEAR(a.Size().x, 100, 1e-3f) << "canvas units at scale 2";
    // At scale 2 a width of 10 units covers 20 pixels, so b centred on 310 begins at 300, exactly
    // where a ends (100 + 200). With 12 units it begins at 298 and the two overlap by 2 pixels.
    Transformation::RectTransformExtensions::SetFromScreenPosition(b, {310, 150}, canvas);
    b.sizeDelta = {10, 10};
    EXPECT_FALSE(Transformation::RectTransformExtensions::Overlaps(a, b)) << "touching edges do not overlap";
    b.sizeDelta = {12, 10};
    EXPECT_TRUE(Transformation::RectTransformExtensions::Overlaps(a, b));
    EXPECT_EQ(Transformation::RectTransformExtensions::FindCanvas(b), &canvas);
    // No camera was assigned to this canvas, so callers have to be ready for a null result.
    EXPECT_EQ(Transformation::CanvasExtensions::GetCamera(canvas), nullptr);
}

TEST_F(TransformationTest, ContentSizeFitterWithMaxStopsAtTheLimit) {
    Engine::Node& canvasNode = world.CreateNode("Canvas");
    canvasNode.AddComponent<Engine::Canvas>();
    Engine::Node& node = world.CreateNode("Fitted", &canvasNode);
    node.AddComponent<Engine::RectTransform>();
    auto& element = node.AddComponent<Engine::LayoutElement>();
    element.preferredWidth = 300;
    element.preferredHeight = 50;
    auto& fitter = node.AddComponent<UITools::ContentSizeFitterWithMax>();
    fitter.horizontalFit = Engine::FitMode::PreferredSize;
    fitter.verticalFit = Engine::FitMode::PreferredSize;
    // Only the width gets a limit: the preferred 300 is cut to 200, while the height keeps its
    // preferred 50.
    fitter.maxWidth = 200;
    Engine::ApplyLayoutGroups(canvasNode);
    EXPECT_EQ(node.GetComponent<Engine::RectTransform>()->Size(), glm::vec2(200, 50));
}

}  // namespace
