// The software mixer: a fixed set of voices playing in-memory clips (one-shot or looping, with
// volume and pitch by resampling) or streamed sounds, one music voice for the song whose audible
// position the event player follows, three buses with volumes, a master volume, and taps that
// receive a copy of the final mix.
//
// Threads: Mix() runs on the audio thread (or in tests, on demand: the manual clock); every
// other call comes from the main thread. One mutex guards the state; Mix() holds it for one
// block, the main thread for a few assignments. Mix() never allocates and never frees a clip or
// a stream: finished voices keep theirs until the main thread reuses or stops the voice.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_format.h"
#include "engine/audio/mix_tap.h"

namespace Engine::Audio {

class MusicStream;

enum class Bus { Music, Effects, Interface };
inline constexpr std::size_t BusCount = 3;

enum class Looping { No, Yes };

struct VoiceSettings {
    Bus bus = Bus::Effects;
    float volume = 1.0F;
    float pitch = 1.0F;  // playback speed; 2 is an octave up and half as long
    Looping looping = Looping::No;
    FrameCount startFrame = 0;  // where a clip starts (clamped to the clip), as a cue resuming part way
};

// Names one use of a voice slot; stale once the voice ended and the slot was reused.
struct VoiceHandle {
    std::uint32_t slot = UINT32_MAX;
    std::uint32_t generation = 0;
    bool IsValid() const { return slot != UINT32_MAX; }
};

// How the audible position is estimated from the mixed one.
enum class ClockMode {
    Exact,         // manual mixing: what was mixed, less the latency, is what is heard
    Interpolated,  // a device: advances with wall-clock time between two Mix() calls
};

struct MusicStatus {
    bool hasMusic = false;
    bool playing = false;
    bool ended = false;                 // the stream ran out while playing
    FrameCount renderedFrame = 0;       // next song frame the mixer will render
    FrameCount durationFrames = 0;
};

class Mixer {
public:
    static constexpr std::size_t VoiceCount = 32;

    Mixer() = default;
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // Starts a clip on a free voice; an invalid handle (and a warning) when all voices are busy.
    VoiceHandle Play(std::shared_ptr<const AudioClip> clip, const VoiceSettings& settings = {});
    // Starts a streamed sound (menu or post-game music) on a free voice, from the stream's current
    // position. Pitch does not apply; a looping stream starts again from its beginning at the end
    // (with the short gap of the decoder's seek). The song of the event player uses the music voice.
    VoiceHandle PlayStream(std::shared_ptr<MusicStream> stream, const VoiceSettings& settings = {.bus = Bus::Music});
    void Stop(VoiceHandle voice);
    void StopAll();
    bool IsPlaying(VoiceHandle voice) const;
    void SetVolume(VoiceHandle voice, float volume);
    void SetPitch(VoiceHandle voice, float pitch);
    // Moves a playing voice to a frame of its clip (clamped to the clip), as a cue resuming part way.
    void SeekVoice(VoiceHandle voice, FrameCount clipFrame);
    // The clip frame a voice plays now (what was mixed, not what is heard); -1 when it has ended.
    FrameCount VoicePosition(VoiceHandle voice) const;
    std::size_t ActiveVoiceCount() const;

    void SetBusVolume(Bus bus, float volume);
    float BusVolume(Bus bus) const;
    void SetMasterVolume(float volume);

    // The music voice (on the Music bus). A new stream starts stopped at frame 0.
    void SetMusic(std::shared_ptr<MusicStream> stream);
    void SetMusicPlaying(bool playing);
    void SeekMusic(FrameCount frame);
    void SetMusicVolume(float volume);
    MusicStatus Music() const;
    // The song frame being heard now: the rendered position less what still sits in the device.
    FrameCount AudibleMusicFrame() const;

    // Renders output.size() / ChannelCount frames of the final mix (interleaved stereo).
    void Mix(std::span<float> output);
    FrameCount MixedFrames() const;
    // The output frame being heard now (MixedFrames less the latency, interpolated for devices).
    FrameCount AudibleOutputFrame() const;

    void SetOutputTiming(FrameCount latencyFrames, ClockMode mode);
    FrameCount OutputLatencyFrames() const;
    ClockMode OutputClockMode() const;

    void AddTap(std::shared_ptr<MixTap> tap);
    void RemoveTap(const std::shared_ptr<MixTap>& tap);

private:
    struct Voice {
        std::shared_ptr<const AudioClip> clip;
        std::shared_ptr<MusicStream> stream;  // instead of a clip
        std::uint32_t generation = 0;
        bool active = false;
        Bus bus = Bus::Effects;
        float volume = 1.0F;
        float pitch = 1.0F;
        Looping looping = Looping::No;
        double position = 0.0;     // in clip frames, fractional for resampling
        float appliedGain = 0.0F;  // gain at the end of the last block; changes ramp over a block
    };

    Voice* Find(VoiceHandle voice);
    const Voice* Find(VoiceHandle voice) const;
    float TargetGain(Bus bus, float volume) const;
    void MixBlock(float* output, FrameCount frames);
    VoiceHandle Start(std::shared_ptr<const AudioClip> clip, std::shared_ptr<MusicStream> stream, const VoiceSettings& settings);
    void MixVoice(Voice& voice, float* output, FrameCount frames);
    void MixStreamVoice(Voice& voice, float* output, FrameCount frames);
    void MixMusic(float* output, FrameCount frames);
    FrameCount AudibleOutputFrameLocked() const;

    mutable std::mutex mutex_;
    std::array<Voice, VoiceCount> voices_{};
    std::array<float, BusCount> busVolumes_{1.0F, 1.0F, 1.0F};
    float masterVolume_ = 1.0F;

    std::shared_ptr<MusicStream> music_;
    bool musicPlaying_ = false;
    bool musicEnded_ = false;
    float musicVolume_ = 1.0F;
    float musicAppliedGain_ = 1.0F;
    FrameCount musicFrame_ = 0;            // next song frame to render
    FrameCount musicStartFrame_ = 0;       // where the last seek or load put the song
    FrameCount musicLastOutputFrame_ = 0;  // output frame just after the last rendered song frame
    std::array<float, MixBlock::MaxFrames * ChannelCount> musicScratch_{};

    FrameCount mixedFrames_ = 0;
    FrameCount lastMixFrames_ = 0;
    std::chrono::steady_clock::time_point lastMixTime_{};
    FrameCount latencyFrames_ = 0;
    ClockMode clockMode_ = ClockMode::Exact;

    std::vector<std::shared_ptr<MixTap>> taps_;
};

}  // namespace Engine::Audio
