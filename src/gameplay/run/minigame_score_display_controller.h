// The row of lights of the cash-grab section in the results: the share of lights on follows the
// minigame hits.
#pragma once

#include <vector>

#include "engine/object.h"
#include "engine/render/color.h"
#include "engine/render/image.h"
#include "ui/widgets/base_ui_progress_animation.h"

namespace Kinetra::Gameplay {

class MinigameScoreDisplayController : public UI::Utilities::BaseUIProgressAnimation {
public:
    std::vector<Engine::Live<Engine::Image>> images;
    Engine::Color offColor{1, 1, 1, 0.2f};
    Engine::Color onColor{1.0f, 0.8f, 0.2f, 1.0f};

    // SetProgress(p): light i of n is on when i / n < p (a NaN progress lights none).
    static bool IsLightOn(int index, int count, float progress) {
        return count > 0 && static_cast<float>(index) / static_cast<float>(count) < progress;
    }

    void OnStart() override { SetProgress(0); }

    template <typename Builder>
    static void Reflect(Builder& type) {
        type.Field("images", &MinigameScoreDisplayController::images)
            .Field("offColor", &MinigameScoreDisplayController::offColor)
            .Field("onColor", &MinigameScoreDisplayController::onColor)
            .Method("SetProgress", &MinigameScoreDisplayController::SetProgress);
    }

protected:
    void ApplyProgress(float progress) override;
};

}  // namespace Kinetra::Gameplay
