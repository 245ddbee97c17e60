// The two process-wide results of moves: a player scored a move, a player missed one. Raised by the
// moves themselves (completion, and removal after a failure); the gameplay run's scoring listens
// (`GameplayManager::playerScored` / `playerMissed` name the same two events).
#pragma once

#include "engine/event.h"
#include "gameplay/moves/base_move_fwd.h"

namespace Engine {
class Node;
}

namespace Kinetra::Gameplay {

// (player index, move)
class PlayerScoredEvent : public Engine::Event<int, BaseMove<>&> {};
class PlayerMissedEvent : public Engine::Event<int, BaseMove<>&> {};

struct MoveResults {
    static inline PlayerScoredEvent playerScored;
    static inline PlayerMissedEvent playerMissed;
    // A move object (the move's own, or the container a kind builds around it) leaves play: whoever
    // lists live moves (the move manager, the tutorial) takes it off its list.
    static inline Engine::Event<const Engine::Node&> moveObjectRemoved;
};

// What the move manager enables when a run starts: the scene's gameplay run, which lives a layer
// above the moves (it plays sounds, shows results and submits scores).
class GameplayRun {
public:
    virtual ~GameplayRun() = default;
};

}  // namespace Kinetra::Gameplay
