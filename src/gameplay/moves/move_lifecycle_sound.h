// Where moves ask for their lifecycle sounds: every state change of a move calls Play with the move's
// kind and its new state. The game's sound-effect manager binds itself here (`handler`); until one
// is bound the calls are dropped, so moves never depend on the sound layer being present.
#pragma once

#include <functional>

#include "gameplay/data/move_data.h"
#include "gameplay/moves/move_state.h"

namespace Kinetra::Gameplay {

class MoveLifecycleSound {
public:
    using Handler = std::function<void(MoveType type, MoveState state)>;
    static inline Handler handler;

    static void Play(MoveType type, MoveState state) {
        if (handler) handler(type, state);
    }
};

}  // namespace Kinetra::Gameplay
