/*
 * Tests a row of items that scrolls by itself and wraps round so that its viewport stays filled,
 * horizontally and vertically. Build lays out the items and attaches the controller; time then
 * passes either through scene.Step(), one frame at a time, or through ticker->Step(seconds) for a
 * chosen length. Covered measures the items' world rectangles after a move and reports the first
 * hole it finds.
 */
#include "ui/widgets/infinite_auto_scroll_controller.h"

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "engine/render/layout.h"
#include "support/hands_free_fixture.h"

namespace Kinetra::UI::Utilities {
namespace {

// A 1000-wide viewport over a row of `items` items 300 wide with 20 between them (six: a viewport
// and two items).
class Ticker : public ::testing::Test {
protected:
    void Build(int items, bool horizontal = true) {
        viewportNode = &scene.AddRect("Viewport", {960, 540}, {1000, 1000});
        // A pitch of 320 is one 300-unit item plus the spacing of 20, so six items make a row 1920
        // long.
        contentNode = &scene.AddRect("Content", {0, 0}, horizontal ? glm::vec2(items * 320.0f, 300) : glm::vec2(300, items * 320.0f), viewportNode);
        auto* rect = contentNode->GetComponent<Engine::RectTransform>();
        // The pivot is the left edge, or the top edge when vertical, and the offset is half the
        // 1000-unit viewport, so the row starts flush with the viewport's edge.
        rect->pivot = horizontal ? glm::vec2(0, 0.5f) : glm::vec2(0.5f, 1);
        rect->anchoredPosition = horizontal ? glm::vec2(-500, 0) : glm::vec2(0, 500);
        Engine::HorizontalOrVerticalLayoutGroup* layout = nullptr;
        if (horizontal) layout = &contentNode->AddComponent<Engine::HorizontalLayoutGroup>();
        else layout = &contentNode->AddComponent<Engine::VerticalLayoutGroup>();
        layout->spacing = 20;
        for (int index = 0; index < items; ++index)
            scene.AddRect("Item" + std::to_string(index), {0, 0}, {300, 300}, contentNode);
        ticker = &viewportNode->AddComponent<InfiniteAutoScrollController>();
        ticker->isHorizontal = horizontal;
        ticker->content = contentNode->GetComponent<Engine::RectTransform>();
        ticker->viewport = viewportNode->GetComponent<Engine::RectTransform>();
        ticker->scrollSpeed = 250;
        scene.Step();
    }
    // Along the row: the viewport's span is covered by items without a hole between neighbours.
    ::testing::AssertionResult Covered(bool horizontal = true) const {
        const Engine::Rect view = viewportNode->GetComponent<Engine::RectTransform>()->WorldRect();
        const float low = horizontal ? view.x : view.y;
        const float high = horizontal ? view.x + view.width : view.y + view.height;
        float reached = low;
        std::vector<std::pair<float, float>> spans;
        for (std::size_t index = 0; index < contentNode->ChildCount(); ++index) {
            const Engine::Rect item = contentNode->Child(index).GetComponent<Engine::RectTransform>()->WorldRect();
            spans.emplace_back(horizontal ? item.x : item.y, horizontal ? item.x + item.width : item.y + item.height);
        }
        // Wrapping can leave the children out of spatial order, and the sweep below only works
        // from low to high.
        std::sort(spans.begin(), spans.end());
        for (const auto& [from, to] : spans) {
            // Skips items that end before the point reached so far, such as those wholly outside
            // the low edge.
            if (to < reached) continue;
            // Allows the spacing of 20 plus half a unit for rounding: after an item ending at 300,
            // one starting at 320 passes and one at 321 fails.
            if (from > reached + 20.5f) return ::testing::AssertionFailure() << "gap from " << reached << " to " << from;
            reached = std::max(reached, to);
        }
        // The sweep also takes in items beyond the far edge, so a normal spacing that falls on
        // that edge is bridged by the next item and does not count as uncovered.
        if (reached < high) return ::testing::AssertionFailure() << "uncovered from " << reached << " to " << high;
        return ::testing::AssertionSuccess();
    }

    Testing::HandsFreeWorld scene;
    Engine::Node* viewportNode = nullptr;
    Engine::Node* contentNode = nullptr;
    InfiniteAutoScrollController* ticker = nullptr;
};

TEST_F(Ticker, SixtySecondsNeverShowAGap) {
    for (const bool horizontal : {true, false}) {
        SCOPED_TRACE(horizontal ? "horizontal" : "vertical");
        // Each direction gets a new world. The canvas pointer must be renewed with it, as the old
        // canvas went with the old world; Build then replaces the fixture's other pointers.
        scene.world = std::make_unique<Engine::World>();
        scene.canvas = &scene.world->CreateNode("Canvas");
        scene.canvas->AddComponent<Engine::Canvas>();
        Build(6, horizontal);
        const float start = horizontal ? contentNode->Child(0).Position().x : contentNode->Child(0).Position().y;
        for (int frame = 0; frame < 60 * 60; ++frame) {
            scene.Step();
            ASSERT_TRUE(Covered(horizontal)) << "frame " << frame;
        }
        // 250 units/s for 60 s is 15000 units: the row went round many times (about 47 pitches).
        const float now = horizontal ? contentNode->Child(0).Position().x : contentNode->Child(0).Position().y;
        // 15000 is 46.875 pitches of 320, not a whole number, so a row that really moved cannot be
        // back where it began.
        EXPECT_NE(now, start);
        EXPECT_EQ(contentNode->ChildCount(), 6u);
    }
}

TEST_F(Ticker, TheRecorderStepMovesByTheGivenTimeAndALongStepStillWraps) {
    Build(6);
    const float before = contentNode->Child(0).Position().x;
    ticker->Step(0.04f);
    // 250 units/s for 0.04 s is 10 units, towards larger x.
    EXPECT_NEAR(contentNode->Child(0).Position().x, before + 10, 1e-3) << "first item is not wrapped by a 10-unit move";
    // 3 s is 750 units, more than two pitches, so moving a single item round could not close the
    // hole on the left.
    ticker->Step(3.0f);
    EXPECT_TRUE(Covered());
}

TEST_F(Ticker, NothingToScrollDoesNothing) {
    viewportNode = &scene.AddRect("Viewport", {960, 540}, {1000, 400});
    ticker = &viewportNode->AddComponent<InfiniteAutoScrollController>();
    // First without viewport and content, then with both but no items; neither call may crash or
    // move the content.
    ticker->Step(1);
    ticker->viewport = viewportNode->GetComponent<Engine::RectTransform>();
    ticker->content = scene.AddRect("Empty", {0, 0}, {0, 0}, viewportNode).GetComponent<Engine::RectTransform>();
    ticker->Step(1);
    scene.Step();
    EXPECT_EQ(ticker->content->anchoredPosition, glm::vec2(0.0f));
}

}  // namespace
}  // namespace Kinetra::UI::Utilities
