// The small shared configuration a run reads: difficulty per player and the current modifier.
#pragma once
#include <cstdint>
#include <string>

#include "core/game_manager.h"

namespace Kinetra::Gameplay {

// "NULL" in the song data; a C++ macro owns that name.
enum class GameDifficulty : std::int32_t { Null = -1, Easy = 0, Hard = 1 };

enum class GameplayModifier : std::int32_t {
    Standard = 0,
    SwitchSides = 1,
    Twist = 2,
    CashGrab = 3,
    StrikePose = 4,
    MegaSpot = 5,
    Snake = 6,
};

// One per process; lives across scene loads.
class GameplayConfiguration {
public:
    // Subscribes to the game state; called once at start-up, before the managers that read the modifier.
    static void Initialize();
    // Entering calibration starts a fresh run: the modifier of the song left behind goes back to Standard.
    static void GameStateChanged(Core::GameManager::GameState newGameState);

    static GameplayModifier CurrentGameplayModifier() { return gameplayModifier; }
    static void SetGameplayModifier(GameplayModifier newModifier) { gameplayModifier = newModifier; }

    static inline GameplayModifier gameplayModifier = GameplayModifier::Standard;
    static inline std::string currentSongID;
    static inline GameDifficulty player1Difficulty = GameDifficulty::Easy;
    static inline GameDifficulty player2Difficulty = GameDifficulty::Easy;
};

}  // namespace Kinetra::Gameplay
