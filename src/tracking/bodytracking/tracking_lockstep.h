// Keeps tracking in step with a stepped (headless) run: after each frame it waits for the pose
// prediction in flight, so every camera frame the stepper hands over is predicted and a run of N
// frames sees the same tracking however fast the machine is. With real-time pacing it does nothing:
// the game never waits for the model.
//
// Scene fields: "provider" (the pose provider), "maxWaitSeconds" (per frame; a stuck prediction
// cannot hang the run).
#pragma once

#include "engine/component.h"
#include "engine/object.h"
#include "tracking/bodytracking/pose_model_skeletal_point_provider.h"

namespace Kinetra::Core::BodyTracking {

class TrackingLockstep : public Engine::Component {
public:
    Engine::Live<PoseModelSkeletalPointProvider> provider;
    float maxWaitSeconds = 1.0f;

    void OnLateUpdate() override;
    // Frames after which a prediction was waited for (for tests and logs).
    int WaitedFrames() const { return waitedFrames_; }

    template <typename Builder> static void Reflect(Builder& type) {
        type.Field("provider", &TrackingLockstep::provider).Field("maxWaitSeconds", &TrackingLockstep::maxWaitSeconds);
    }

private:
    int waitedFrames_ = 0;
};

}  // namespace Kinetra::Core::BodyTracking
