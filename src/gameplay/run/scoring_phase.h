// The sections of the results, in the order they show.
#pragma once

#include <cstdint>

namespace Kinetra::Gameplay {

enum class ScoringPhase : std::int32_t { Init = 0, Spots = 1, Swipes = 2, Poses = 3, Minigame = 4, Teams = 5, Final = 6 };

const char* ToString(ScoringPhase phase);

}  // namespace Kinetra::Gameplay
