// Where a move is in its life: lead-in while the music approaches its time, alive for its lifespan,
// then completed or failed; paused with the game.
#pragma once

#include <cstdint>
#include <string_view>

namespace Kinetra::Gameplay {

enum class MoveState : std::int32_t { LEADIN = 0, ALIVE = 1, COMPLETED = 2, FAILED = 3, PAUSED = 4 };

constexpr std::string_view ToString(MoveState state) {
    switch (state) {
        case MoveState::LEADIN: return "LEADIN";
        case MoveState::ALIVE: return "ALIVE";
        case MoveState::COMPLETED: return "COMPLETED";
        case MoveState::FAILED: return "FAILED";
        case MoveState::PAUSED: return "PAUSED";
    }
    return "?";
}

// The move has ended and stays so until its object goes.
constexpr bool HasEnded(MoveState state) { return state == MoveState::COMPLETED || state == MoveState::FAILED; }

}  // namespace Kinetra::Gameplay
