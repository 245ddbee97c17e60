// The difficulty a player plays a song at. Low in the layers because the high-score store keys its
// lists by it and the gameplay configuration holds each player's choice.
#pragma once
#include <cstdint>

namespace Kinetra::Gameplay {

// "NULL" in the song data; a C++ macro owns that name.
enum class GameDifficulty : std::int32_t { Null = -1, Easy = 0, Hard = 1 };

}  // namespace Kinetra::Gameplay
