// One chevron of a swipe's path: turns its arrow along the path. The swipe lays the chevrons out and
// points each one at the next (the end chevron along the last step).
//
// Scene fields: "arrow" (the arrow's node). Main thread only.
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>

#include "engine/component.h"
#include "engine/object.h"

namespace Kinetra::Gameplay::Display {

class ChevronOrientationController : public Engine::Component {
public:
    Engine::Live<Engine::Node> arrow;

    // The arrow's right axis along `direction` (UI space, y up); a zero direction leaves it.
    void PointAlong(glm::vec2 direction);
    // The arrow's angle about the view axis, degrees (0: pointing right).
    float ArrowDegrees() const;

    template <typename Builder>
    static void Reflect(Builder& type) {
        type.Field("arrow", &ChevronOrientationController::arrow);
    }
};

// The rotation that turns the right axis along `direction`.
glm::quat RightAxisAlong(glm::vec2 direction);

}  // namespace Kinetra::Gameplay::Display
