/*
 * Checks how anchors, pivot, anchoredPosition and sizeDelta become world corners, and how moves of
 * the node and points on the screen are turned back into local values. The layout tests hang
 * children under one panel, so the expected numbers can be worked out by hand from its edges. The
 * canvas and scaler tests cover the step from screen size to scale factor. Screen keeps its size
 * and safe area in static state that outlasts a single test.
 */
#include <gtest/gtest.h>

#include "engine/node.h"
#include "engine/render/canvas.h"
#include "engine/render/rect_transform.h"
#include "engine/render/screen.h"
#include "support/render_fixture.h"

using namespace Engine;
using RenderTest::UiFixture;

namespace {

void ExpectVecNear(glm::vec2 actual, glm::vec2 expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
}

// The fixture's screen is 200 x 100; the panel used as parent spans (20, 10) to (180, 90).
class RectLayoutTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        // With anchors and pivot all at zero, anchoredPosition is the bottom-left corner itself,
        // which keeps the arithmetic simple: 20 + 160 = 180 and 10 + 80 = 90.
        panel = &AddRect("Panel", {20, 10}, {160, 80}, nullptr, {0, 0}, {0, 0}, {0, 0});
    }
    RectTransform* panel = nullptr;
};

struct CornerCase {
    const char* name;
    glm::vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    glm::vec2 bottomLeft, topRight;
};

TEST_F(RectLayoutTest, AnchorsPivotAndOffsetsGiveWorldCorners) {
    // Size is the anchor span plus sizeDelta, and the pivot point sits at anchoredPosition from
    // the matching point of that span. For "stretched with offsets" the size is 160 - 40 = 120 by
    // 80 - 60 = 20 and the centre (100 - 10, 50 - 10) = (90, 40), which gives (30, 30) to (150,
    // 50).
    const CornerCase cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {40, 20}, {80, 40}, {120, 60}},
        {"centred, pivot bottom-left", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {5, 5}, {10, 10}, {105, 55}, {115, 65}},
        {"stretched", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {20, 10}, {180, 90}},
        // offsetMin (10, 20), offsetMax (-30, -40)
        {"stretched with offsets", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-10, -10}, {-40, -60}, {30, 30}, {150, 50}},
        {"top-right corner", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {50, 30}, {120, 50}, {170, 80}},
        {"left half, fixed height", {0, 0.5f}, {0.5f, 0.5f}, {0, 0.5f}, {0, 0}, {0, 20}, {20, 40}, {100, 60}},
        {"bottom edge, pivot top", {0, 0}, {1, 0}, {0.5f, 1}, {0, 15}, {-20, 10}, {30, 15}, {170, 25}},
    };
    for (const CornerCase& c : cases) {
        RectTransform& child = AddRect(c.name, c.anchoredPosition, c.sizeDelta, &panel->GetNode(), c.anchorMin, c.anchorMax, c.pivot);
        // Corners run clockwise from the bottom-left: 0 bottom-left, 1 top-left, 2 top-right.
        // Checking 1 as well catches a swapped order that the two diagonal corners would not show.
        const auto corners = child.GetWorldCorners();
        ExpectVecNear(glm::vec2(corners[0]), c.bottomLeft, c.name);
        ExpectVecNear(glm::vec2(corners[2]), c.topRight, c.name);
        ExpectVecNear(glm::vec2(corners[1]), {c.bottomLeft.x, c.topRight.y}, c.name);
    }
}

TEST_F(RectLayoutTest, OffsetsRoundTripThroughTheFields) {
    // The off-centre pivot matters: each setter has to shift anchoredPosition by the pivot's share
    // of the size change. By the layout rule, these offsets mean sizeDelta (-40, -60) and
    // anchoredPosition (0, -25); a pivot treated as the centre would give other corners.
    RectTransform& child = AddRect("Child", {0, 0}, {0, 0}, &panel->GetNode(), {0, 0}, {1, 1}, {0.25f, 0.75f});
    child.SetOffsetMin({10, 20});
    child.SetOffsetMax({-30, -40});
    ExpectVecNear(child.OffsetMin(), {10, 20}, "offsetMin");
    ExpectVecNear(child.OffsetMax(), {-30, -40}, "offsetMax");
    const auto corners = child.GetWorldCorners();
    ExpectVecNear(glm::vec2(corners[0]), {30, 30}, "bottom-left");
    ExpectVecNear(glm::vec2(corners[2]), {150, 50}, "top-right");
}

