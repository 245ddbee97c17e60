// Hold buttons: completion timing, cancelling, one holder at a time, repeated holds, the progress
// reported on disable, and a hand jittering on the button's edge.
#include "ui/pointtracking/tracked_point_hold_interactable.h"

#include <vector>

#include <gtest/gtest.h>

#include "engine/log.h"
#include "support/hands_free_fixture.h"

namespace Kinetra::UI::PointTracking {
namespace {

using Testing::HandsFreeWorld;
using Testing::TestMarker;

// Every event of one hold button, in order.
struct HoldLog {
    // The listeners capture this object's address, so the log must stay where it is while it
    // listens. Each token is kept in a fixed slot so that the destructor can remove exactly these
    // listeners.
    explicit HoldLog(UITrackedPointHoldInteractable& button) : source(&button) {
        tokens[0] = button.OnHoldStarted.AddListener([this] { events.push_back("started"); ++started; });
        tokens[1] = button.OnHoldProgress.AddListener([this](float value) { progress.push_back(value); });
        tokens[2] = button.OnHoldCancelled.AddListener([this] { events.push_back("cancelled"); ++cancelled; });
        tokens[3] = button.OnHoldComplete.AddListener([this] { events.push_back("complete"); ++completed; });
        tokens[4] = button.OnTargetedHoldComplete.AddListener([this](TrackedPointMarker& point) { holders.push_back(&point); });
    }
    // The button outlives the log in the tests (its world tears down later): stop listening first.
    ~HoldLog() {
        // The handle tests false once the button is gone, and then there is nothing to unsubscribe
        // from.
        if (!source) return;
        source->OnHoldStarted.RemoveListener(tokens[0]);
        source->OnHoldProgress.RemoveListener(tokens[1]);
        source->OnHoldCancelled.RemoveListener(tokens[2]);
        source->OnHoldComplete.RemoveListener(tokens[3]);
        source->OnTargetedHoldComplete.RemoveListener(tokens[4]);
    }
    // A copy would hold the same tokens while the listeners still wrote to the first log, and both
    // destructors would remove the same listeners.
    HoldLog(const HoldLog&) = delete;
    HoldLog& operator=(const HoldLog&) = delete;
    Engine::Live<UITrackedPointHoldInteractable> source;
    Engine::EventToken tokens[5] = {};
    std::vector<std::string> events;
    std::vector<float> progress;
    std::vector<TrackedPointMarker*> holders;
    int started = 0;
    int cancelled = 0;
    int completed = 0;
};

TEST(UITrackedPointHoldInteractable, CompletesOnTheFirstFramePastTheActivationTime) {
    constexpr double Step = 1.0 / 64.0;  // exact in binary: 64 steps are exactly 1 s
    HandsFreeWorld scene;
    auto& button = scene.AddElement<UITrackedPointHoldInteractable>("Button", {500, 500}, {200, 100});
    HoldLog log(button);
    TestMarker& hand = scene.AddMarker({500, 500});
    scene.Step(Step);  // enter: the hold starts, no time yet
    ASSERT_EQ(log.started, 1);
    // The entering frame added no time, so these 64 steps bring the hold to exactly 1 s.
    for (int frame = 0; frame < 64; ++frame) scene.Step(Step);
    EXPECT_FLOAT_EQ(button.currentTime, 1.0f);
    EXPECT_EQ(log.completed, 0) << "exactly the activation time is not past it";
    EXPECT_FLOAT_EQ(log.progress.back(), 1.0f);
    // The 65th step takes the time to 1.015625 s, the first value greater than the activation
    // time.
    scene.Step(Step);
    EXPECT_EQ(log.completed, 1);
    ASSERT_EQ(log.holders.size(), 1u);
    EXPECT_EQ(log.holders[0], &hand);
    EXPECT_TRUE(button.IsComplete());
    scene.StepFor(0.5, Step);
    EXPECT_EQ(log.completed, 1) << "one completion per hold";
}

// Leaving raises the cancel event once and clears the time whether or not the hold had completed.
// Only an unfinished hold also reports its resting progress, which is 0, or 1 when inverted.
TEST(UITrackedPointHoldInteractable, LeavingCancels) {
    struct Row {
        const char* name;
        double heldFor;
        bool inverted;
        bool resetsProgress;
        float restingProgress;
    };
    const Row rows[] = {
        {"before completion", 0.5, false, true, 0.0f},
        {"before completion, inverted", 0.5, true, true, 1.0f},
        {"after completion", 1.2, false, false, 0.0f},
        {"after completion, inverted", 1.2, true, false, 1.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        HandsFreeWorld scene;
        auto& button = scene.AddElement<UITrackedPointHoldInteractable>("Button", {500, 500}, {200, 100});
        button.invertProgressEvent = row.inverted;
        HoldLog log(button);
        TestMarker& hand = scene.AddMarker({500, 500});
        scene.StepFor(row.heldFor);
        // The calls to front and back below need at least one reported value.
        ASSERT_FALSE(log.progress.empty());
        // Inverted progress runs down from 1.
        EXPECT_EQ(log.progress.front() > 0.5f, row.inverted);
        // The count is taken just before the hand leaves, so that exactly one further report, or
        // none, can be told apart.
        const std::size_t before = log.progress.size();
        hand.MoveTo({1500, 900});
        scene.Step();
        EXPECT_EQ(log.cancelled, 1);
        EXPECT_FALSE(button.IsHeld());
        EXPECT_FALSE(button.IsComplete());
        EXPECT_EQ(button.currentTime, 0.0f);
        if (row.resetsProgress) {
            ASSERT_EQ(log.progress.size(), before + 1);
            EXPECT_EQ(log.progress.back(), row.restingProgress);
        } else {
            EXPECT_EQ(log.progress.size(), before);
        }
    }
}

// The button has one holder at a time. A second hand is turned away entirely while the first is
// there and gets a full new hold once it has gone, with no time carried over.
TEST(UITrackedPointHoldInteractable, ASecondHandWaitsForTheFirstToLeave) {
    HandsFreeWorld scene;
    auto& button = scene.AddElement<UITrackedPointHoldInteractable>("Button", {500, 500}, {200, 100});
    HoldLog log(button);
    // The button spans x 400 to 600, so hands at 480 and 520 are both on it.
    TestMarker& first = scene.AddMarker({480, 500});
    scene.StepFor(0.5);
    TestMarker& second = scene.AddMarker({520, 500});
    second.playerIndex = 1;
    scene.StepFor(0.3);
    EXPECT_EQ(button.CurrentPoint(), &first);
    EXPECT_FALSE(button.IsColliding(second)) << "not even recorded as touching";
    EXPECT_EQ(second.begins, 0);
    first.MoveTo({1500, 900});
    scene.Step();  // first leaves; second (checking after it) starts a fresh hold
    EXPECT_EQ(button.CurrentPoint(), &second);
    EXPECT_EQ(log.started, 2);
    // The first hand had gathered about 0.8 s; a value this small shows that the second one
    // started again from zero.
    EXPECT_LT(button.currentTime, 0.05f);
    // A little over the activation time, so the second hand completes. It is the only holder
    // listed, because the first left before its second was up.
    scene.StepFor(1.1);
    ASSERT_EQ(log.holders.size(), 1u);
    EXPECT_EQ(log.holders[0], &second);
}

// In 2.1 s the hold completes shortly after 1 s and again after 2 s. Each completion starts
// another hold without the hand leaving, which makes three starts, and the third is still running
// at the end.
TEST(UITrackedPointHoldInteractable, AllowMultipleHoldsRestartsAtOnce) {
    HandsFreeWorld scene;
    auto& button = scene.AddElement<UITrackedPointHoldInteractable>("Button", {500, 500}, {200, 100});
    button.allowMultipleHolds = true;
    HoldLog log(button);
    scene.AddMarker({500, 500});
    scene.StepFor(2.1);
    EXPECT_EQ(log.completed, 2);
    EXPECT_EQ(log.started, 3);
    EXPECT_TRUE(button.IsHeld());
    EXPECT_FALSE(button.IsComplete());
}

// There is no hand in this scene, so a progress value can only come from the disabling itself.
// Without setToFullOnDisable nothing is reported, and in every row the button leaves the registry.
TEST(UITrackedPointHoldInteractable, DisablingReportsTheRestingProgress) {
    struct Row {
        const char* name;
        bool setToFull;
        bool inverted;
        bool reports;
        float value;
    };
    const Row rows[] = {
        {"default", true, false, true, 0.0f},
        {"inverted", true, true, true, 1.0f},
        {"off", false, false, false, 0.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        HandsFreeWorld scene;
        auto& button = scene.AddElement<UITrackedPointHoldInteractable>("Button", {500, 500}, {200, 100});
        button.setToFullOnDisable = row.setToFull;
        button.invertProgressEvent = row.inverted;
        HoldLog log(button);
        // The button runs for a few frames first, so that it is started and registered before it
        // is disabled.
        scene.StepFor(0.1);
        button.SetEnabled(false);
        EXPECT_EQ(log.progress.size(), row.reports ? 1u : 0u);
        if (row.reports) {
            EXPECT_EQ(log.progress.back(), row.value);
        }
        EXPECT_FALSE(button.registered);
    }
}

// A hand resting on the button's right edge, its tracking jittering +-3 reference pixels every frame.
TEST(UITrackedPointHoldInteractable, AHandJitteringOnTheEdgeCompletesOnce) {
    struct Row {
        const char* name;
        float stayMargin;
        bool completes;
    };
    // The hand is 40 wide, so its left edge moves between 597, which is 3 inside the button, and
    // 603, which is 3 outside. A margin of 8 bridges that gap; without one the hold breaks on
    // every other frame.
    for (const Row row : {Row{"default margin", 8.0f, true}, Row{"no margin: the exact test restarts", 0.0f, false}}) {
        SCOPED_TRACE(row.name);
        // Half the reference size: a reference pixel is half a screen pixel.
        HandsFreeWorld scene({960, 540});
        auto& button = scene.AddElement<UITrackedPointHoldInteractable>("Button", {500, 500}, {200, 100});
        button.stayMargin = row.stayMargin;
        HoldLog log(button);
        // The marker's left edge sits on the button's right edge (x 600), give or take 3.
        TestMarker& hand = scene.AddMarker({620, 500}, {40, 40});
        // 120 frames are two seconds, enough to complete a 1 s hold that is not interrupted. The
        // button does not repeat holds by default, so the steady case completes once.
        for (int frame = 0; frame < 120; ++frame) {
            hand.MoveTo({frame % 2 == 0 ? 617.0f : 623.0f, 500});
            scene.Step();
        }
        if (row.completes) {
            EXPECT_EQ(log.completed, 1);
            EXPECT_EQ(log.started, 1);
        } else {
            EXPECT_EQ(log.completed, 0);
            // With no margin the hand enters anew on about half of the frames, so the starts pile
            // up while none of the holds gets far.
            EXPECT_GT(log.started, 10);
        }
    }
}

TEST(UITrackedPointHoldInteractable, ANonPositiveActivationTimeIsOneSecond) {
    HandsFreeWorld scene;
    // Capturing starts before the component exists, so a warning is caught whether it is given on
    // creation or on a later frame.
    Engine::LogCapture capture;
    Engine::Node& node = scene.AddRect("Zero", {500, 500}, {200, 100});
    auto& button = node.AddComponent<UITrackedPointHoldInteractable>();
    // Zero is set before the first step, and the button replaces it by the time the hold is
    // checked.
    button.activationTime = 0;
    scene.AddMarker({500, 500});
    HoldLog log(button);
    // Half a second lies between the two values: a time of 0 would have completed by now, and 1 s
    // has not.
    scene.StepFor(0.5);
    EXPECT_EQ(button.activationTime, 1.0f);
    EXPECT_EQ(log.completed, 0);
    EXPECT_TRUE(capture.Contains(Engine::LogLevel::Warning, "Canvas/Zero"));
}

}  // namespace
}  // namespace Kinetra::UI::PointTracking
