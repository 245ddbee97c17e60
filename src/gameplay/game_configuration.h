// The small shared configuration a run reads: difficulty per player and the current modifier.
#pragma once
#include <cstdint>
#include <string>

#include "core/game_difficulty.h"

namespace Kinetra::Gameplay {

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
    static GameplayModifier CurrentGameplayModifier() { return gameplayModifier; }
    static void SetGameplayModifier(GameplayModifier newModifier) { gameplayModifier = newModifier; }

    static inline GameplayModifier gameplayModifier = GameplayModifier::Standard;
    static inline std::string currentSongID;
    static inline GameDifficulty player1Difficulty = GameDifficulty::Easy;
    static inline GameDifficulty player2Difficulty = GameDifficulty::Easy;
};

}  // namespace Kinetra::Gameplay