TEST_F(RectLayoutTest, SetSizeWithCurrentAnchorsKeepsAnchorsAndPivotPlace) {
    struct Case {
        float anchorMin, anchorMax, pivot, size;
        // The expected sizeDelta is the size minus the anchor span. In the second row the anchors
        // span 80, so 60 - 80 = -20; the pivot point is the middle of that span, 60, and the left
        // edge 60 - 30 = 30. In the last row the pivot holds the right edge at 180, so the left
        // edge is 180 - 50 = 130.
        float sizeDelta, left;
    };
    // Panel width 160, left edge at 20.
    const Case cases[] = {
        {0.5f, 0.5f, 0.5f, 60, 60, 70},
        {0, 0.5f, 0.5f, 60, -20, 30},
        {0, 1, 0, 50, -110, 20},
        {0, 1, 1, 50, -110, 130},
    };
    for (const Case& c : cases) {
        RectTransform& child = AddRect("Sized", {0, 0}, {0, 10}, &panel->GetNode(), {c.anchorMin, 0.5f}, {c.anchorMax, 0.5f}, {c.pivot, 0.5f});
        child.SetSizeWithCurrentAnchors(Axis::Horizontal, c.size);
        EXPECT_FLOAT_EQ(child.sizeDelta.x, c.sizeDelta);
        EXPECT_FLOAT_EQ(child.anchorMin.x, c.anchorMin);
        EXPECT_FLOAT_EQ(child.Size().x, c.size);
        EXPECT_NEAR(child.GetWorldCorners()[0].x, c.left, 1e-3f);
    }
}

TEST_F(RectLayoutTest, ChildrenFollowWhenTheParentChangesSize) {
    RectTransform& stretched = AddRect("Stretched", {0, 0}, {0, 0}, &panel->GetNode(), {0, 0}, {1, 1});
    RectTransform& cornered = AddRect("Cornered", {-5, -5}, {10, 10}, &panel->GetNode(), {1, 1}, {1, 1}, {1, 1});
    (void)stretched.GetWorldCorners();
    // The stretched child's corners have been read once already, so a result remembered from then
    // would be stale now. A plain field write on the parent has to reach both children on their
    // next read. The panel's pivot is its bottom-left corner, so its top-right moves to (20 + 100,
    // 10 + 40) = (120, 50).
    panel->sizeDelta = {100, 40};
    ExpectVecNear(glm::vec2(stretched.GetWorldCorners()[2]), {120, 50}, "stretched top-right");
    ExpectVecNear(glm::vec2(cornered.GetWorldCorners()[2]), {115, 45}, "cornered top-right");
}

TEST_F(RectLayoutTest, MovingTheNodeMovesTheAnchoredPosition) {
    RectTransform& child = AddRect("Moved", {0, 0}, {20, 20}, &panel->GetNode());
    (void)child.GetWorldCorners();
    // The child was laid out around the panel's centre, (100, 50). A node moved from outside must
    // win over the fields: ApplyLayout takes the difference, (10, 10), into anchoredPosition
    // instead of pulling the node back.
    child.GetNode().SetPosition({110, 60, 0});
    child.ApplyLayout();
    ExpectVecNear(child.anchoredPosition, {10, 10}, "anchoredPosition");
    // Here no ApplyLayout is called before the check; the setter has to bring the field up to date
    // by itself.
    child.SetWorldPosition({100, 50, 0});
    ExpectVecNear(child.anchoredPosition, {0, 0}, "after SetWorldPosition");
}

TEST_F(RectLayoutTest, ScreenPointsMapIntoTheRectangle) {
    RectTransform& child = AddRect("Target", {0, 0}, {40, 20}, &panel->GetNode());
    // At scale 2 the 40 x 20 rectangle covers (60, 30) to (140, 70) on screen, while local points
    // stay unscaled: (140, 70) is (40, 20) from the centre and halves to (20, 10).
    child.GetNode().SetLocalScale({2, 2, 1});
    glm::vec2 local(0.0f);
    ASSERT_TRUE(child.ScreenPointToLocalPoint({100, 50}, local));
    ExpectVecNear(local, {0, 0}, "centre");
    ASSERT_TRUE(child.ScreenPointToLocalPoint({140, 70}, local));
    ExpectVecNear(local, {20, 10}, "corner at scale 2");
    EXPECT_TRUE(child.ContainsScreenPoint({139, 69}));
    EXPECT_FALSE(child.ContainsScreenPoint({141, 50}));
    // A zero scale cannot be inverted, so the mapping must report failure rather than hand out a
    // point.
    child.GetNode().SetLocalScale({0, 0, 1});
    EXPECT_FALSE(child.ScreenPointToLocalPoint({100, 50}, local));
}

