/*
 * Plays a video by matching decoded images to a clock that Advance moves on. Open only starts a
 * decoder; Advance later picks up its status, reads the file's info once, uploads the image due
 * and detects the end or a failure. The sound voice is started by Play or by the first image, from
 * the clock's position. Close resets the per-file state, which Open relies on.
 */
#include "engine/media/media_player.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_system.h"
#include "engine/audio/music_stream.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/paths.h"
#include "engine/reflection.h"
#include "engine/render/texture.h"
#include "engine/world.h"

namespace Engine::Media {
namespace {

FrameWait processFrameWait = FrameWait::No;

}  // namespace

void MediaPlayer::SetFrameWait(FrameWait wait) { processFrameWait = wait; }

Audio::Mixer* MediaPlayer::Mixer() const {
    if (mixer_) return mixer_;
    return Audio::AudioSystem::HasCurrent() ? &Audio::AudioSystem::Current().GetMixer() : nullptr;
}

void MediaPlayer::Open(const std::filesystem::path& path, Autoplay autoplay) {
    Close();
    const std::filesystem::path resolved = path.is_absolute() ? path : Paths::Asset(path);
    decoder_ = std::make_unique<MediaDecoder>(resolved);
    playing_ = autoplay == Autoplay::Yes;
}

// texture_ survives for the next file; with shownFrames_ at 0, GetTexture returns null meanwhile.
void MediaPlayer::Close() {
    StopSound();
    decoder_.reset();
    sound_.reset();
    infoRead_ = false;
    frameInterval_ = 1.0 / 30.0;
    duration_ = 0;
    clock_ = 0;
    lastFrameSeconds_ = -1;
    shownFrames_ = 0;
    playing_ = false;
    finished_ = false;
    error_.clear();
}

void MediaPlayer::Play() {
    if (!decoder_ || HasError()) return;
    // Seek also clears finished_, so playback restarts from the beginning.
    if (finished_) Seek(0);
    playing_ = true;
    // The sound starts with the picture: at once when an image is up, else with the first one.
    if (shownFrames_ > 0) StartSound();
}

void MediaPlayer::Pause() {
    playing_ = false;
    StopSound();
}

void MediaPlayer::Seek(double seconds) {
    if (!decoder_ || HasError()) return;
    clock_ = std::max(0.0, seconds);
    // duration_ is 0 until Advance has read the info, so an earlier seek is limited only from
    // below. With a known 10 s duration, 12 becomes 10.
    if (duration_ > 0) clock_ = std::min(clock_, duration_);
    finished_ = false;
    decoder_->Seek(clock_);
    // Without a voice the sound is left alone, as StartSound seeks it to the clock.
    if (sound_ && voice_.IsValid()) sound_->Seek(static_cast<Audio::FrameCount>(std::llround(clock_ * Audio::SampleRate)));
}

std::int64_t MediaPlayer::Frame() const {
    if (shownFrames_ == 0) return -1;
    // Rounded because times are inexact: 0.5 s at 1/30 s per image is frame 15.
    return static_cast<std::int64_t>(std::llround(lastFrameSeconds_ / frameInterval_));
}

double MediaPlayer::SoundLatencySeconds() const {
    const Audio::Mixer* mixer = Mixer();
    if (!sound_ || !mixer || !voice_.IsValid()) return 0.0;
    return static_cast<double>(mixer->OutputLatencyFrames()) / Audio::SampleRate;
}

void MediaPlayer::StartSound() {
    Audio::Mixer* mixer = Mixer();
    if (!sound_ || !mixer) return;
    // A voice still playing is kept, so repeated Play calls do not start the sound twice.
    if (voice_.IsValid() && mixer->IsPlaying(voice_)) return;
    sound_->Seek(static_cast<Audio::FrameCount>(std::llround(clock_ * Audio::SampleRate)));
    voice_ = mixer->PlayStream(sound_, {.bus = bus, .volume = volume});
}

void MediaPlayer::StopSound() {
    if (!voice_.IsValid()) return;
    if (Audio::Mixer* mixer = Mixer()) mixer->Stop(voice_);
    voice_ = {};
}

void MediaPlayer::Fail(const std::string& reason) {
    // HasError tests error_ for emptiness, so an empty reason needs a substitute text.
    error_ = reason.empty() ? "the video failed" : reason;
    playing_ = false;
    StopSound();
    Log::Error("Media player: ", error_);
    ErrorOccurred.Raise(error_);
}

// State is settled before the event, so a handler may call Play, which then restarts from 0.
void MediaPlayer::Finish() {
    finished_ = true;
    playing_ = false;
    StopSound();
    Finished.Raise();
}

void MediaPlayer::Advance(double seconds) {
    if (!decoder_ || HasError()) return;
    if (!infoRead_) {
        const DecoderStatus status = processFrameWait == FrameWait::Yes ? decoder_->WaitUntilOpened() : decoder_->Status();
        // Asked again on the next call; the clock stands still until then.
        if (status == DecoderStatus::Opening) return;
        if (status == DecoderStatus::Failed) {
            Fail(decoder_->Failure());
            return;
        }
        const MediaInfo info = decoder_->Info();
        duration_ = info.durationSeconds;
        frameInterval_ = info.frameInterval > 0 ? info.frameInterval : 1.0 / 30.0;
        sound_ = info.sound;
        infoRead_ = true;
    }
    if (playing_ && shownFrames_ > 0) {
        clock_ += std::max(0.0, seconds);
        // The clock runs on past the end for as long as the last sound takes to be heard.
        if (duration_ > 0) clock_ = std::min(clock_, duration_ + SoundLatencySeconds());
    }
    // The sound is heard the output's latency after it is mixed: the picture waits as long, so the two meet.
    const double shownAt = std::max(0.0, clock_ - SoundLatencySeconds());
    if (decoder_->TakeFrameDueAt(shownAt, frame_, processFrameWait)) {
        if (!texture_) {
            texture_ = std::make_shared<Texture>(PixelImage(frame_.width, frame_.height), true);
            texture_->opaque = true;
        }
        texture_->Update(frame_.pixels.data(), frame_.width, frame_.height, frame_.width * 4);
        lastFrameSeconds_ = frame_.seconds;
        // Only Close resets the count, so this happens once per opened file and not again after a
        // seek.
        if (++shownFrames_ == 1) {
            if (playing_) StartSound();
            FirstFrameReady.Raise();
        }
    }
    // A FirstFrameReady handler may have called Close, leaving decoder_ null.
    if (decoder_ && decoder_->Status() == DecoderStatus::Failed) {
        Fail(decoder_->Failure());
        return;
    }
    // The last image has been up for its frame interval (or a seek went past it): the end.
    double end = lastFrameSeconds_ + frameInterval_;
    // A last image at 9.98 s with a 0.04 s interval would end at 10.02, but the clock's limit
    // stops shownAt at a 10 s duration, so the end is capped there too.
    if (duration_ > 0) end = std::min(end, duration_);
    // playing_ is tested before decoder_ is used, since Close clears both.
    if (playing_ && !finished_ && decoder_->Drained() && shownAt + 1e-6 >= end) Finish();
}

void MediaPlayer::OnStart() {
    if (!file.empty() && !decoder_) Open(file, playOnStart ? Autoplay::Yes : Autoplay::No);
}

void MediaPlayer::OnUpdate() { Advance(GetWorld().Time().unscaledDeltaTime); }

void MediaPlayer::OnDisable() { Close(); }

void MediaPlayer::OnTeardown() { Close(); }

void RegisterMediaComponents() { ComponentRegistry::Instance().Register<MediaPlayer>("MediaPlayer"); }

}  // namespace Engine::Media
