#include "tracking/bodytracking/tracking_lockstep.h"

#include <chrono>
#include <thread>

#include "engine/camera/camera_source.h"
#include "engine/log.h"

namespace Kinetra::Core::BodyTracking {

void TrackingLockstep::OnLateUpdate() {
    if (Engine::CameraSettings::Pacing() != Engine::CameraPacing::Stepped) return;
    const auto* pose = provider.Get();
    if (!pose || !pose->IsPredicting()) return;
    // The routine started this frame's prediction before late update; waiting here lets the next
    // frame publish it and start the next one on the next camera image.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<float>(maxWaitSeconds);
    while (pose->IsPredicting()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            Engine::Log::Warning("TrackingLockstep: prediction still running after ", maxWaitSeconds, " s; not waiting");
            return;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ++waitedFrames_;
}

}  // namespace Kinetra::Core::BodyTracking