TEST_F(UiFixture, CanvasCoversTheScreenThroughItsScaler) {
    auto& scaler = canvas->GetNode().AddComponent<CanvasScaler>();
    scaler.uiScaleMode = ScaleMode::ScaleWithScreenSize;
    scaler.referenceResolution = {400, 100};
    canvas->FitToScreen();
    // Matching the width: 200 / 400.
    EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 0.5f);
    // The canvas is measured in its own units, 200 / 0.5 by 100 / 0.5, while its world rectangle
    // below stays in screen pixels.
    ExpectVecNear(canvas->CanvasSize(), {400, 200}, "canvas size");
    const Rect covered = canvas->GetNode().GetComponent<RectTransform>()->WorldRect();
    ExpectVecNear(covered.Min(), {0, 0}, "canvas min");
    ExpectVecNear(covered.Max(), {200, 100}, "canvas max");
    ExpectVecNear(canvas->ScreenToCanvas({100, 50}), {200, 100}, "screen to canvas");
    Screen::SetSize(300, 150);
    canvas->FitToScreen();
    const Rect resized = canvas->GetNode().GetComponent<RectTransform>()->WorldRect();
    ExpectVecNear(resized.Min(), {0, 0}, "resized canvas min");
    ExpectVecNear(resized.Max(), {300, 150}, "resized canvas max");
    // Puts the shared size back, and no FitToScreen follows: the conversion must already use the
    // factor 0.5 again, 200 * 0.5 = 100. The factor for 300 pixels, 0.75, would give 150.
    Screen::SetSize(screenWidth, screenHeight);
    ExpectVecNear(canvas->CanvasToScreen({200, 100}), {100, 50}, "canvas to screen");
}

TEST(CanvasScalerTest, ScaleFactorMatchesWidthHeightOrBetween) {
    struct Case {
        ScaleMode mode;
        float match;
        glm::vec2 screen;
        float expected;
    };
    const Case cases[] = {
        {ScaleMode::ConstantPixelSize, 0, {3840, 2160}, 1.5f},
        {ScaleMode::ScaleWithScreenSize, 0, {3840, 1080}, 2.0f},
        {ScaleMode::ScaleWithScreenSize, 1, {3840, 1080}, 1.0f},
        // Halfway between doubling and staying is the geometric mean.
        {ScaleMode::ScaleWithScreenSize, 0.5f, {3840, 1080}, std::sqrt(2.0f)},
        {ScaleMode::ScaleWithScreenSize, 0.5f, {960, 540}, 0.5f},
    };
    for (const Case& c : cases) {
        CanvasScaler scaler;
        scaler.uiScaleMode = c.mode;
        // Set for each mode, though only ConstantPixelSize may return it; in the other rows 1.5
        // would show that the wrong field was used.
        scaler.scaleFactor = 1.5f;
        scaler.referenceResolution = {1920, 1080};
        scaler.matchWidthOrHeight = c.match;
        EXPECT_NEAR(scaler.ScaleFactorFor(c.screen), c.expected, 1e-4f);
    }
}

TEST(ScreenTest, SafeAreaIsTheWholeScreenWithoutCutOuts) {
    Screen::SetSize(640, 480);
    // An empty rectangle means no override. It is set first in case one is still in force, and
    // again at the end so that none stays behind.
    Screen::SetSafeAreaOverride({});
    EXPECT_EQ(Screen::SafeArea(), (Rect{0, 0, 640, 480}));
    Screen::SetSafeAreaOverride({0, 20, 640, 440});
    EXPECT_EQ(Screen::SafeArea(), (Rect{0, 20, 640, 440}));
    Screen::SetSafeAreaOverride({});
}

}  // namespace
