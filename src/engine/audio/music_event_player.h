// The music event-track player: plays a song on the mixer's music voice and, once per frame,
// calls the handlers of its choreography's tracks for the song time that has become audible.
//
// Song time is counted in samples at the choreography's sample rate. It is the audible position
// (what the mixer handed to the device, less the device latency); on a device it is steadied
// (clock_smoother.h) so that it moves evenly from frame to frame while staying within 16 ms of
// that position, and it never runs backwards while playing. On the manual clock it is exact. SampleTime() is the value of the last Update() (or the Seek or Load since), so every
// handler and reader of one frame sees the same time.
//
// Frames and handlers (rules in event_dispatcher.h): Update() covers the samples
// (previous frame's time, current time]. After Load or Seek to s the next frame covers [s, now],
// so events starting exactly at s fire. Seek fires nothing by itself. Pause freezes the time and
// all handlers; Play continues the time and the sound from there. When the song runs out the last frame reaches its end
// and the player stops by itself.
//
// Main thread only. Does not depend on scenes or components: the frame loop (or a component
// wrapping the player) calls Update() once per frame.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/audio/choreography.h"
#include "engine/audio/clock_smoother.h"
#include "engine/audio/audio_format.h"
#include "engine/audio/event_dispatcher.h"

namespace Engine::Audio {

class Mixer;
class MusicStream;

class MusicEventPlayer {
public:
    explicit MusicEventPlayer(Mixer& mixer);
    ~MusicEventPlayer();
    MusicEventPlayer(const MusicEventPlayer&) = delete;
    MusicEventPlayer& operator=(const MusicEventPlayer&) = delete;

    // Replaces the loaded choreography and its song; the song is loaded at sample 0, stopped.
    // Throws AudioError (naming the file) when the song's audio is missing or not audio; the
    // previous choreography then stays loaded. A choreography without audio has a clock that
    // stands still.
    void Load(std::shared_ptr<const Choreography> choreography);
    // Loads a stored choreography (ChoreographyError or AudioError on failure).
    void LoadFile(const std::filesystem::path& choreographyFile);

    // The loaded choreography; only index 0 exists. nullptr before the first Load.
    const Choreography* LoadedChoreography(std::size_t index = 0) const;
    // A track of the loaded choreography by name; nullptr when there is none.
    const EventTrack* FindTrack(std::string_view name) const;

    // Handlers are kept by track name across loads (see event_dispatcher.h).
    EventHandlerToken RegisterHandler(std::string trackName, PlainEventHandler handler);
    EventHandlerToken RegisterTimedHandler(std::string trackName, TimedEventHandler handler);
    void UnregisterHandler(EventHandlerToken token);

    // Moves the song to a sample (clamped to the song); keeps playing or paused as it was.
    void Seek(std::int64_t sample);
    void Play();
    void Pause();
    bool IsPlaying() const { return playing_; }

    std::int64_t SampleTime() const { return sampleTime_; }
    int SampleRate() const;
    double LengthSeconds() const;

    // Once per frame, on the main thread: reads the audible time and runs the handlers.
    void Update();

    // Blocks until the song's decoder has filled its buffer (or reached the end): for start-up
    // and for tests that mix by hand and must not race the decoding thread.
    void WaitUntilBuffered() const;

private:
    std::int64_t ToSongSamples(std::int64_t mixerFrames) const;
    std::int64_t ToMixerFrames(std::int64_t songSamples) const;

    Mixer& mixer_;
    std::shared_ptr<const Choreography> choreography_;
    std::shared_ptr<MusicStream> music_;
    EventDispatcher dispatcher_;
    std::int64_t lengthFrames_ = 0;      // in mixer frames
    std::int64_t sampleTime_ = 0;        // song samples, as of the last Update
    std::int64_t rangeStart_ = -1;       // open lower bound of the next frame's range
    bool playing_ = false;
    ClockSmoother smoother_{Audio::SampleRate, 768.0};
};

}  // namespace Engine::Audio
