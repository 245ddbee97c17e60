// Base of tweens: drives a value from 0 to 1 over `duration` seconds of scaled time along `curve`,
// with delays before and after, loops, and backward play for a negative `timeScale`. Subclasses show
// the value by overriding SetPercent (and calling the base, which keeps it in `percent`).
//
// Each frame of a run applies the curve at the current time, then advances the time by the frame's
// delta × timeScale; once the time reaches the end, the run loops or completes. Completing (or a
// Stop) applies the curve's end value, waits the post delay and calls PostTween.
//
// Scene fields: those of BaseMonoPerform, "duration", "timeScale", "preTweenDelay", "postTweenDelay",
// "loop", "loopCount" (0 or less: endless), "curve" (sources: a fixed value or a provider),
// "playOnStart", "executeInEditMode". Scene methods: "PlayForward", "PlayBackward", "Stop".
#pragma once

#include <functional>

#include "toolkit/memory/source_reference.h"
#include "toolkit/sequencing/animation_curve.h"
#include "toolkit/sequencing/base_mono_perform.h"

namespace Orvo::CommonToolkit::Sequencing {

class BaseTweenRoutine : public BaseMonoRoutine {
public:
    template <typename T> using Source = MemoryManagement::SourceReference<T>;

    bool executeInEditMode = false;
    Source<float> duration{1.0f};
    Source<float> timeScale{1.0f};
    Source<float> preTweenDelay{0.0f};
    Source<float> postTweenDelay{0.0f};
    Source<bool> loop{false};
    Source<int> loopCount{1};
    // The last applied value.
    float percent = 0.0f;
    bool playOnStart = false;
    Source<AnimationCurve> curve{AnimationCurves::DefaultLinear()};
    // A stop was requested; the run completes at its next frame.
    bool shouldStop = false;

    // `duration`, or the smallest positive float when it is 0 or less.
    virtual float SafeDuration() const;
    virtual float TimeStep() const;
    virtual bool ReverseTime() const;
    virtual float StartTime() const;
    virtual float CompleteTime() const;
    virtual float Percent() const { return percent; }
    virtual void SetPercent(float value) { percent = value; }
    virtual void Stop();
    void OnStart() override;
    // Plays with a positive time scale; `onComplete` (may be empty) runs once when this run finishes.
    void PlayForward(std::function<void()> onComplete = {});
    void PlayBackward(std::function<void()> onComplete = {});
    // Scene-callable forms without a completion.
    void PlayForwardFromScene() { PlayForward(); }
    void PlayBackwardFromScene() { PlayBackward(); }
    virtual void Play(std::function<void()> onComplete);
    virtual void OnValidate();

    template <typename Builder> static void Reflect(Builder& type) {
        BaseMonoPerform::Reflect(type);
        type.Field("executeInEditMode", &BaseTweenRoutine::executeInEditMode)
            .Field("duration", &BaseTweenRoutine::duration)
            .Field("timeScale", &BaseTweenRoutine::timeScale)
            .Field("preTweenDelay", &BaseTweenRoutine::preTweenDelay)
            .Field("postTweenDelay", &BaseTweenRoutine::postTweenDelay)
            .Field("loop", &BaseTweenRoutine::loop)
            .Field("loopCount", &BaseTweenRoutine::loopCount)
            .Field("percent", &BaseTweenRoutine::percent)
            .Field("playOnStart", &BaseTweenRoutine::playOnStart)
            .Field("curve", &BaseTweenRoutine::curve)
            .Method("PlayForward", &BaseTweenRoutine::PlayForwardFromScene)
            .Method("PlayBackward", &BaseTweenRoutine::PlayBackwardFromScene)
            .Method("Stop", &BaseTweenRoutine::Stop);
    }

protected:
    virtual void PreTween() {}
    virtual void PostTween() {}
    virtual bool IsDone(float time, float length) const;
    virtual float WrapTime(float time, float length) const;
    virtual float NormalizeTime(float time, float length) const;
    virtual float Evaluate(float normalizedTime) const;
    virtual void JumpToComplete();

    Engine::Routine PerformRoutineImpl(bool immediate) override;
};

}  // namespace Orvo::CommonToolkit::Sequencing
