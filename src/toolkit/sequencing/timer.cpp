/*
 * A single handle tracks the countdown, and each restart cancels the previous one first, so two
 * never run side by side.
 */
#include "toolkit/sequencing/timer.h"

#include "engine/log.h"
#include "engine/node.h"

namespace Kinetra::Utility {

void Timer::ResetTimer() {
    // Comes before the activity check, so a refused restart still cancels the old countdown.
    StopTimer();
    if (!IsActiveAndEnabled()) {
        Engine::Log::Warning("Timer on '", GetNode().Path(), "' is not active; the countdown was not started");
        return;
    }
    countdown_ = StartRoutine(Countdown());
}

void Timer::StopTimer() {
    if (countdown_.IsRunning()) StopRoutine(countdown_);
    countdown_ = Engine::RoutineHandle();
}

Engine::Routine Timer::Countdown() {
    co_await Engine::Wait::Seconds(waitTime);
    onTimeout.Invoke();
}

}  // namespace Kinetra::Utility
