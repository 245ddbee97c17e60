// Song clock and per-frame dispatch of the music event-track player.
#include "engine/audio/music_event_player.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/audio/audio_format.h"
#include "engine/audio/mixer.h"
#include "engine/audio/music_stream.h"
#include "engine/log.h"

namespace Engine::Audio {

MusicEventPlayer::MusicEventPlayer(Mixer& mixer) : mixer_(mixer) {}

MusicEventPlayer::~MusicEventPlayer() {
    // A player that never got a song leaves the mixer's music voice as it is.
    if (music_) mixer_.SetMusic(nullptr);
}

void MusicEventPlayer::Load(std::shared_ptr<const Choreography> choreography) {
    if (!choreography) throw std::invalid_argument("MusicEventPlayer::Load needs a choreography");
    // Open the new song first: a failure leaves the previous one untouched.
    std::shared_ptr<MusicStream> music;
    if (!choreography->AudioFile().empty()) music = std::make_shared<MusicStream>(choreography->AudioFile());
    else Log::Warning("Choreography without audio loaded; its clock stands still");

    // From here on nothing opens a file. The mixer takes its copy of the stream before music_ is
    // moved into, and with no audio it receives null, which also detaches the previous song.
    playing_ = false;
    mixer_.SetMusic(music);
    music_ = std::move(music);
    lengthFrames_ = music_ ? music_->DurationFrames() : 0;
    choreography_ = std::move(choreography);
    dispatcher_.SetChoreography(choreography_.get());
    sampleTime_ = 0;
    // Dispatched ranges exclude their lower bound, so -1 lets the first Update cover sample 0.
    rangeStart_ = -1;
}

void MusicEventPlayer::LoadFile(const std::filesystem::path& choreographyFile) {
    Load(Choreography::LoadFile(choreographyFile));
}

const Choreography* MusicEventPlayer::LoadedChoreography(std::size_t index) const {
    return index == 0 ? choreography_.get() : nullptr;
}

const EventTrack* MusicEventPlayer::FindTrack(std::string_view name) const {
    return choreography_ ? choreography_->FindTrack(name) : nullptr;
}

EventHandlerToken MusicEventPlayer::RegisterHandler(std::string trackName, PlainEventHandler handler) {
    return dispatcher_.AddPlainHandler(std::move(trackName), std::move(handler));
}

EventHandlerToken MusicEventPlayer::RegisterTimedHandler(std::string trackName, TimedEventHandler handler) {
    return dispatcher_.AddTimedHandler(std::move(trackName), std::move(handler));
}

void MusicEventPlayer::UnregisterHandler(EventHandlerToken token) { dispatcher_.RemoveHandler(token); }

int MusicEventPlayer::SampleRate() const {
    return choreography_ ? choreography_->SampleRate() : Choreography::DefaultSampleRate;
}

double MusicEventPlayer::LengthSeconds() const { return static_cast<double>(lengthFrames_) / Audio::SampleRate; }

// Multiplies before dividing to keep precision, then truncates. With a 44100 Hz choreography on a
// 48000 Hz mixer, 480 frames become 441 samples, but a single frame becomes 0, so a round trip
// through ToMixerFrames can lose a sample.
std::int64_t MusicEventPlayer::ToSongSamples(std::int64_t mixerFrames) const {
    return mixerFrames * SampleRate() / Audio::SampleRate;
}

std::int64_t MusicEventPlayer::ToMixerFrames(std::int64_t songSamples) const {
    return songSamples * Audio::SampleRate / SampleRate();
}

void MusicEventPlayer::Seek(std::int64_t sample) {
    sample = std::max<std::int64_t>(sample, 0);
    if (lengthFrames_ > 0) sample = std::min(sample, ToSongSamples(lengthFrames_));
    mixer_.SeekMusic(ToMixerFrames(sample));
    smoother_.Reset();
    sampleTime_ = sample;
    // One below the target, so an event starting there still fires: Seek(1000) followed by an
    // Update at 1200 dispatches (999, 1200] with a delta of 200.
    rangeStart_ = sample - 1;
}

void MusicEventPlayer::Play() {
    if (!music_) {
        Log::Warning("MusicEventPlayer: Play without a loaded song");
        return;
    }
    playing_ = true;
    smoother_.Reset();
    mixer_.SetMusicPlaying(true);
}

// Rewinds through the mixer rather than through Seek, because Seek would lower rangeStart_ by one
// and events at the frozen sample would fire again after Play.
void MusicEventPlayer::Pause() {
    if (!playing_) return;
    playing_ = false;
    mixer_.SetMusicPlaying(false);
    // What sits in the device still plays out; rewinding to the frozen time makes Play resume the
    // sound exactly where the handlers stopped.
    if (music_) mixer_.SeekMusic(ToMixerFrames(sampleTime_));
}

void MusicEventPlayer::Update() {
    if (!playing_ || !music_) return;
    const MusicStatus status = mixer_.Music();
    const std::int64_t audibleFrame = mixer_.AudibleMusicFrame();
    // The stream runs out while its last frames may still sit in the device, so the end also waits
    // for the audible position to catch up.
    const bool finished = status.ended && audibleFrame >= status.renderedFrame;
    std::int64_t frame = audibleFrame;
    if (finished) {
        // The last sample is heard: the final frame reaches it exactly.
        frame = status.renderedFrame;
    } else if (mixer_.OutputClockMode() == ClockMode::Interpolated) {
        const double now = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
        // Never ahead of what the device has been handed.
        frame = std::min<std::int64_t>(std::llround(smoother_.Update(static_cast<double>(audibleFrame), now)),
                                       status.renderedFrame);
    }
    // The time must not step back, and truncation alone could cause that: at the rates above,
    // Seek(1) puts the mixer on frame 1, which converts back to sample 0.
    const std::int64_t current = std::max(sampleTime_, ToSongSamples(frame));
    const std::int64_t delta = current - sampleTime_;
    const float timeSlice = static_cast<float>(delta) / static_cast<float>(SampleRate());
    // Keeps the events alive should a handler load another song.
    const std::shared_ptr<const Choreography> dispatched = choreography_;
    // The new time and range are stored before the handlers run. They therefore read the current
    // SampleTime, and a Seek or Load made inside a handler is not overwritten afterwards.
    const std::int64_t rangeStart = rangeStart_;
    sampleTime_ = current;
    rangeStart_ = std::max(rangeStart_, current);
    dispatcher_.Dispatch(rangeStart, current, delta, timeSlice);
    // If a handler loaded another choreography, `finished` describes the old song and must not
    // stop the new one.
    if (choreography_ == dispatched && finished) playing_ = false;
}

void MusicEventPlayer::WaitUntilBuffered() const {
    if (music_) music_->WaitUntilBuffered();
}

}  // namespace Engine::Audio
