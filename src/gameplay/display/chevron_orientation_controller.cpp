/*
 * Turns a chevron's arrow about the view axis so that its right side follows a given direction,
 * and reads that angle back.
 */
#include "gameplay/display/chevron_orientation_controller.h"

#include <cmath>

#include "engine/node.h"

namespace Kinetra::Gameplay::Display {

glm::quat RightAxisAlong(glm::vec2 direction) {
    const float angle = std::atan2(direction.y, direction.x);
    return glm::angleAxis(angle, glm::vec3(0.0f, 0.0f, 1.0f));
}

void ChevronOrientationController::PointAlong(glm::vec2 direction) {
    // atan2(0, 0) is 0, so without this check a zero step would turn the arrow to the right.
    if (!arrow || (direction.x == 0 && direction.y == 0)) return;
    arrow->SetRotation(RightAxisAlong(direction));
}

float ChevronOrientationController::ArrowDegrees() const {
    if (!arrow) return 0;
    const glm::quat rotation = arrow->Rotation();
    const glm::vec3 right = rotation * glm::vec3(1.0f, 0.0f, 0.0f);
    return std::atan2(right.y, right.x) * 180.0f / 3.14159265358979f;
}

}  // namespace Kinetra::Gameplay::Display
