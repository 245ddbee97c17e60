// Progress animations: components that show a progress from 0 to 1 on their node. Whoever has a
// progress (a hold button's OnHoldProgress, the results' minigame count) calls SetProgress; the
// kinds below move or scale the node between two ends, the minigame lights light a share of a row.
//
// Scene fields: see each Reflect. Main thread only.
#pragma once

#include <glm/vec3.hpp>

#include "engine/component.h"

namespace Kinetra::Gameplay {

class BaseUIProgressAnimation : public Engine::Component {
public:
    // 0 shows the start, 1 the end; values outside are clamped by the kinds that move or scale.
    virtual void SetProgress(float progress) = 0;

    // min + (max - min) * clamp(progress, 0, 1); a NaN progress gives min.
    static glm::vec3 Interpolate(glm::vec3 min, glm::vec3 max, float progress);
};

// The node's local position between minOffset (progress 0) and maxOffset (progress 1).
class UILocalPositionProgressAnimation : public BaseUIProgressAnimation {
public:
    glm::vec3 minOffset{0.0f};
    glm::vec3 maxOffset{0.0f};

    void SetProgress(float progress) override;

    template <typename Builder>
    static void Reflect(Builder& type) {
        type.Field("minOffset", &UILocalPositionProgressAnimation::minOffset)
            .Field("maxOffset", &UILocalPositionProgressAnimation::maxOffset)
            .Method("SetProgress", &UILocalPositionProgressAnimation::SetProgress);
    }
};

// The node's local scale between minScale (progress 0) and maxScale (progress 1).
class UILocalScaleProgressAnimation : public BaseUIProgressAnimation {
public:
    glm::vec3 minScale{1.0f};
    glm::vec3 maxScale{1.0f};

    void SetProgress(float progress) override;

    template <typename Builder>
    static void Reflect(Builder& type) {
        type.Field("minScale", &UILocalScaleProgressAnimation::minScale)
            .Field("maxScale", &UILocalScaleProgressAnimation::maxScale)
            .Method("SetProgress", &UILocalScaleProgressAnimation::SetProgress);
    }
};

}  // namespace Kinetra::Gameplay
