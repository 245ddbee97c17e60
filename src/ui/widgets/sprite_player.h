// Plays a list of pictures on an Image, frame by frame: at `framerate` frames per second, or (with
// useCurves) over `loopDuration` seconds with `timeToFrame` mapping the pass's fraction to a frame
// and `alphaOverTime` giving the image's alpha. A non-looping run ends on its last frame and still
// counts as playing until Stop or a disable. (The engine's FrameSequencePlayer plays sprite sheets.)
//
// Rules it keeps beyond the obvious:
// - Stop acts whenever a run was started and not stopped, also after a non-looping run ended.
// - Every pass waits at least one frame, so a single picture or a zero-length loop cannot hang a
//   frame; a loopDuration of 0 or less shows the start of the pass (t = 0), with one warning.
// - The last pass of a non-looping curve run ends on t = 1 (the pass's fraction would wrap to 0).
// - A looping frame-rate pass restarts once its last frame has had its time, so that frame shows.
//
// Scene fields: see Reflect. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/render/image.h"
#include "toolkit/sequencing/animation_curve.h"

namespace Kinetra::UI::Utilities {

class SpritePlayer : public Engine::Component {
public:
    using Curve = Orvo::CommonToolkit::Sequencing::AnimationCurve;

    // The frames, as asset paths of pictures ("textures/prompts/wave_01.png").
    std::vector<std::string> sprites;
    // Where they show; the Image on this node when unset.
    Engine::Live<Engine::Image> image;
    bool useCurves = false;
    bool loop = true;
    bool playOnAwake = true;
    bool setFrameOnAwake = true;
    int frameToSetOnAwake = 0;
    float framerate = 30;
    float loopDuration = 1;
    Curve timeToFrame = Orvo::CommonToolkit::Sequencing::AnimationCurves::DefaultLinear();
    Curve alphaOverTime = Orvo::CommonToolkit::Sequencing::AnimationCurves::Constant(0, 1, 1);

    bool IsPlaying() const { return isPlaying_; }
    // A non-looping run that has reached its end (and was not stopped since).
    bool HasEnded() const { return started_ && !routine_.IsRunning(); }
    int FrameCount() const { return static_cast<int>(sprites.size()); }
    int CurrentFrameIndex() const { return currentFrameIndex_; }
    float TimeCounter() const { return timeCounter_; }
    float InternalTime() const { return internalTime_; }
    // The fraction of the pass at internalTime (0 for a loopDuration of 0 or less).
    float NormalizedTime() const;

    void Play();
    void Stop(bool clearImage);
    void StopAndClear() { Stop(true); }
    // Shows a frame (clamped to the frames).
    void SetFrame(int index);
    // Curve mode: shows the frame and alpha for a time into the pass.
    void SetTime(float time);

    void OnEnable() override;
    void OnDisable() override { isPlaying_ = false; }

    template <typename Builder>
    static void Reflect(Builder& type) {
        type.Field("sprites", &SpritePlayer::sprites)
            .Field("image", &SpritePlayer::image)
            .Field("useCurves", &SpritePlayer::useCurves)
            .Field("loop", &SpritePlayer::loop)
            .Field("playOnAwake", &SpritePlayer::playOnAwake)
            .Field("setFrameOnAwake", &SpritePlayer::setFrameOnAwake)
            .Field("frameToSetOnAwake", &SpritePlayer::frameToSetOnAwake)
            .Field("framerate", &SpritePlayer::framerate)
            .Field("loopDuration", &SpritePlayer::loopDuration)
            .Field("timeToFrame", &SpritePlayer::timeToFrame)
            .Field("alphaOverTime", &SpritePlayer::alphaOverTime)
            .Method("Play", &SpritePlayer::Play)
            .Method("StopAndClear", &SpritePlayer::StopAndClear)
            .Method("SetFrame", &SpritePlayer::SetFrame);
    }

private:
    Engine::Image* Target();
    void ShowNothing();
    Engine::Routine Playing();
    bool PassDone() const;

    int currentFrameIndex_ = 0;
    float timeCounter_ = 0;
    float internalTime_ = 0;
    bool isPlaying_ = false;
    // A run was started and not stopped (it may have ended on its last frame).
    bool started_ = false;
    bool warnedDuration_ = false;
    bool warnedEmpty_ = false;
    bool awoken_ = false;
    Engine::RoutineHandle routine_;
};

}  // namespace Kinetra::UI::Utilities
