#include "ui/widgets/base_ui_progress_animation.h"

#include <algorithm>
#include <cmath>

#include "engine/node.h"
#include "engine/render/canvas.h"

namespace Kinetra::UI::Utilities {

void BaseUIProgressAnimation::SetProgress(float progress) {
    // A NaN (0 of 0 somewhere upstream) shows the start rather than NaN positions and scales.
    progress = std::isnan(progress) ? 0.0f : std::clamp(progress, 0.0f, 1.0f);
    progress_ = progress;
    ApplyProgress(progress);
}

void ScaleFadeProgressAnimation::ApplyProgress(float progress) {
    const float scale = farScale + (nearScale - farScale) * progress;
    GetNode().SetLocalScale({scale, scale, 1.0f});
    if (auto* group = GetNode().GetComponent<Engine::CanvasGroup>())
        group->alpha = (farAlpha + (nearAlpha - farAlpha) * progress) * alphaMultiplier;
}

}  // namespace Kinetra::UI::Utilities
