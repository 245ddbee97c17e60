// The sounds of play: moves appearing, completed and failed, a limb entering a pose's sub-spot, the
// steps of a swipe, and the mode callouts, built from a sound set (default "sounds/gameplay.json").
//
// Move sounds are debounced on game time (many moves changing state in one instant make one sound)
// and pitched at random within their range, both ends included; the random source is seeded per
// manager, so headless runs are repeatable.
//
// The manager plays the lifecycle sound of every state change that moves raise through
// Gameplay::MoveLifecycle::OnMoveStateChanged while it is enabled, and the swipe steps and sub-spot
// hovers of Gameplay::MoveSounds (whose progress-sound count it sets meanwhile).
//
// Scene fields: "soundSet", "reportRejectedRequests", "seed". The set's timings "debounceTime"
// (default 0.1 s) and "switchSidesCalloutDelay" (default 1.25 s) apply. Main thread only.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/audio/audio_source.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "gameplay/data/move_state.h"
#include "media/sfx/sound_set.h"
#include "toolkit/memory/scene_singleton.h"

namespace Kinetra::SFX {

class GameplaySfxManager : public Orvo::CommonToolkit::MemoryManagement::SceneSingleton<GameplaySfxManager> {
public:
    static constexpr const char* DefaultSoundSet = "sounds/gameplay.json";

    // A sound with its pitch range and the game time it last played.
    struct MoveSound {
        Engine::Live<Engine::Audio::AudioSource> source;
        glm::vec2 pitchRange{1.0f, 1.0f};
        double lastTriggered = 0;
        int timesPlayed = 0;
    };

    std::string soundSet = DefaultSoundSet;
    bool reportRejectedRequests = false;
    std::uint32_t seed = 20260115;
    double debounceTime = 0.1;
    double switchSidesCalloutDelay = 1.25;

    MoveSound defaultSpawn, spawnClap, subspotHover, defaultComplete, clapComplete, onMoveFailedSound;
    std::vector<Engine::Live<Engine::Audio::AudioSource>> swipeHoverSounds;
    Engine::Live<Engine::Audio::AudioSource> switchSides, kinetraTimeStart, kinetraTimeEnd, bonus;

    // Called by every move when its state changes; throws NotImplementedError for an unknown move type.
    void PlayMoveLifecycleSound(Gameplay::MoveType moveType, Gameplay::MoveState moveState);
    void PlaySubspotHoverSound();
    // No debounce, no pitch change; an index outside the list plays nothing.
    void PlaySwipeProgressSound(int index);
    int SwipeHoverSoundCount() const { return static_cast<int>(swipeHoverSounds.size()); }
    void PlaySwitchSidesCallout();
    void PlayKinetraTimeCalloutStart();
    void PlayKinetraTimeCalloutEnd();
    void PlayBonusModeCallout();

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

    template <typename Builder> static void Reflect(Builder& type) {
        type.Field("soundSet", &GameplaySfxManager::soundSet)
            .Field("reportRejectedRequests", &GameplaySfxManager::reportRejectedRequests)
            .Field("seed", &GameplaySfxManager::seed)
            .Method("PlaySwitchSidesCallout", &GameplaySfxManager::PlaySwitchSidesCallout)
            .Method("PlayKinetraTimeCalloutStart", &GameplaySfxManager::PlayKinetraTimeCalloutStart)
            .Method("PlayKinetraTimeCalloutEnd", &GameplaySfxManager::PlayKinetraTimeCalloutEnd)
            .Method("PlayBonusModeCallout", &GameplaySfxManager::PlayBonusModeCallout);
    }

private:
    void Build();
    static double GameTime();
    bool DebouncePassed(const MoveSound& sound) const;
    // Plays the sound unless it is too early; true when it played.
    bool PlayDebounced(MoveSound& sound);
    float RandomPitch(glm::vec2 range);
    Engine::Routine DelayedPlay(Engine::Live<Engine::Audio::AudioSource> source, double seconds);

    bool built = false;
    std::mt19937 random{seed};
    Engine::EventToken moveStates = 0;
    Engine::EventToken swipeSteps = 0;
    Engine::EventToken subspotHovers = 0;
};

}  // namespace Kinetra::SFX
