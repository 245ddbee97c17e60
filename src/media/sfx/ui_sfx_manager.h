// The interface sounds: one audio source per UiSoundType, the menu music and the post-game music,
// all built from a sound set (default "sounds/ui.json"), plus the rising score-meter cue of the
// results screen, which resumes at the pitch position matching the meter.
//
// Fades belong to the sources (AudioSource::FadeOut): a play or a new fade cancels the running one and
// restores the resting volume, so music started during its own fade-out plays on.
//
// Scene fields: "soundSet", "fadeOutTime" (seconds, default 2; the set's "fadeOutTime" timing wins when
// given). Scene-callable: "PlayUiSound", "PlayUiOneShot", "StopUiSound" (a sound name),
// "PlayMenuMusic", "StopMenuMusic", "PlayPostGameMusic", "StopPostGameMusic". Main thread only.
#pragma once

#include <array>
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/object.h"
#include "media/sfx/sound_set.h"
#include "media/sfx/ui_sound_type.h"
#include "toolkit/memory/scene_singleton.h"

namespace Kinetra::SFX {

class UiSfxManager : public Orvo::CommonToolkit::MemoryManagement::SceneSingleton<UiSfxManager> {
public:
    static constexpr const char* DefaultSoundSet = "sounds/ui.json";
    static constexpr double ScoreMeterPauseSeconds = 0.01;

    std::string soundSet = DefaultSoundSet;
    float fadeOutTime = 2.0f;
    // The menu music's volume as set up, read when the manager starts.
    float menuMusicVolume = 1.0f;

    // The source of a sound; null for None, and for a value outside the enumeration (with the warning
    // "Requested invalid UI Sound Type <value>").
    Engine::Audio::AudioSource* GetAudioSource(UiSoundType type);
    void PlayUiSound(UiSoundType type);
    // Once on top, only while the sound is not already playing.
    void PlayUiOneShot(UiSoundType type);
    void StopUiSound(UiSoundType type);

    // false: start the menu music unless it plays, at its set-up volume; true: fade it out.
    void PlayMenuMusic(bool stop);
    void StopMenuMusic() { PlayMenuMusic(true); }
    void StartMenuMusic() { PlayMenuMusic(false); }
    // stop false: start the post-game music; stop true: stop it, faded when fadeOut.
    void PlayPostGameMusic(bool stop, bool fadeOut);
    void StartPostGameMusic() { PlayPostGameMusic(false, false); }
    void StopPostGameMusic() { PlayPostGameMusic(true, true); }
    bool IsMenuMusicPlaying() const;
    Engine::Audio::AudioSource* MenuMusic() const { return menuMusic.Get(); }
    Engine::Audio::AudioSource* PostGameMusic() const { return postGameMusic.Get(); }

    Engine::Audio::AudioSource* ScoreMeterCue() { return GetAudioSource(UiSoundType::ScoreMeterGrowing); }
    // Moves the cue to `percentage` (0..1) of its clip and sets its volume to 1.
    void SeekScoreMeterProgress(float percentage);
    void PauseScoreMeterGrowingCue();
    void ResetScoreMeterGrowingCue();
    // The results screen's meter rising (resumes at `fraction` unless already playing) and stopping.
    void PlayScoreMeterCue(float fraction);
    void StopScoreMeterCue();

    void OnCreate() override;
    void OnStart() override;

    template <typename Builder> static void Reflect(Builder& type) {
        type.Field("soundSet", &UiSfxManager::soundSet)
            .Field("fadeOutTime", &UiSfxManager::fadeOutTime)
            .Method("PlayUiSound", &UiSfxManager::PlayUiSound)
            .Method("PlayUiOneShot", &UiSfxManager::PlayUiOneShot)
            .Method("StopUiSound", &UiSfxManager::StopUiSound)
            .Method("PlayMenuMusic", &UiSfxManager::StartMenuMusic)
            .Method("StopMenuMusic", &UiSfxManager::StopMenuMusic)
            .Method("PlayPostGameMusic", &UiSfxManager::StartPostGameMusic)
            .Method("StopPostGameMusic", &UiSfxManager::StopPostGameMusic);
    }

private:
    void Build();

    bool built = false;
    std::array<Engine::Live<Engine::Audio::AudioSource>, UiSoundCount> sources;
    Engine::Live<Engine::Audio::AudioSource> menuMusic;
    Engine::Live<Engine::Audio::AudioSource> postGameMusic;
};

}  // namespace Kinetra::SFX
