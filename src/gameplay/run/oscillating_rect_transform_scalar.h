// A rectangle that breathes: while isOscillating, its width and height follow
// sin(engine time x speed), mapped from -1..1 onto scaleRange (a halo behind the countdown).
//
// Scene fields: see Reflect. Main thread only.
#pragma once

#include <glm/vec2.hpp>

#include "engine/component.h"

namespace Kinetra::Gameplay {

class OscillatingRectTransformScalar : public Engine::Component {
public:
    glm::vec2 scaleRange{225.0f, 400.0f};
    float speed = 3.0f;
    bool isOscillating = true;

    // The side length at engine time `time`.
    float SizeAt(double time) const;

    void OnUpdate() override;

    template <typename Builder>
    static void Reflect(Builder& type) {
        type.Field("scaleRange", &OscillatingRectTransformScalar::scaleRange)
            .Field("speed", &OscillatingRectTransformScalar::speed)
            .Field("isOscillating", &OscillatingRectTransformScalar::isOscillating);
    }
};

}  // namespace Kinetra::Gameplay
