/*
 * Builds and plays the interface sounds and two music tracks. Build loads the sound set once and
 * creates a source for each UiSoundType, stored at the type's numeric value, plus one for each
 * track. The play and stop calls for sounds go through GetAudioSource, which turns a type into a
 * source or null, and the score-meter methods use the same lookup for their cue. OnStart must run
 * after Build, because it reads the volume that PlayMenuMusic later restores.
 */
#include "media/sfx/ui_sfx_manager.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/node.h"

namespace Kinetra::SFX {

void UiSfxManager::OnCreate() {
    SceneSingleton::OnCreate();
    if (instance.Get() == this) Build();
}

void UiSfxManager::Build() {
    if (built) return;
    built = true;
    const SoundSet set = LoadSoundSet(soundSet, Engine::Audio::Bus::Interface);
    fadeOutTime = static_cast<float>(set.Timing("fadeOutTime", fadeOutTime));
    for (const auto& [name, entry] : set.sounds) {
        // The music tracks share the set's "sounds" table but are not UiSoundType names, so they
        // are exempt from the check.
        if (name == "menuMusic" || name == "postGameMusic") continue;
        // "None" parses successfully but has no source, so an entry with that name is reported
        // too.
        if (const auto type = ParseUiSoundType(name); !type || *type == UiSoundType::None)
            Engine::Log::Error("Sound set '", set.file.string(), "': unknown sound '", name, "'");
    }
    for (int index = 0; index < UiSoundCount; ++index) {
        const std::string name(UiSoundNames[static_cast<std::size_t>(index)]);
        const auto found = set.sounds.find(name);
        if (found == set.sounds.end() && set.loaded)
            Engine::Log::Warning("Sound set '", set.file.string(), "' has no sound '", name, "'; it is silent");
        // A missing sound gets a default entry without a clip, so its slot still holds a source.
        SoundEntry entry = found == set.sounds.end() ? SoundEntry{} : found->second;
        sources[static_cast<std::size_t>(index)] = &BuildSource(GetNode(), name, entry, set);
    }
    for (auto* music : {&menuMusic, &postGameMusic}) {
        const std::string name = music == &menuMusic ? "menuMusic" : "postGameMusic";
        const auto found = set.sounds.find(name);
        SoundEntry entry = found == set.sounds.end() ? SoundEntry{} : found->second;
        // These defaults apply only when the track is absent. A track that is present uses its own
        // "loop" and "bus" values, and without a "bus" it lands on Interface, the default passed
        // to LoadSoundSet.
        if (found == set.sounds.end()) {
            entry.loop = true;
            entry.bus = Engine::Audio::Bus::Music;
        }
        *music = &BuildSource(GetNode(), name, entry, set);
    }
}

void UiSfxManager::OnStart() {
    if (menuMusic) menuMusicVolume = menuMusic->volume;
}

Engine::Audio::AudioSource* UiSfxManager::GetAudioSource(UiSoundType type) {
    // Tested before the range check so that None returns null without a warning.
    if (type == UiSoundType::None) return nullptr;
    const int index = static_cast<int>(type);
    if (index < 0 || index >= UiSoundCount) {
        Engine::Log::Warning("Requested invalid UI Sound Type ", ToString(type));
        return nullptr;
    }
    return sources[static_cast<std::size_t>(index)].Get();
}

void UiSfxManager::PlayUiSound(UiSoundType type) {
    if (auto* source = GetAudioSource(type)) source->Play();
}

void UiSfxManager::PlayUiOneShot(UiSoundType type) {
    if (auto* source = GetAudioSource(type); source && !source->IsPlaying()) source->PlayOneShot();
}

void UiSfxManager::StopUiSound(UiSoundType type) {
    if (auto* source = GetAudioSource(type)) source->Stop();
}

void UiSfxManager::PlayMenuMusic(bool stop) {
    Engine::Audio::AudioSource* music = menuMusic.Get();
    if (!music) return;
    if (stop) {
        music->FadeOut(fadeOutTime);
        return;
    }
    // Cancels a running fade (restoring the resting volume) before the set-up volume is applied.
    music->SetVolume(menuMusicVolume);
    // Music caught in the middle of a fade is still playing, so it carries on from its position
    // instead of being started again.
    if (!music->IsPlaying()) music->Play();
}

void UiSfxManager::PlayPostGameMusic(bool stop, bool fadeOut) {
    Engine::Audio::AudioSource* music = postGameMusic.Get();
    if (!music) return;
    // Unlike the menu music, this calls Play even if the track is already playing.
    if (!stop) music->Play();
    else if (fadeOut) music->FadeOut(fadeOutTime);
    else music->Stop();
}

bool UiSfxManager::IsMenuMusicPlaying() const { return menuMusic && menuMusic->IsPlaying(); }

void UiSfxManager::SeekScoreMeterProgress(float percentage) {
    Engine::Audio::AudioSource* cue = ScoreMeterCue();
    if (!cue) return;
    // Clamped so that the seek stays within the clip: for a clip of 4 seconds, 0.25 seeks to 1
    // second and 1.5 seeks to 4.
    cue->SetTime(static_cast<double>(std::clamp(percentage, 0.0f, 1.0f)) * cue->LengthSeconds());
    cue->SetVolume(1.0f);
}

void UiSfxManager::PauseScoreMeterGrowingCue() {
    if (Engine::Audio::AudioSource* cue = ScoreMeterCue()) cue->FadeOut(ScoreMeterPauseSeconds);
}

void UiSfxManager::ResetScoreMeterGrowingCue() {
    if (Engine::Audio::AudioSource* cue = ScoreMeterCue()) cue->SetTime(0);
}

void UiSfxManager::PlayScoreMeterCue(float fraction) {
    Engine::Audio::AudioSource* cue = ScoreMeterCue();
    // While the cue plays, repeated calls with new fractions neither seek nor restart it.
    if (!cue || cue->IsPlaying()) return;
    // The seek comes before the play so that the cue starts at the meter's position; it also sets
    // the volume to 1.
    SeekScoreMeterProgress(fraction);
    PlayUiSound(UiSoundType::ScoreMeterGrowing);
}

void UiSfxManager::StopScoreMeterCue() {
    if (Engine::Audio::AudioSource* cue = ScoreMeterCue(); cue && cue->IsPlaying()) PauseScoreMeterGrowingCue();
}

}  // namespace Kinetra::SFX
