#include "tracking/bodytracking/tracking_lockstep.h"

#include <chrono>

#include "engine/camera/camera_source.h"
#include "engine/log.h"

namespace Kinetra::Core::BodyTracking {

void TrackingLockstep::OnLateUpdate() {
    if (Engine::CameraSettings::Pacing() != Engine::CameraPacing::Stepped) return;
    const auto* pose = provider.Get();
    if (!pose || !pose->IsPredicting()) return;
    // The routine started this frame's prediction before late update; once it finished, the late
    // phase publishes it in this frame and the next frame predicts the next camera image.
    const auto patience = std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<float>(maxWaitSeconds));
    if (!pose->WaitForPrediction(patience)) {
        Engine::Log::Warning("TrackingLockstep: prediction still running after ", maxWaitSeconds, " s; not waiting");
        return;
    }
    ++waitedFrames_;
}

}  // namespace Kinetra::Core::BodyTracking
