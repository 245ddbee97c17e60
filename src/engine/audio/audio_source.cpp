/*
 * Plays a node's clip as voices on a mixer that is looked up anew at each call. Clip data comes
 * from a process-wide cache and is fetched when the clip field no longer matches the name last
 * handled. One replaceable voice serves Play, seeking and fading, while one-shots sit in a
 * separate list that only Stop silences. A fade works by lowering the public volume field in
 * OnLateUpdate, so methods that read or replace that volume cancel the fade first.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

#include "engine/audio/audio_error.h"
#include "engine/audio/audio_system.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/paths.h"
#include "engine/reflection.h"
#include "engine/world.h"

namespace Engine::Audio {

namespace {
Mixer* defaultMixer = nullptr;
std::map<std::filesystem::path, std::shared_ptr<const AudioClip>> clips;

// Indexed by the numeric value of Bus in both directions, so the order here must match the
// enumerators.
constexpr const char* BusNames[BusCount] = {"Music", "Effects", "Interface"};
}  // namespace

void to_json(nlohmann::json& json, Bus bus) { json = BusNames[static_cast<std::size_t>(bus)]; }

void from_json(const nlohmann::json& json, Bus& bus) {
    const std::string name = json.get<std::string>();
    for (std::size_t index = 0; index < BusCount; ++index)
        if (name == BusNames[index]) {
            bus = static_cast<Bus>(index);
            return;
        }
    throw std::runtime_error("unknown bus '" + name + "' (Music, Effects or Interface)");
}

std::shared_ptr<const AudioClip> AudioClipCache::Get(const std::filesystem::path& file) {
    // Relative names are resolved first so that the key is the full path, and both spellings of a
    // file find one entry. A load that throws adds nothing, so a later call tries again.
    const std::filesystem::path path = file.is_absolute() ? file : Paths::Asset(file);
    if (auto found = clips.find(path); found != clips.end()) return found->second;
    auto loaded = AudioClip::Load(path);
    clips.emplace(path, loaded);
    return loaded;
}

// Drops only the cache's references; a source that holds a clip keeps it alive.
void AudioClipCache::Clear() { clips.clear(); }

void AudioSource::SetDefaultMixer(Mixer* mixer) { defaultMixer = mixer; }

Mixer* AudioSource::ActiveMixer() const {
    // The source's own mixer wins, then the default one, then the current audio system's. Callers
    // must handle null, which means there is nothing to play on.
    if (mixer_) return mixer_;
    if (defaultMixer) return defaultMixer;
    return AudioSystem::HasCurrent() ? &AudioSystem::Current().GetMixer() : nullptr;
}

bool AudioSource::LoadClip() {
    // Recorded before the attempt, so a file that fails is not decoded again, nor its error logged
    // again, at each Play; changing the field allows a new try.
    loadedClip_ = clip;
    loadFailed_ = false;
    if (clip.empty()) {
        clipData_.reset();
        return true;
    }
    try {
        clipData_ = AudioClipCache::Get(clip);
        return true;
    } catch (const std::exception& error) {
        Log::Error("Audio source '", GetNode().Path(), "': ", error.what());
        clipData_.reset();
        loadFailed_ = true;
        return false;
    }
}

void AudioSource::SetClip(std::shared_ptr<const AudioClip> clipData) {
    Stop();
    clipData_ = std::move(clipData);
    // Marks the field as handled, so EnsureClip keeps the supplied data until the field itself
    // changes.
    loadedClip_ = clip;
    loadFailed_ = false;
}

bool AudioSource::EnsureClip() {
    if (clip != loadedClip_) LoadClip();
    return clipData_ != nullptr;
}

VoiceSettings AudioSource::Settings(FrameCount startFrame) const {
    return VoiceSettings{.bus = bus,
                         .volume = volume,
                         .pitch = pitch,
                         .looping = loop ? Looping::Yes : Looping::No,
                         .startFrame = startFrame};
}

void AudioSource::CancelFade() {
    if (!fading_) return;
    fading_ = false;
    // The resting volume must be back before the caller goes on: Play copies it into the new
    // voice, and SetVolume would otherwise have its new value overwritten.
    volume = restVolume_;
    if (Mixer* mixer = ActiveMixer()) mixer->SetVolume(voice_, volume);
}

void AudioSource::Play() {
    CancelFade();
    Mixer* mixer = ActiveMixer();
    if (!mixer || !EnsureClip()) return;
    if (voice_.IsValid()) mixer->Stop(voice_);
    // Seconds become the nearest output frame: 1.5 s starts at frame 72000.
    const auto startFrame = static_cast<FrameCount>(std::llround(std::max(0.0, startTime_) * SampleRate));
    voice_ = mixer->Play(clipData_, Settings(startFrame));
}

void AudioSource::PlayOneShot() {
    Mixer* mixer = ActiveMixer();
    if (!mixer || !EnsureClip()) return;
    // Forgets finished shots, so the list does not grow with each call.
    std::erase_if(oneShots_, [mixer](VoiceHandle shot) { return !mixer->IsPlaying(shot); });
    VoiceSettings settings = Settings(0);
    settings.looping = Looping::No;
    if (const VoiceHandle shot = mixer->Play(clipData_, settings); shot.IsValid()) oneShots_.push_back(shot);
}

void AudioSource::Stop() {
    CancelFade();
    Mixer* mixer = ActiveMixer();
    if (!mixer) return;
    if (voice_.IsValid()) mixer->Stop(voice_);
    for (const VoiceHandle shot : oneShots_) mixer->Stop(shot);
    voice_ = {};
    oneShots_.clear();
}

bool AudioSource::IsPlaying() const {
    const Mixer* mixer = ActiveMixer();
    return mixer && voice_.IsValid() && mixer->IsPlaying(voice_);
}

double AudioSource::Time() const {
    if (const Mixer* mixer = ActiveMixer(); mixer && voice_.IsValid()) {
        const FrameCount position = mixer->VoicePosition(voice_);
        if (position >= 0) return static_cast<double>(position) / SampleRate;
    }
    return startTime_;
}

void AudioSource::SetTime(double seconds) {
    // Without clip data the length is 0, so the time becomes 0 whatever was asked; load the clip
    // before setting a start time.
    startTime_ = std::clamp(seconds, 0.0, std::max(0.0, LengthSeconds()));
    if (Mixer* mixer = ActiveMixer(); mixer && IsPlaying())
        mixer->SeekVoice(voice_, static_cast<FrameCount>(std::llround(startTime_ * SampleRate)));
}

void AudioSource::SetVolume(float value) {
    CancelFade();
    volume = value;
    if (Mixer* mixer = ActiveMixer()) mixer->SetVolume(voice_, volume);
}

void AudioSource::SetPitch(float value) {
    pitch = value;
    if (Mixer* mixer = ActiveMixer()) mixer->SetPitch(voice_, pitch);
}

void AudioSource::FadeOut(double seconds) {
    CancelFade();
    if (!IsPlaying()) return;
    restVolume_ = volume;
    fadeDuration_ = seconds;
    fading_ = true;
    // A zero or negative duration ends the sound now instead of at the end of the frame.
    if (seconds <= 0) OnLateUpdate();
}

void AudioSource::OnStart() {
    // Data given through SetClip before the start is kept, and a load that already failed is not
    // repeated.
    if (clip != loadedClip_ || (!clipData_ && !loadFailed_)) LoadClip();
    if (playOnStart) Play();
}

void AudioSource::OnLateUpdate() {
    if (!fading_) return;
    const double frame = World::HasCurrent() ? World::Current().Time().unscaledDeltaTime : 0.0;
    // The step is a share of the resting volume, which makes the fade linear: from 0.8 over 2 s, a
    // 0.016 s frame takes off 0.0064 and reaches zero in about 125 frames. Without a world the
    // step is 0.
    if (fadeDuration_ > 0) volume -= static_cast<float>(restVolume_ * frame / fadeDuration_);
    // A voice that ends by itself also ends the fade, so the resting volume returns in that case
    // too.
    if (fadeDuration_ <= 0 || volume <= 0 || !IsPlaying()) {
        fading_ = false;
        if (Mixer* mixer = ActiveMixer(); mixer && voice_.IsValid()) mixer->Stop(voice_);
        voice_ = {};
        volume = restVolume_;
        return;
    }
    if (Mixer* mixer = ActiveMixer()) mixer->SetVolume(voice_, volume);
}

void AudioSource::OnTeardown() { Stop(); }

void RegisterAudioComponents() { ComponentRegistry::Instance().Register<AudioSource>("AudioSource"); }

}  // namespace Engine::Audio
