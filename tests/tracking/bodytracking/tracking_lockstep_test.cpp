/*
 * Checks that TrackingLockstep holds a stepped run until the current prediction is over, but gives
 * up after maxWaitSeconds and does not wait in real time. Each case feeds one unchanging image to
 * an estimator that sleeps for a set time, steps the world until the prediction has begun, and
 * then looks at once whether it is still going on.
 */
#include "tracking/bodytracking/tracking_lockstep.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "engine/camera/camera_source.h"
#include "engine/node.h"
#include "engine/world.h"

namespace Kinetra::Core::BodyTracking {
namespace {

// Finds nobody, slowly; counts the predictions begun and ended.
class SlowEstimator final : public IPoseEstimator {
public:
    // Shared between the test and the estimator, which the provider's factory creates. Atomic
    // because the worker counts while the test thread reads.
    struct Counts {
        std::atomic<int> begun{0};
        std::atomic<int> ended{0};
    };
    SlowEstimator(std::shared_ptr<Counts> counts, std::chrono::milliseconds duration) : counts_(std::move(counts)), duration_(duration) {}
    int InputSize() const override { return 32; }
    Engine::Pose::InputNormalisation Normalisation() const override { return {}; }
    std::vector<Engine::Pose::DetectedPose> Predict(const Engine::Pose::ImageFeature&) override {
        ++counts_->begun;
        std::this_thread::sleep_for(duration_);
        ++counts_->ended;
        return {};
    }

private:
    std::shared_ptr<Counts> counts_;
    std::chrono::milliseconds duration_;
};

// One camera image, always the same.
class StillFrame final : public Orvo::CommonToolkit::MemoryManagement::IProvider<Engine::SharedCameraFrame> {
public:
    StillFrame() {
        auto image = std::make_shared<Engine::CameraFrame>();
        image->width = 64;
        image->height = 48;
        image->pixels.assign(64 * 48 * 4, 255);
        frame_ = image;
    }
    // Keeps no handler and announces nothing, so the image can only be had by calling Get().
    Engine::EventToken AddValueUpdatedHandler(ValueUpdatedHandler) override { return 0; }
    void RemoveValueUpdatedHandler(Engine::EventToken) override {}
    Engine::SharedCameraFrame Get() const override { return frame_; }

private:
    Engine::SharedCameraFrame frame_;
};

struct LockstepCase {
    const char* name;
    Engine::CameraPacing pacing;
    int predictionMilliseconds;
    float maxWaitSeconds;
    // Whether the prediction must be over, and one waited frame counted, when Step returns. A wait
    // that gives up counts as no waited frame.
    bool waits;
};

TEST(TrackingLockstep, SteppedRunsWaitForThePredictionRealTimeRunsNever) {
    // 80 ms fits well within the 2 s limit, so there the pacing alone decides. 400 ms against a
    // limit of 20 ms forces the wait to give up.
    const LockstepCase cases[] = {
        {"stepped", Engine::CameraPacing::Stepped, 80, 2.0f, true},
        {"real time", Engine::CameraPacing::RealTime, 80, 2.0f, false},
        {"stuck prediction gives up", Engine::CameraPacing::Stepped, 400, 0.02f, false},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        Engine::CameraSettings::SetPacing(testCase.pacing);
        auto counts = std::make_shared<SlowEstimator::Counts>();
        Engine::World world;
        Engine::Node& node = world.CreateNode("Tracking");
        auto& provider = node.AddComponent<PoseModelSkeletalPointProvider>();
        const auto duration = std::chrono::milliseconds(testCase.predictionMilliseconds);
        // Captures by value, since the provider calls the factory later and on another thread.
        provider.estimatorFactory = [counts, duration] { return std::make_unique<SlowEstimator>(counts, duration); };
        StillFrame still;
        provider.SetFrameProvider(&still);
        auto& lockstep = node.AddComponent<TrackingLockstep>();
        lockstep.provider = &provider;
        lockstep.maxWaitSeconds = testCase.maxWaitSeconds;

        // Step until the one image has been handed to the model (the model loads on its own thread).
        bool begun = false;
        for (int frame = 0; frame < 500 && !begun; ++frame) {
            world.Step(1.0 / 60.0);
            // When the lockstep waits, the prediction has begun and ended inside Step and
            // IsPredicting() is false again. Only the count then shows that it ran.
            begun = provider.IsPredicting() || counts->begun > 0;
            if (!begun) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_TRUE(begun);
        // Has to follow the step directly: in the cases that do not wait, the check relies on the
        // prediction still sleeping.
        EXPECT_EQ(!provider.IsPredicting(), testCase.waits);
        EXPECT_EQ(lockstep.WaitedFrames(), testCase.waits ? 1 : 0);
        // Let the worker finish before the world (and provider) go.
        while (provider.IsPredicting()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The pacing is a static setting, so it would carry over into later tests of the same process.
    Engine::CameraSettings::SetPacing(Engine::CameraPacing::RealTime);
}

}  // namespace
}  // namespace Kinetra::Core::BodyTracking
