#include "ui/widgets/sprite_player.h"

#include <algorithm>
#include <cmath>

#include "engine/log.h"
#include "engine/node.h"
#include "engine/world.h"

namespace Kinetra::UI::Utilities {

Engine::Image* SpritePlayer::Target() { return image ? image.Get() : GetNode().GetComponent<Engine::Image>(); }

void SpritePlayer::OnEnable() {
    // Routines start only once the component is enabled, so creation's work waits for the first enable.
    if (awoken_) return;
    awoken_ = true;
    if (setFrameOnAwake) SetFrame(frameToSetOnAwake);
    if (playOnAwake) Play();
}

float SpritePlayer::NormalizedTime() const {
    if (!(loopDuration > 0)) return 0;
    const float passes = internalTime_ / loopDuration;
    return std::clamp(passes - std::floor(passes), 0.0f, 1.0f);
}

void SpritePlayer::SetFrame(int index) {
    Engine::Image* target = Target();
    if (sprites.empty()) {
        currentFrameIndex_ = 0;
        if (target) ShowNothing();
        return;
    }
    currentFrameIndex_ = std::clamp(index, 0, FrameCount() - 1);
    if (!target) return;
    target->sprite = sprites[static_cast<std::size_t>(currentFrameIndex_)];
    target->SetEnabled(true);
}

void SpritePlayer::ShowNothing() {
    Engine::Image* target = Target();
    if (!target) return;
    // An Image without a sprite draws its colour; hiding it is what "no picture" means.
    target->sprite.clear();
    target->SetEnabled(false);
}

void SpritePlayer::SetTime(float time) {
    internalTime_ = time;
    if (!(loopDuration > 0) && !warnedDuration_) {
        warnedDuration_ = true;
        Engine::Log::Warning("SpritePlayer on ", GetNode().Path(), ": loopDuration ", loopDuration,
                             " is not positive; showing the start of the pass");
    }
    // The end of a last pass shows its end, not the wrapped-around start.
    const float t = !loop && loopDuration > 0 && time >= loopDuration ? 1.0f : NormalizedTime();
    // Halves go to the even frame (the default rounding mode).
    SetFrame(static_cast<int>(std::nearbyint(timeToFrame.Evaluate(t))));
    if (Engine::Image* target = Target()) target->color.a = alphaOverTime.Evaluate(t);
}

void SpritePlayer::Play() {
    Stop(false);
    if (sprites.empty()) {
        if (!warnedEmpty_) {
            warnedEmpty_ = true;
            Engine::Log::Warning("SpritePlayer on ", GetNode().Path(), ": no sprites to play");
        }
        return;
    }
    started_ = true;
    isPlaying_ = true;
    routine_ = StartRoutine(Playing());
}

void SpritePlayer::Stop(bool clearImage) {
    if (!started_) return;
    if (routine_.IsRunning()) StopRoutine(routine_);
    started_ = false;
    isPlaying_ = false;
    internalTime_ = 0;
    timeCounter_ = 0;
    if (clearImage) ShowNothing();
    else SetFrame(0);
    currentFrameIndex_ = 0;
}

bool SpritePlayer::PassDone() const {
    // A last pass ends as its last frame shows; a looping one only once that frame has had its time,
    // or the loop would never show it.
    if (!loop) return currentFrameIndex_ >= FrameCount() - 1;
    return framerate > 0 && timeCounter_ >= static_cast<float>(FrameCount()) / framerate;
}

Engine::Routine SpritePlayer::Playing() {
    do {
        timeCounter_ = 0;
        if (useCurves) SetTime(0);
        else SetFrame(0);
        // Each pass waits at least one frame, whatever the frames and durations say.
        do {
            co_await Engine::Wait::NextFrame();
            timeCounter_ += GetWorld().Time().deltaTime;
            if (useCurves) {
                SetTime(timeCounter_);
            } else {
                const float frame = std::floor(timeCounter_ * std::max(framerate, 0.0f));
                SetFrame(frame >= static_cast<float>(FrameCount()) ? FrameCount() - 1 : static_cast<int>(frame));
            }
        } while (useCurves ? timeCounter_ < loopDuration : !PassDone());
    } while (loop);
}

}  // namespace Kinetra::UI::Utilities
