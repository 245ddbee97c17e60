#include "gameplay/run/static_game_mode_callout_animation_controller.h"

#include "engine/node.h"
#include "engine/world.h"
#include "toolkit/sequencing/easing.h"

namespace Kinetra::Gameplay {
namespace {

using Orvo::CommonToolkit::Sequencing::Easing::OutElastic;

// Progress through a phase of `length` seconds; a phase of no length is over at once.
float Progress(float elapsed, float length) { return length > 0.0f ? elapsed / length : 1.0f; }

}  // namespace

glm::vec3 StaticGameModeCalloutAnimationController::ScaleAt(float elapsed) const {
    if (elapsed < scaleInTime) return startingScale * OutElastic(Progress(elapsed, scaleInTime));
    elapsed -= scaleInTime;
    if (elapsed < waitTime) return startingScale;
    elapsed -= waitTime;
    // Out-elastic from the full size to nothing: overshoots below 0 are shown as nothing.
    const float shrink = OutElastic(Progress(elapsed, scaleOutTime));
    const float factor = 1.0f - shrink;
    return factor > 0.0f ? startingScale * factor : glm::vec3(0.0f);
}

void StaticGameModeCalloutAnimationController::OnEnable() {
    GetNode().SetLocalScale(glm::vec3(0.0f));
    if (animation_.IsRunning()) StopRoutine(animation_);
    animation_ = StartRoutine(Animate());
}

Engine::Routine StaticGameModeCalloutAnimationController::Animate() {
    const float duration = Duration();
    for (float elapsed = 0; elapsed < duration; elapsed += GetWorld().Time().deltaTime) {
        GetNode().SetLocalScale(ScaleAt(elapsed));
        co_await Engine::Wait::NextFrame();
    }
    GetNode().SetLocalScale(glm::vec3(0.0f));
    GetNode().SetActive(false);
}

}  // namespace Kinetra::Gameplay
