// The steadied device clock: even steps from a jittery callback pattern, bounded distance from the
// raw position, a rate that follows a device running off its nominal rate, and resets on jumps.
#include "engine/audio/clock_smoother.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace Engine::Audio {
namespace {

constexpr double Rate = 48000.0;
constexpr double Block = 512.0;
constexpr double Tolerance = 768.0;

// A device that takes 512-frame blocks at jittery intervals, averaging `speed` times the nominal
// pace, and the raw audible position the mixer reports between its callbacks.
class JitteryDevice {
public:
    explicit JitteryDevice(double speed) : speed_(speed) {}

    double RawAt(double seconds) {
        while (nextCallback_ <= seconds) {
            lastCallback_ = nextCallback_;
            handed_ += Block;
            std::uniform_real_distribution<double> jitter(-0.3, 0.3);
            nextCallback_ += Block / Rate / speed_ * (1.0 + jitter(random_));
        }
        return handed_ - Block + std::min((seconds - lastCallback_) * Rate, Block);
    }

private:
    double speed_ = 1.0;
    std::mt19937 random_{7};
    double handed_ = Block;
    double lastCallback_ = 0.0;
    double nextCallback_ = Block / Rate;
};

TEST(ClockSmoother, StepsEvenlyAndStaysCloseToAJitteryDevice) {
    for (const double speed : {1.0, 0.97, 1.066}) {
        SCOPED_TRACE(testing::Message() << "device at " << speed << " x nominal");
        JitteryDevice device(speed);
        ClockSmoother smoother(Rate, Tolerance);
        double previous = 0.0;
        double largestRawStepError = 0.0;
        double largestStepError = 0.0;
        double previousRaw = 0.0;
        for (int frame = 0; frame < 60 * 30; ++frame) {
            const double seconds = frame / 60.0;
            const double raw = device.RawAt(seconds);
            const double smoothed = smoother.Update(raw, seconds);
            ASSERT_LE(std::abs(smoothed - raw), Tolerance) << "frame " << frame;
            const double ideal = Rate * speed / 60.0;
            if (frame > 60 * 5) {  // once the rate has settled
                largestStepError = std::max(largestStepError, std::abs((smoothed - previous) - ideal));
                largestRawStepError = std::max(largestRawStepError, std::abs((raw - previousRaw) - ideal));
            }
            previous = smoothed;
            previousRaw = raw;
        }
        EXPECT_GT(largestRawStepError, 100.0) << "the raw clock must be jittery for this test to mean anything";
        EXPECT_LT(largestStepError, largestRawStepError / 2.0);
        EXPECT_LT(largestStepError, 0.002 * Rate) << largestRawStepError << largestRawStepError << largestRawStepError << "within 2 ms of an even step";
    }
}

TEST(ClockSmoother, JumpsAndResetsFollowTheRawPositionAtOnce) {
    ClockSmoother smoother(Rate, Tolerance);
    EXPECT_EQ(smoother.Update(1000.0, 10.0), 1000.0) << "the first reading is taken as it is";
    EXPECT_NEAR(smoother.Update(1800.0, 10.0 + 1.0 / 60.0), 1800.0, 1.0);
    EXPECT_EQ(smoother.Update(96000.0, 10.0 + 2.0 / 60.0), 96000.0) << "a seek is followed at once";
    EXPECT_EQ(smoother.Update(500.0, 10.0 + 3.0 / 60.0), 500.0);
    smoother.Reset();
    EXPECT_EQ(smoother.Update(7777.0, 11.0), 7777.0);
    EXPECT_EQ(smoother.Update(7800.0, 11.0), 7800.0) << "no time passed: nothing to predict";
}

}  // namespace
}  // namespace Engine::Audio
