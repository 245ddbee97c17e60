// A sound on a node: one clip (decoded once and shared by every source that names the same file)
// played through the mixer on a bus, with volume, pitch and looping. Play restarts the sound from the
// set time; PlayOneShot adds another voice on top; Time reads or seeks the playing voice, or, while
// stopped, sets where the next Play starts (a cue that resumes part way).
//
// A source owns at most one fade: FadeOut lowers the volume to zero over the given real time (the end
// of each frame) and then stops the sound and restores the resting volume. Play, Stop, SetVolume and a
// new FadeOut cancel a running fade and put the resting volume back first, so a sound started during
// a fade plays at full volume and is not stopped by the old fade.
//
// Scene fields: "clip" (a file under assets/, e.g. "sounds/ui/confirm-ok.ogg"; empty: none), "bus"
// ("Music", "Effects" or "Interface"; default "Effects"), "volume", "pitch", "loop", "playOnStart".
// A clip that does not decode logs an error naming the node and the file; the source stays silent.
// Main thread only.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/audio/audio_clip.h"
#include "engine/audio/mixer.h"
#include "engine/component.h"

namespace Engine::Audio {

// Strict: an unknown bus name throws, so a scene with one fails to load naming the field.
void to_json(nlohmann::json& json, Bus bus);
void from_json(const nlohmann::json& json, Bus& bus);

// Clips by file, decoded once per process and shared.
class AudioClipCache {
public:
    // The clip of an assets-relative or absolute path; throws AudioError naming the file.
    static std::shared_ptr<const AudioClip> Get(const std::filesystem::path& file);
    static void Clear();
};

class AudioSource : public Component {
public:
    std::string clip;
    Bus bus = Bus::Effects;
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    bool playOnStart = false;

    // The mixer sources play on when they were given none: the audio system's, or this one (tests and
    // tools mixing by hand; null goes back to the audio system).
    static void SetDefaultMixer(Mixer* mixer);
    void SetMixer(Mixer* mixer) { mixer_ = mixer; }

    // Loads `clip` (once per file); false, with an error logged, when it does not decode.
    bool LoadClip();
    void SetClip(std::shared_ptr<const AudioClip> clipData);
    const std::shared_ptr<const AudioClip>& Clip() const { return clipData_; }

    void Play();
    void PlayOneShot();
    // Stops the sound and its one-shots.
    void Stop();
    bool IsPlaying() const;
    // Seconds into the clip of the playing voice, else where the next Play starts.
    double Time() const;
    void SetTime(double seconds);
    double LengthSeconds() const { return clipData_ ? clipData_->LengthSeconds() : 0.0; }

    float Volume() const { return volume; }
    void SetVolume(float value);
    void SetPitch(float value);

    void FadeOut(double seconds);
    bool IsFading() const { return fading_; }

    void OnStart() override;
    void OnLateUpdate() override;
    void OnTeardown() override;

    template <typename Builder> static void Reflect(Builder& type) {
        type.Field("clip", &AudioSource::clip)
            .Field("bus", &AudioSource::bus)
            .Field("volume", &AudioSource::volume)
            .Field("pitch", &AudioSource::pitch)
            .Field("loop", &AudioSource::loop)
            .Field("playOnStart", &AudioSource::playOnStart)
            .Method("Play", &AudioSource::Play)
            .Method("PlayOneShot", &AudioSource::PlayOneShot)
            .Method("Stop", &AudioSource::Stop)
            .Method("FadeOut", &AudioSource::FadeOut);
    }

private:
    Mixer* ActiveMixer() const;
    bool EnsureClip();
    VoiceSettings Settings(FrameCount startFrame) const;
    void CancelFade();

    std::shared_ptr<const AudioClip> clipData_;
    std::string loadedClip_;
    bool loadFailed_ = false;
    Mixer* mixer_ = nullptr;
    VoiceHandle voice_{};
    std::vector<VoiceHandle> oneShots_;
    double startTime_ = 0;
    bool fading_ = false;
    float restVolume_ = 1.0f;
    double fadeDuration_ = 0;
};

// Registers AudioSource for scene files.
void RegisterAudioComponents();

}  // namespace Engine::Audio
