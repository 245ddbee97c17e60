// A one-shot countdown: ResetTimer (re)starts it, and after `waitTime` seconds of scaled game time
// `onTimeout` is raised once. Stopping, disabling or destroying the timer cancels it.
//
// Scene fields: "waitTime" (seconds), "onTimeout". Scene methods: "ResetTimer", "StopTimer".
#pragma once

#include "engine/component.h"
#include "engine/routine.h"
#include "engine/wired_event.h"

namespace Kinetra::Utility {

class Timer : public Engine::Component {
public:
    float waitTime = 0.0f;
    Engine::WiredEvent<> onTimeout;

    void ResetTimer();
    void StopTimer();
    bool IsRunning() const { return countdown_.IsRunning(); }

    void OnDisable() override { StopTimer(); }

    template <typename Builder> static void Reflect(Builder& type) {
        type.Field("waitTime", &Timer::waitTime)
            .Field("onTimeout", &Timer::onTimeout)
            .Method("ResetTimer", &Timer::ResetTimer)
            .Method("StopTimer", &Timer::StopTimer);
    }

private:
    Engine::Routine Countdown();
    Engine::RoutineHandle countdown_;
};

}  // namespace Kinetra::Utility
