/*
 * Tests a carousel that glides a selected item to a target at the viewport's centre. Build creates
 * the items, subscribes to the index reports, runs one frame and jumps to the start item, so tests
 * begin with that item in place. They then change the selection, step frames through Settle, and
 * check the selected item's name and screen position. Names are compared rather than bare indices
 * because the index has to follow its item through wraps.
 */
#include "ui/widgets/infinite_scroll_controller.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/layout.h"
#include "support/hands_free_fixture.h"
#include "ui/widgets/base_ui_progress_animation.h"

namespace Kinetra::UI::Utilities {
namespace {

// Records what it was given.
class ProgressProbe : public BaseUIProgressAnimation {
public:
    // Starts at -1, which no test expects, so an item that never received a progress value cannot
    // pass by accident.
    float last = -1;

protected:
    void ApplyProgress(float progress) override { last = progress; }
};

// A 1920-wide viewport centred on the screen, items 200 wide with 20 between them.
class Carousel : public ::testing::Test {
protected:
    // One 200-unit item plus the spacing of 20, the distance between neighbouring item centres.
    static constexpr float Pitch = 220;

    void Build(int items, int start, float viewportWidth = 1920) {
        Engine::Node& viewportNode = scene.AddRect("Viewport", {960, 540}, {viewportWidth, 400});
        Engine::Node& targetNode = scene.AddRect("Target", {0, 0}, {10, 10}, &viewportNode);
        Engine::Node& contentNode = scene.AddRect("Content", {0, 0}, {items * Pitch, 200}, &viewportNode);
        contentNode.GetComponent<Engine::RectTransform>()->pivot = {0, 0.5f};
        auto& layout = contentNode.AddComponent<Engine::HorizontalLayoutGroup>();
        layout.spacing = 20;
        for (int index = 0; index < items; ++index) {
            Engine::Node& item = scene.AddRect("Item" + std::to_string(index), {0, 0}, {200, 200}, &contentNode);
            probes.push_back(&item.AddComponent<ProgressProbe>());
        }
        wheel = &viewportNode.AddComponent<InfiniteScrollController>();
        wheel->viewport = viewportNode.GetComponent<Engine::RectTransform>();
        wheel->content = contentNode.GetComponent<Engine::RectTransform>();
        wheel->scrollTarget = targetNode.GetComponent<Engine::RectTransform>();
        wheel->startIndex = start;
        wheel->normalizedDistanceEaseCurve = Orvo::CommonToolkit::Sequencing::AnimationCurves::Linear(0.5f, 0, 1.5f, 1);
        // Subscribed before the first step, so the initial report is caught as well.
        wheel->onIndexUpdated.Subscribe([this](int index, bool initial) { reports.push_back({index, initial}); });
        scene.Step();
        wheel->JumpToSelection();
    }
    std::string Selected() const { return wheel->SelectedItem() ? wheel->SelectedItem()->Name() : "none"; }
    // Frames until the selected item sits on the target (at most 10 s).
    int Settle() {
        // The count starts after the first step: 0 means one frame was enough, and -1 means the
        // item never arrived, which is why callers check for at least 0.
        for (int frame = 0; frame < 600; ++frame) {
            scene.Step();
            if (wheel->DistanceToTarget() < 0.001f) return frame;
        }
        return -1;
    }

    Testing::HandsFreeWorld scene;
    InfiniteScrollController* wheel = nullptr;
    std::vector<ProgressProbe*> probes;
    std::vector<std::pair<int, bool>> reports;
};

TEST_F(Carousel, ReportsTheStartOnceAsInitialAndStopsAtTheLastItemWithoutWrapping) {
    Build(3, 1);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], std::make_pair(1, true));
    EXPECT_EQ(Selected(), "Item1");
    wheel->NextItem();
    EXPECT_GE(Settle(), 0);
    EXPECT_EQ(Selected(), "Item2");
    // Three items show together in the wide viewport: no wrap, and no step past the end.
    wheel->NextItem();
    Settle();
    EXPECT_EQ(Selected(), "Item2");
    // One report for the start and one for the move to Item2; the step refused at the end adds
    // none.
    EXPECT_EQ(reports.size(), 2u);
    wheel->CurrentItemIndex();
    // Clamped to the last of three items, index 2.
    wheel->SetCurrentItemIndex(99);
    EXPECT_EQ(wheel->CurrentItemIndex(), 2);
}

