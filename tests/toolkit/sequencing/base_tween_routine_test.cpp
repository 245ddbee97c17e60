// The tween base: timing, direction, loops, delays, stopping and completion callbacks.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/world.h"
#include "toolkit/sequencing/base_tween_routine.h"

using namespace Orvo::CommonToolkit::Sequencing;
using Engine::World;

namespace {

// Records each value the tween applies, in order, and counts the hooks around it. SetPercent calls
// the base first, so the base's own handling still takes place.
struct RecordingTween : BaseTweenRoutine {
    std::vector<float> applied;
    int preTweens = 0;
    int postTweens = 0;
    void SetPercent(float value) override {
        BaseTweenRoutine::SetPercent(value);
        applied.push_back(value);
    }
    void PreTween() override { ++preTweens; }
    void PostTween() override { ++postTweens; }
};

class TweenTest : public testing::Test {
protected:
    void SetUp() override { world.Step(frame); }  // tweens start inside a running frame
    void Steps(int count) {
        for (int index = 0; index < count; ++index) world.Step(frame);
    }
    // Counts the places where a value is lower than the one before it, which for a forward loop
    // means that a new pass began. For 0, 0.6, 1, 0, 0.6, 1 the result is 1. The last value is
    // left out of the comparison, and writing index + 1 on the left avoids an unsigned underflow
    // for an empty list.
    static int Wraps(const std::vector<float>& values) {
        int wraps = 0;
        for (std::size_t index = 1; index + 1 < values.size(); ++index) wraps += values[index] < values[index - 1];
        return wraps;
    }
    // A quarter is exact in binary, so sums of frames can be compared with == in the expected
    // lists. Tests may change it, and Steps uses the new value.
    float frame = 0.25f;
    World world;
    // Members are initialised in the order of their declaration, so world has to stay above this
    // reference.
    RecordingTween& tween = world.CreateNode("Tween").AddComponent<RecordingTween>();
};

TEST_F(TweenTest, PlaysAlongTheCurveForwardBackwardAndForZeroDuration) {
    struct Case {
        const char* what;
        float duration;
        bool backward;
        std::vector<float> expected;
    };
    const Case cases[] = {
        {"forward", 1.0f, false, {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}},
        {"backward starts at the end", 1.0f, true, {1.0f, 0.75f, 0.5f, 0.25f, 0.0f}},
        {"duration 0 applies curve(0), then completes", 0.0f, false, {0.0f, 1.0f}},
        {"negative duration counts as 0", -2.0f, false, {0.0f, 1.0f}},
    };
    int completions = 0;
    for (const Case& testCase : cases) {
        tween.applied.clear();
        tween.duration.SetAbsoluteValue(testCase.duration);
        completions = 0;
        if (testCase.backward) tween.PlayBackward([&] { ++completions; });
        else tween.PlayForward([&] { ++completions; });
        // The play call itself applies the first value and the final step applies the last, which
        // leaves size - 2 steps between them. For five values that is three steps; for duration 0
        // it is none, and completion still takes one frame.
        Steps(static_cast<int>(testCase.expected.size()) - 2);
        EXPECT_EQ(completions, 0) << testCase.what;
        Steps(1);
        EXPECT_EQ(completions, 1) << testCase.what;
        EXPECT_EQ(tween.applied, testCase.expected) << testCase.what;
    }
}

TEST_F(TweenTest, LoopsCountPassesAndZeroLoopsUntilStopped) {
    struct Case {
        int loopCount;
        int wraps;  // passes - 1
    };
    tween.loop.SetAbsoluteValue(true);
    // Steps of 0.3 do not divide a duration of 1 evenly, so a pass may end in the middle of a
    // frame.
    frame = 0.3f;
    int completions = 0;
    for (const Case testCase : {Case{1, 0}, Case{3, 2}}) {
        tween.applied.clear();
        tween.loopCount.SetAbsoluteValue(testCase.loopCount);
        completions = 0;
        tween.PlayForward([&] { ++completions; });
        // Twenty steps make 6 seconds, enough for three passes. The callback must still have run
        // once for the whole play, not once per pass.
        Steps(20);
        EXPECT_EQ(completions, 1) << testCase.loopCount;
        EXPECT_EQ(Wraps(tween.applied), testCase.wraps) << testCase.loopCount;
        EXPECT_FLOAT_EQ(tween.applied.back(), 1.0f);
    }

    tween.applied.clear();
    tween.loopCount.SetAbsoluteValue(0);
    tween.PlayForward();
    // An endless loop never reports completion, so the test runs for 30 seconds and checks that it
    // is still running and has wrapped many times.
    Steps(100);
    EXPECT_EQ(tween.status, ActionStatus::Running) << "0 loops forever";
    EXPECT_GT(Wraps(tween.applied), 20);
}

TEST_F(TweenTest, AStoppedTweenCompletesNextFrameAndStillWaitsItsPostDelay) {
    tween.loop.SetAbsoluteValue(true);
    tween.loopCount.SetAbsoluteValue(0);
    tween.postTweenDelay.SetAbsoluteValue(0.5f);
    tween.PlayForward();
    Steps(2);
    tween.Stop();
    // Stop only requests the end. The next frame applies the final value, and the post delay of
    // 0.5 then takes two more frames of 0.25 before PostTween runs.
    Steps(1);
    EXPECT_FLOAT_EQ(tween.applied.back(), 1.0f) << "jumps to the end";
    EXPECT_EQ(tween.postTweens, 0);
    Steps(1);
    EXPECT_EQ(tween.postTweens, 0) << "the post delay has not passed";
    Steps(1);
    EXPECT_EQ(tween.postTweens, 1);
    EXPECT_EQ(tween.status, ActionStatus::Finished);
}

TEST_F(TweenTest, APreDelayHoldsTheFirstValueBackButNotThePreTween) {
    tween.preTweenDelay.SetAbsoluteValue(0.5f);
    // PreTween runs inside this call, while the first value waits for the delay: 0.5 is two frames
    // of 0.25, so it appears on the second step.
    tween.PlayForward();
    EXPECT_EQ(tween.preTweens, 1);
    EXPECT_TRUE(tween.applied.empty());
    Steps(1);
    EXPECT_TRUE(tween.applied.empty());
    Steps(1);
    EXPECT_EQ(tween.applied, (std::vector<float>{0.0f}));
}

TEST_F(TweenTest, ImmediatePlayJumpsToTheEndWithoutPostTween) {
    tween.PerformImmediate();
    // A single value is applied, without the start value and without any world step.
    EXPECT_EQ(tween.applied, (std::vector<float>{1.0f}));
    EXPECT_EQ(tween.preTweens, 1);
    EXPECT_EQ(tween.postTweens, 0);
    EXPECT_EQ(tween.status, ActionStatus::Finished);
}

TEST_F(TweenTest, ACompletionCallbackRunsOnceForItsOwnPlay) {
    tween.duration.SetAbsoluteValue(0.25f);
    int first = 0;
    int second = 0;
    tween.PlayForward([&] { ++first; });
    Steps(3);
    tween.PlayBackward([&] { ++second; });
    // The first callback must not survive into this play: if it did, first would reach 2 here.
    Steps(3);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    EXPECT_FLOAT_EQ(tween.Percent(), 0.0f);
}

TEST_F(TweenTest, PlayOnStartBeginsBeforeTheFirstFrameAndTheCurveComesFromItsSource) {
    Engine::Node& node = world.CreateNode("OnStart");
    // The node is inactive while the component is added and configured, so the start on activation
    // sees playOnStart and the curve already set.
    node.SetActive(false);
    auto& onStart = node.AddComponent<RecordingTween>();
    onStart.playOnStart = true;
    onStart.curve.SetAbsoluteValue(AnimationCurves::Constant(0.0f, 1.0f, 0.5f));
    node.SetActive(true);
    EXPECT_TRUE(onStart.applied.empty());
    Steps(1);
    ASSERT_FALSE(onStart.applied.empty());
    // The constant curve gives 0.5 at any time, a value that a linear curve would not give at its
    // start.
    EXPECT_FLOAT_EQ(onStart.applied.front(), 0.5f);
}

}  // namespace
