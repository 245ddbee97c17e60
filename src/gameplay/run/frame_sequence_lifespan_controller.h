// A call-out that goes by itself: each time it is shown it stamps "_StartTime" on its image's
// material (effects that animate from it restart) and hides itself after `displayTime` seconds.
#pragma once

#include "engine/component.h"
#include "engine/routine.h"

namespace Kinetra::Gameplay {

class FrameSequenceLifespanController : public Engine::Component {
public:
    float displayTime = 1.6f;

    void OnEnable() override;

    template <typename Builder>
    static void Reflect(Builder& type) {
        type.Field("displayTime", &FrameSequenceLifespanController::displayTime);
    }

private:
    Engine::Routine HideLater();
    Engine::RoutineHandle hide_;
};

}  // namespace Kinetra::Gameplay
