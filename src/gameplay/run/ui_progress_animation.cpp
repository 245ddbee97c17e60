/*
 * Both overrides write the blend of their two ends straight to the node, replacing its local
 * position or scale: ends 1 and 1.2 at progress 0.5 give 1.1.
 */
#include "gameplay/run/ui_progress_animation.h"

#include "engine/node.h"

namespace Kinetra::Gameplay {

glm::vec3 InterpolateProgress(glm::vec3 min, glm::vec3 max, float progress) { return min + (max - min) * progress; }

void UILocalPositionProgressAnimation::ApplyProgress(float progress) {
    GetNode().SetLocalPosition(InterpolateProgress(minOffset, maxOffset, progress));
}

void UILocalScaleProgressAnimation::ApplyProgress(float progress) {
    GetNode().SetLocalScale(InterpolateProgress(minScale, maxScale, progress));
}

}  // namespace Kinetra::Gameplay
