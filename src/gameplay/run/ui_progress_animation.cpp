#include "gameplay/run/ui_progress_animation.h"

#include <algorithm>
#include <cmath>

#include "engine/node.h"

namespace Kinetra::Gameplay {

glm::vec3 BaseUIProgressAnimation::Interpolate(glm::vec3 min, glm::vec3 max, float progress) {
    const float t = std::isnan(progress) ? 0.0f : std::clamp(progress, 0.0f, 1.0f);
    return min + (max - min) * t;
}

void UILocalPositionProgressAnimation::SetProgress(float progress) {
    GetNode().SetLocalPosition(Interpolate(minOffset, maxOffset, progress));
}

void UILocalScaleProgressAnimation::SetProgress(float progress) {
    GetNode().SetLocalScale(Interpolate(minScale, maxScale, progress));
}

}  // namespace Kinetra::Gameplay