TEST_F(Carousel, NextBringsTheItemOnTheRightToTheTarget) {
    Build(12, 6);
    const float before = wheel->SelectedItem()->Position().x;
    wheel->NextItem();
    EXPECT_EQ(Selected(), "Item7");
    scene.Step();
    // Item7 begins one pitch to the right of the centred Item6, at about 1180, so after a single
    // frame it must be left of that point.
    EXPECT_LT(wheel->SelectedItem()->Position().x, before + Pitch) << "the content moves left";
    ASSERT_GE(Settle(), 0);
    EXPECT_NEAR(wheel->SelectedItem()->Position().x, 960, 0.001f);
}

TEST_F(Carousel, ALongScrollWrapsAndKeepsTheIndexOnItsItem) {
    Build(12, 6);
    for (int step = 1; step <= 30; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        wheel->NextItem();
        // The expected item goes round the twelve: step 5 gives 11, step 6 gives 0, and step 30
        // gives (6 + 30) % 12 = 0.
        const std::string expected = "Item" + std::to_string((6 + step) % 12);
        // Mid-glide, through every wrap, the index names the same object.
        for (int frame = 0; frame < 5; ++frame) {
            scene.Step();
            ASSERT_EQ(Selected(), expected);
        }
        ASSERT_GE(Settle(), 0);
        ASSERT_EQ(Selected(), expected);
        ASSERT_NEAR(wheel->SelectedItem()->Position().x, 960, 0.001f);
    }
    for (int step = 0; step < 30; ++step) {
        wheel->PreviousItem();
        ASSERT_GE(Settle(), 0);
    }
    // Thirty steps forward ended on Item0; thirty back from there, modulo 12, is Item6 again.
    EXPECT_EQ(Selected(), "Item6");
}

TEST_F(Carousel, ABigStepLandsExactly) {
    Build(12, 6);
    wheel->SetCurrentItemIndex(wheel->CurrentItemIndex() + 4);
    // Read right after the index is set and before any frame runs, so it records the item chosen
    // in the current order; gliding and wrapping must not change it.
    const std::string expected = Selected();
    const int frames = Settle();
    ASSERT_GE(frames, 0);
    EXPECT_EQ(Selected(), expected);
    EXPECT_NEAR(wheel->SelectedItem()->Position().x, 960, 0.001f);
}

TEST_F(Carousel, ItemProgressBelowBetweenAndPastTheKeys) {
    Build(12, 6);
    scene.Step();
    // Keys at 0.5 and 1.5 pitches: the centred item is below the first key, its neighbour halfway,
    // the one two away past the last key.
    const auto progressOf = [this](int offset) {
        Engine::Node* selected = wheel->SelectedItem();
        Engine::Node& content = *selected->Parent();
        // Neighbours are taken by sibling position, so the offset counts from wherever the
        // selected item now stands in the hierarchy.
        return content.Child(static_cast<std::size_t>(selected->SiblingIndex() + offset)).GetComponent<ProgressProbe>()->last;
    };
    // Progress is one minus the curve. At distance 0 the curve is held at 0, giving 1; at one
    // pitch it is halfway between the keys, giving 0.5; at two pitches it is held at 1, giving 0.
    EXPECT_FLOAT_EQ(progressOf(0), 1.0f);
    EXPECT_NEAR(progressOf(1), 0.5f, 1e-4);
    EXPECT_NEAR(progressOf(-1), 0.5f, 1e-4);
    EXPECT_FLOAT_EQ(progressOf(2), 0.0f);
}

TEST_F(Carousel, AnEmptyCarouselDoesNothing) {
    Build(0, 0);
    wheel->NextItem();
    wheel->PreviousItem();
    wheel->SetCurrentItemIndex(3);
    scene.Step();
    EXPECT_EQ(wheel->SelectedItem(), nullptr);
    // Even an empty carousel makes its one report at the start; the three calls above add nothing.
    EXPECT_EQ(reports.size(), 1u);
}

TEST_F(Carousel, ASpeedCurveAtOrBelowZeroStillArrives) {
    Build(12, 6);
    // A speed of zero throughout would leave the glide standing still if the curve were used as it
    // is; the item must still arrive within Settle's 600 frames.
    wheel->scrollSpeedEaseCurve = Orvo::CommonToolkit::Sequencing::AnimationCurves::Constant(0, 1, 0);
    wheel->NextItem();
    EXPECT_GE(Settle(), 0);
    EXPECT_EQ(Selected(), "Item7");
}

}  // namespace
}  // namespace Kinetra::UI::Utilities
