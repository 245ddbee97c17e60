/*
 * PreTween activates the target nodes before values arrive, and SetPercent hands each value to the
 * base class first, then unchanged to the live targets.
 */
#include "toolkit/sequencing/fade_canvas_group_routine.h"

#include "engine/node.h"

namespace Orvo::CommonToolkit::Sequencing {

void FadeCanvasGroupRoutine::SetPercent(float value) {
    BaseTweenRoutine::SetPercent(value);
    for (const Engine::Live<AlphaTarget>& target : targets)
        if (target) target->SetAlpha(value);
}

void FadeCanvasGroupRoutine::PreTween() {
    for (const Engine::Live<AlphaTarget>& target : targets)
        if (target) target->GetNode().SetActive(true);
}

}  // namespace Orvo::CommonToolkit::Sequencing
