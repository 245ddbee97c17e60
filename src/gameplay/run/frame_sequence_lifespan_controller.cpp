/*
 * Stamps the image's start time and starts a hide timer each time the component is enabled.
 */
#include "gameplay/run/frame_sequence_lifespan_controller.h"

#include "engine/node.h"
#include "engine/render/image.h"
#include "engine/world.h"

#include <nlohmann/json.hpp>

namespace Kinetra::Gameplay {

void FrameSequenceLifespanController::OnEnable() {
    if (auto* image = GetNode().GetComponentInChildren<Engine::Image>(); image && image->materialProperties.is_object())
        image->materialProperties["floats"]["_StartTime"] = GetWorld().Time().time;
    // A timer left from an earlier showing would otherwise hide the node before the new
    // displayTime is over.
    if (hide_.IsRunning()) StopRoutine(hide_);
    hide_ = StartRoutine(HideLater());
}

Engine::Routine FrameSequenceLifespanController::HideLater() {
    co_await Engine::Wait::Seconds(displayTime);
    GetNode().SetActive(false);
}

}  // namespace Kinetra::Gameplay
