// Where a move is in its life: lead-in, alive, completed, failed, or paused with the game.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/event.h"
#include "gameplay/data/move_data.h"

namespace Kinetra::Gameplay {

enum class MoveState : std::int32_t { LEADIN = 0, ALIVE = 1, COMPLETED = 2, FAILED = 3, PAUSED = 4 };

// The value's name ("ALIVE"); empty for a value outside the enumeration.
constexpr std::string_view ToString(MoveState state) {
    switch (state) {
    case MoveState::LEADIN: return "LEADIN";
    case MoveState::ALIVE: return "ALIVE";
    case MoveState::COMPLETED: return "COMPLETED";
    case MoveState::FAILED: return "FAILED";
    case MoveState::PAUSED: return "PAUSED";
    }
    return {};
}

constexpr std::string_view ToString(MoveType type) {
    switch (type) {
    case MoveType::TOUCH: return "TOUCH";
    case MoveType::CLAP: return "CLAP";
    case MoveType::SWIPE: return "SWIPE";
    case MoveType::POSE: return "POSE";
    }
    return {};
}

// Every move raises this when its state changes. The move sounds, a layer above gameplay, listen to it
// (GameplaySfxManager), so moves need not know who plays them. Main thread only.
struct MoveLifecycle {
    static inline Engine::Event<MoveType, MoveState> OnMoveStateChanged;
};

// The other move sounds, the same way: a swipe's progress steps and a limb entering a pose's sub-spot.
// The sound layer sets the number of progress sounds while it listens (0: none, so no step plays).
struct MoveSounds {
    static inline int swipeHoverSoundCount = 0;
    static inline Engine::Event<int> OnSwipeProgress;
    static inline Engine::Event<> OnSubspotHover;
};

}  // namespace Kinetra::Gameplay
