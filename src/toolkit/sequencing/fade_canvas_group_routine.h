// A tween that fades a list of canvas groups: every target's node is switched on before the tween,
// and each applied value becomes every target's alpha.
//
// Scene fields: those of BaseTweenRoutine, "targets" (references to alpha targets).
#pragma once

#include <vector>

#include "toolkit/sequencing/alpha_target.h"
#include "toolkit/sequencing/base_tween_routine.h"

namespace Orvo::CommonToolkit::Sequencing {

class FadeCanvasGroupRoutine : public BaseTweenRoutine {
public:
    std::vector<Engine::Live<AlphaTarget>> targets;

    void SetPercent(float value) override;

    template <typename Builder> static void Reflect(Builder& type) {
        BaseTweenRoutine::Reflect(type);
        type.Field("targets", &FadeCanvasGroupRoutine::targets);
    }

protected:
    void PreTween() override;
};

}  // namespace Orvo::CommonToolkit::Sequencing
