/*
 * Turns gameplay events into sound. Build reads the sound set once and creates an audio source for
 * each known sound, and OnEnable then subscribes to the move, swipe and sub-spot events until
 * OnDisable. Move and hover sounds pass through PlayDebounced, which drops requests that come too
 * soon and picks a random pitch, while swipe steps and callouts play their sources directly.
 * Sources are held as Live handles and tested before use, so a sound without one is skipped.
 */
#include "media/sfx/gameplay_sfx_manager.h"

#include <algorithm>

#include "engine/errors.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/world.h"

namespace Kinetra::SFX {

using Gameplay::MoveState;
using Gameplay::MoveType;

void GameplaySfxManager::OnCreate() {
    SceneSingleton::OnCreate();
    // Only the instance held by the singleton builds, so a duplicate adds no sources of its own.
    if (instance.Get() == this) Build();
}

void GameplaySfxManager::OnEnable() {
    // A token of 0 means not subscribed. Testing it before subscribing, and clearing it in
    // OnDisable, keeps one subscription per event, so a state change is not handled twice.
    if (moveStates == 0)
        moveStates = Gameplay::MoveLifecycle::OnMoveStateChanged.Subscribe(
            [this](MoveType type, MoveState state) { PlayMoveLifecycleSound(type, state); });
    if (swipeSteps == 0) swipeSteps = Gameplay::MoveSounds::OnSwipeProgress.Subscribe([this](int index) { PlaySwipeProgressSound(index); });
    if (subspotHovers == 0) subspotHovers = Gameplay::MoveSounds::OnSubspotHover.Subscribe([this] { PlaySubspotHoverSound(); });
    // The count is that of the built list, so it is 0 if Build has not filled swipeHoverSounds by
    // now.
    Gameplay::MoveSounds::swipeHoverSoundCount = SwipeHoverSoundCount();
}

void GameplaySfxManager::OnDisable() {
    if (moveStates != 0) Gameplay::MoveLifecycle::OnMoveStateChanged.Unsubscribe(moveStates);
    if (swipeSteps != 0) Gameplay::MoveSounds::OnSwipeProgress.Unsubscribe(swipeSteps);
    if (subspotHovers != 0) Gameplay::MoveSounds::OnSubspotHover.Unsubscribe(subspotHovers);
    moveStates = swipeSteps = subspotHovers = 0;
    Gameplay::MoveSounds::swipeHoverSoundCount = 0;
}

void GameplaySfxManager::Build() {
    if (built) return;
    built = true;
    // The generator was first seeded when the object was constructed, before a scene could change
    // the seed field, so it is seeded again here.
    random.seed(seed);
    const SoundSet set = LoadSoundSet(soundSet, Engine::Audio::Bus::Effects);
    // The present field value is the fallback, so a set without this timing leaves it unchanged.
    debounceTime = set.Timing("debounceTime", debounceTime);
    switchSidesCalloutDelay = set.Timing("switchSidesCalloutDelay", switchSidesCalloutDelay);
    struct Named {
        const char* name;
        MoveSound* moveSound;
        Engine::Live<Engine::Audio::AudioSource>* callout;
    };
    // Each row fills just one of the two pointers. A row with a moveSound also receives the pitch
    // range for random pitching; a callout row receives only the source and keeps the pitch that
    // BuildSource gave it.
    const Named named[] = {
        {"defaultSpawn", &defaultSpawn, nullptr},       {"spawnClap", &spawnClap, nullptr},
        {"subspotHover", &subspotHover, nullptr},       {"defaultComplete", &defaultComplete, nullptr},
        {"clapComplete", &clapComplete, nullptr},       {"onMoveFailedSound", &onMoveFailedSound, nullptr},
        {"switchSides", nullptr, &switchSides},         {"kinetraTimeStart", nullptr, &kinetraTimeStart},
        {"kinetraTimeEnd", nullptr, &kinetraTimeEnd},   {"bonus", nullptr, &bonus},
    };
    // Names in the set that match no row are reported and get no source, which makes a misspelt
    // name visible in the log.
    for (const auto& [name, entry] : set.sounds) {
        const bool known = std::any_of(std::begin(named), std::end(named), [&](const Named& n) { return name == n.name; });
        if (!known) Engine::Log::Error("Sound set '", set.file.string(), "': unknown sound '", name, "'");
    }
    for (const Named& sound : named) {
        const auto found = set.sounds.find(sound.name);
        // Warns only when the file loaded, since a failed load has already logged one error for
        // the whole set. In both cases the default entry has no clip, so a silent source is still
        // built.
        if (found == set.sounds.end() && set.loaded)
            Engine::Log::Warning("Sound set '", set.file.string(), "' has no sound '", sound.name, "'; it is silent");
        const SoundEntry entry = found == set.sounds.end() ? SoundEntry{} : found->second;
        Engine::Audio::AudioSource& source = BuildSource(GetNode(), sound.name, entry, set);
        if (sound.moveSound) {
            sound.moveSound->source = &source;
            sound.moveSound->pitchRange = entry.pitchRange;
        } else {
            *sound.callout = &source;
        }
    }
    for (const auto& [name, list] : set.lists) {
        if (name != "swipeHoverSounds") {
            Engine::Log::Error("Sound set '", set.file.string(), "': unknown sound list '", name, "'");
            continue;
        }
        // Node names count from 1, so list index 0 becomes "swipeHover1", while
        // PlaySwipeProgressSound takes the index from 0.
        for (std::size_t index = 0; index < list.size(); ++index)
            swipeHoverSounds.emplace_back(&BuildSource(GetNode(), "swipeHover" + std::to_string(index + 1), list[index], set));
    }
}

double GameplaySfxManager::GameTime() { return Engine::World::HasCurrent() ? Engine::World::Current().Time().time : 0.0; }

bool GameplaySfxManager::DebouncePassed(const MoveSound& sound) const {
    return GameTime() >= sound.lastTriggered + debounceTime;
}

float GameplaySfxManager::RandomPitch(glm::vec2 range) {
    // Both ends included: the generator's whole range maps onto [minimum, maximum].
    const double unit = static_cast<double>(random() - std::mt19937::min()) /
                        static_cast<double>(std::mt19937::max() - std::mt19937::min());
    return static_cast<float>(range.x + (range.y - range.x) * unit);
}

bool GameplaySfxManager::PlayDebounced(MoveSound& sound) {
    if (!DebouncePassed(sound)) return false;
    // The time and the count are updated before the source is looked up, so a sound without a live
    // source is debounced and reported as played like any other.
    sound.lastTriggered = GameTime();
    ++sound.timesPlayed;
    // Drawn even when the range is a single value or the source is gone, so the random sequence
    // depends only on the accepted requests.
    const float pitch = RandomPitch(sound.pitchRange);
    if (Engine::Audio::AudioSource* source = sound.source.Get()) {
        source->SetPitch(pitch);
        source->Play();
    }
    return true;
}

void GameplaySfxManager::PlayMoveLifecycleSound(MoveType moveType, MoveState moveState) {
    bool failedPlayed = false;
    if (moveState == MoveState::FAILED) {
        // A failure that comes too soon ends here and so is not logged as a rejected request
        // below.
        if (!DebouncePassed(onMoveFailedSound)) return;
        failedPlayed = PlayDebounced(onMoveFailedSound);
    }
    switch (moveType) {
    case MoveType::CLAP:
        // Returns whether or not the debounce let the sound through, so a debounced request never
        // reaches the warning at the end.
        if (moveState == MoveState::COMPLETED) return static_cast<void>(PlayDebounced(clapComplete));
        if (moveState == MoveState::ALIVE) return static_cast<void>(PlayDebounced(spawnClap));
        break;
    case MoveType::TOUCH:
    case MoveType::SWIPE:
    case MoveType::POSE:
        if (moveState == MoveState::COMPLETED) return static_cast<void>(PlayDebounced(defaultComplete));
        if (moveState == MoveState::ALIVE) return static_cast<void>(PlayDebounced(defaultSpawn));
        break;
    default: throw Engine::NotImplementedError::For(moveType);
    }
    // Known move types arrive here with a state that has no sound of its own for them, or with
    // FAILED, whose shared sound has already played.
    if (failedPlayed || !reportRejectedRequests) return;
    const std::string_view name = Gameplay::ToString(moveState);
    Engine::Log::Warning("Cannot trigger SFX for ",
                         name.empty() ? std::to_string(static_cast<int>(moveState)) : std::string(name), ".");
}

void GameplaySfxManager::PlaySubspotHoverSound() {
    // False comes only from the debounce; a missing source does not cause this warning.
    if (!PlayDebounced(subspotHover))
        Engine::Log::Warning("Requested a Subspot hover SFX before it is available. Rejecting.");
}

void GameplaySfxManager::PlaySwipeProgressSound(int index) {
    if (index < 0 || index >= SwipeHoverSoundCount()) return;
    if (auto* source = swipeHoverSounds[static_cast<std::size_t>(index)].Get()) source->Play();
}

// The handle is taken by value so that the coroutine keeps its own copy across the wait. It is
// tested afterwards because the source may have been destroyed in the meantime.
Engine::Routine GameplaySfxManager::DelayedPlay(Engine::Live<Engine::Audio::AudioSource> source, double seconds) {
    co_await Engine::Wait::Seconds(seconds);
    if (source) source->Play();
}

void GameplaySfxManager::PlaySwitchSidesCallout() { StartRoutine(DelayedPlay(switchSides, switchSidesCalloutDelay)); }

void GameplaySfxManager::PlayKinetraTimeCalloutStart() {
    if (kinetraTimeStart) kinetraTimeStart->Play();
}

void GameplaySfxManager::PlayKinetraTimeCalloutEnd() {
    if (kinetraTimeEnd) kinetraTimeEnd->Play();
}

void GameplaySfxManager::PlayBonusModeCallout() {
    if (bonus) bonus->Play();
}

}  // namespace Kinetra::SFX
