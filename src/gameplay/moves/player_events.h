// The two process-wide results of moves: a player scored a move, a player missed one. Raised by the
// moves themselves (completion, and removal after a failure); scoring listens.
#pragma once

#include "engine/event.h"
#include "gameplay/moves/base_move_fwd.h"

namespace Kinetra::Gameplay {

// (player index, move)
class PlayerScoredEvent : public Engine::Event<int, BaseMove<>&> {};
class PlayerMissedEvent : public Engine::Event<int, BaseMove<>&> {};

}  // namespace Kinetra::Gameplay
