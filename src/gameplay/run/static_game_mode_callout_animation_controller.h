// A call-out drawn without a frame sequence (the languages other than English): each time it is
// shown it springs from nothing to startingScale, holds, springs back to nothing and hides itself.
//
// Scene fields: see Reflect. Main thread only.
#pragma once

#include <glm/vec3.hpp>

#include "engine/component.h"
#include "engine/routine.h"

namespace Kinetra::Gameplay {

class StaticGameModeCalloutAnimationController : public Engine::Component {
public:
    static constexpr glm::vec3 startingScale{2.5f, 2.5f, 2.5f};

    float scaleInTime = 1.0f;
    float waitTime = 0.5f;
    float scaleOutTime = 0.75f;

    // The scale `elapsed` seconds after the call-out was shown: out-elastic in, hold, out-elastic
    // out to 0 (the spring's swing past 0 shows as 0, never mirrored).
    glm::vec3 ScaleAt(float elapsed) const;
    float Duration() const { return scaleInTime + waitTime + scaleOutTime; }

    void OnEnable() override;

    template <typename Builder>
    static void Reflect(Builder& type) {
        type.Field("scaleInTime", &StaticGameModeCalloutAnimationController::scaleInTime)
            .Field("waitTime", &StaticGameModeCalloutAnimationController::waitTime)
            .Field("scaleOutTime", &StaticGameModeCalloutAnimationController::scaleOutTime);
    }

private:
    Engine::Routine Animate();
    Engine::RoutineHandle animation_;
};

}  // namespace Kinetra::Gameplay
