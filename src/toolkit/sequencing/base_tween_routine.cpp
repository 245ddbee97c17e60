/*
 * Runs a timed curve as a coroutine that survives waits between frames. PlayForward and
 * PlayBackward set the sign of timeScale, then Play registers a one-time completion listener
 * before starting the routine. The sign selects the starting time, end test and final curve
 * position, while virtual helpers let subclasses replace each step. Stop only raises a flag, which
 * the running loop reads on its next pass.
 */
#include "toolkit/sequencing/base_tween_routine.h"

#include <cmath>
#include <limits>
#include <memory>

#include "engine/world.h"
#include "toolkit/sequencing/routine_runner.h"

namespace Orvo::CommonToolkit::Sequencing {

float BaseTweenRoutine::SafeDuration() const {
    const float length = duration.Get();
    // A positive length keeps NormalizeTime from dividing by zero: a zero duration starts forward
    // at 0 / length = 0, and backward at length / length = 1.
    return length <= 0.0f ? std::numeric_limits<float>::denorm_min() : length;
}

float BaseTweenRoutine::TimeStep() const { return GetWorld().Time().deltaTime * timeScale.Get(); }

bool BaseTweenRoutine::ReverseTime() const { return timeScale.Get() < 0.0f; }

float BaseTweenRoutine::StartTime() const { return ReverseTime() ? SafeDuration() : 0.0f; }

// This is a curve position from 0 to 1, whereas StartTime is in seconds.
float BaseTweenRoutine::CompleteTime() const { return ReverseTime() ? 0.0f : 1.0f; }

bool BaseTweenRoutine::IsDone(float time, float length) const { return ReverseTime() ? time <= 0.0f : time >= length; }

float BaseTweenRoutine::WrapTime(float time, float length) const {
    if (time < 0.0f) return time + length;
    if (time > length) return std::fmod(time, length);
    return time;
}

float BaseTweenRoutine::NormalizeTime(float time, float length) const { return time / length; }

float BaseTweenRoutine::Evaluate(float normalizedTime) const {
    // The fixed curve is read in place: a frame of a tween copies no keys.
    if (const auto* provider = curve.Provider()) return provider->Get().Evaluate(normalizedTime);
    return curve.Value().Evaluate(normalizedTime);
}

void BaseTweenRoutine::JumpToComplete() { SetPercent(Evaluate(CompleteTime())); }

void BaseTweenRoutine::Stop() { shouldStop = true; }

void BaseTweenRoutine::OnStart() {
    if (playOnStart) RoutineRunner::StartRoutine(PerformRoutine(false));
}

void BaseTweenRoutine::PlayForward(std::function<void()> onComplete) {
    timeScale.SetAbsoluteValue(std::fabs(timeScale.Get()));
    Play(std::move(onComplete));
}

void BaseTweenRoutine::PlayBackward(std::function<void()> onComplete) {
    timeScale.SetAbsoluteValue(-std::fabs(timeScale.Get()));
    Play(std::move(onComplete));
}

void BaseTweenRoutine::Play(std::function<void()> onComplete) {
    // The listener needs its own token to remove itself, but AddListener returns that token only
    // after the lambda is built. The shared integer lets it be filled in afterwards.
    auto token = std::make_shared<Engine::EventToken>(0);
    *token = onActionFinished.AddListener([this, token, onComplete = std::move(onComplete)](bool) {
        onActionFinished.RemoveListener(*token);
        if (onComplete) onComplete();
    });
    RoutineRunner::StartRoutine(PerformRoutine(false));
}

void BaseTweenRoutine::OnValidate() {
    if (executeInEditMode) SetPercent(percent);
}

Engine::Routine BaseTweenRoutine::PerformRoutineImpl(bool immediate) {
    // The routine runs on the shared runner and may outlive this component.
    const Engine::Live<BaseTweenRoutine> self(this);
    // Clearing the flag here discards a stop requested before the run began.
    shouldStop = false;
    PreTween();
    if (immediate) {
        JumpToComplete();
        co_return;
    }
    // Delays, length and loop count are read once per run; timeScale and loop are read again as it
    // advances.
    const float preDelay = preTweenDelay.Get();
    float time = StartTime();
    const float length = SafeDuration();
    int loopsLeft = loopCount.Get();
    const float postDelay = postTweenDelay.Get();
    if (preDelay > 0.0f) {
        co_await Engine::Wait::Seconds(preDelay);
        if (!self) co_return;
    }
    bool canContinue = true;
    while (true) {
        if (shouldStop || !canContinue) {
            JumpToComplete();
            if (postDelay > 0.0f) {
                co_await Engine::Wait::Seconds(postDelay);
                if (!self) co_return;
            }
            PostTween();
            co_return;
        }
        SetPercent(Evaluate(NormalizeTime(time, length)));
        time += TimeStep();
        co_await Engine::Wait::NextFrame();
        if (!self) co_return;
        if (IsDone(time, length)) {
            if (loop.Get() && loopsLeft != 1) {
                // A count of 3 goes 3, 2, 1 and then completes, giving three passes. A count of 0
                // or less never reaches 1.
                if (loopsLeft > 1) --loopsLeft;
                time = WrapTime(time, length);
            } else {
                canContinue = false;
            }
        }
    }
}

}  // namespace Orvo::CommonToolkit::Sequencing
