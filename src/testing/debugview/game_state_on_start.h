// Puts the game into a mode and state when its scene starts, for scenes opened on their own (a debug
// view started with --scene) that need what the menus would have set: tracking runs and bands are
// learned only in Calibration, Tutorial, Play and SongSelection.
//
// Scene fields: "state" (a GameState name, e.g. "Calibration"), "mode" (a GameMode name, e.g.
// "Versus"; empty: left as it is), "bodyMode" ("FullBody" or "ArmsOnly"; empty: left as it is).
// An unknown name is logged and that setting is left alone.
#pragma once

#include <string>

#include "engine/component.h"

namespace Kinetra::Testing::DebugView {

class GameStateOnStart : public Engine::Component {
public:
    std::string state = "Calibration";
    std::string mode;
    std::string bodyMode;

    // Mode and body mode first, so the player manager has its players when the state starts tracking.
    void OnStart() override;

    template <typename Builder> static void Reflect(Builder& type) {
        type.Field("state", &GameStateOnStart::state)
            .Field("mode", &GameStateOnStart::mode)
            .Field("bodyMode", &GameStateOnStart::bodyMode);
    }
};

}  // namespace Kinetra::Testing::DebugView
