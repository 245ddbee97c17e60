/*
 * Reads and writes the opacity of an explicitly assigned canvas group or, failing that, the node's
 * own. With neither, reads give 1 and writes do nothing; written values are clamped to 0..1.
 */
#include "toolkit/rendering/canvas_group_alpha.h"

#include <algorithm>

#include "engine/node.h"

namespace Orvo::CommonToolkit::Rendering {

Engine::CanvasGroup* CanvasGroupAlpha::Target() const {
    if (group) return group.Get();
    return GetNode().GetComponent<Engine::CanvasGroup>();
}

float CanvasGroupAlpha::Alpha() const {
    const auto* target = Target();
    return target ? target->alpha : 1.0f;
}

void CanvasGroupAlpha::SetAlpha(float alpha) {
    if (auto* target = Target()) target->alpha = std::clamp(alpha, 0.0f, 1.0f);
}

}  // namespace Orvo::CommonToolkit::Rendering
