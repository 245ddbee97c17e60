// The countdown timer.
#include <gtest/gtest.h>

#include "engine/world.h"
#include "toolkit/sequencing/timer.h"

namespace {

class TimerTest : public testing::Test {
protected:
    void SetUp() override {
        timer.waitTime = 1.0f;
        timer.onTimeout.AddListener([this] { ++timeouts; });
    }
    // A step of 0.25 s is exact in binary, so four of them add up to exactly the wait of 1 s, with
    // no rounding to shift the timeout by a frame.
    void Steps(int count) {
        for (int index = 0; index < count; ++index) world.Step(0.25);
    }
    Engine::World world;
    // Must stay below world, because members are initialized in declaration order and this one is
    // created from it.
    Kinetra::Utility::Timer& timer = world.CreateNode("Timer").AddComponent<Kinetra::Utility::Timer>();
    int timeouts = 0;
};

TEST_F(TimerTest, TimesOutOnceAfterItsWaitInScaledTime) {
    timer.ResetTimer();
    Steps(3);
    EXPECT_EQ(timeouts, 0);
    Steps(1);
    EXPECT_EQ(timeouts, 1);
    Steps(8);
    EXPECT_EQ(timeouts, 1);

    world.SetTimeScale(0.5f);
    timer.ResetTimer();
    // At half speed a step counts for 0.125 s: seven give 0.875 s, and the eighth reaches 1 s.
    Steps(7);
    EXPECT_EQ(timeouts, 1) << "half speed doubles the wait";
    Steps(1);
    EXPECT_EQ(timeouts, 2);
}

TEST_F(TimerTest, ResetRestartsAndStopOrDisableCancels) {
    timer.ResetTimer();
    Steps(3);
    timer.ResetTimer();
    Steps(3);
    EXPECT_EQ(timeouts, 0) << "the countdown started again";
    Steps(1);
    EXPECT_EQ(timeouts, 1);

    timer.ResetTimer();
    timer.StopTimer();
    Steps(8);
    timer.ResetTimer();
    // Disabling drops the countdown for good; enabling the timer again must not resume it.
    timer.SetEnabled(false);
    timer.SetEnabled(true);
    Steps(8);
    EXPECT_EQ(timeouts, 1);
    EXPECT_FALSE(timer.IsRunning());
}

}  // namespace
