// Progress animations of play and the results: the node's local position or local scale between two
// ends as a progress goes from 0 to 1 (wired to a hold button's OnHoldProgress in the scene: the
// label swells and leans away from the ring as the hold fills).
//
// Scene fields: see each Reflect. Main thread only.
#pragma once

#include <glm/vec3.hpp>

#include "ui/widgets/base_ui_progress_animation.h"

namespace Kinetra::Gameplay {

// min + (max - min) * progress, progress already clamped to 0..1.
glm::vec3 InterpolateProgress(glm::vec3 min, glm::vec3 max, float progress);

// The node's local position from minOffset (progress 0) to maxOffset (progress 1).
class UILocalPositionProgressAnimation : public UI::Utilities::BaseUIProgressAnimation {
public:
    glm::vec3 minOffset{0.0f};
    glm::vec3 maxOffset{0.0f};

    template <typename Builder>
    static void Reflect(Builder& type) {
        type.Field("minOffset", &UILocalPositionProgressAnimation::minOffset)
            .Field("maxOffset", &UILocalPositionProgressAnimation::maxOffset)
            .Method("SetProgress", &UILocalPositionProgressAnimation::SetProgress);
    }

protected:
    void ApplyProgress(float progress) override;
};

// The node's local scale from minScale (progress 0) to maxScale (progress 1).
class UILocalScaleProgressAnimation : public UI::Utilities::BaseUIProgressAnimation {
public:
    glm::vec3 minScale{1.0f};
    glm::vec3 maxScale{1.0f};

    template <typename Builder>
    static void Reflect(Builder& type) {
        type.Field("minScale", &UILocalScaleProgressAnimation::minScale)
            .Field("maxScale", &UILocalScaleProgressAnimation::maxScale)
            .Method("SetProgress", &UILocalScaleProgressAnimation::SetProgress);
    }

protected:
    void ApplyProgress(float progress) override;
};

}  // namespace Kinetra::Gameplay
