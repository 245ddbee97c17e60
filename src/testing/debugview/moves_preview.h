// The moves preview: plays a song's moves on the players' grids over the live camera image, without
// the menus. It puts the game into the scene's mode, forces the fixed band sets (so the spots show the
// players' colours), loads the song (--song, else the first shipped one) into the music player, sets
// the difficulties, starts the run through the move manager and plays the music. Every score and
// miss is logged. Optionally the moves complete themselves.
//
// Scene fields: "moveManager", "mode" ("Solo", "Versus"), "bodyMode" ("FullBody", "ArmsOnly"),
// "p1Difficulty", "p2Difficulty" ("Easy", "Hard"), "autoComplete", "showGrid" (the cells' outlines),
// "statusText" (a Text for the running score; optional).
#pragma once

#include <string>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/object.h"
#include "engine/render/text.h"
#include "gameplay/moves/move_manager.h"

namespace Kinetra::Testing::DebugView {

class MovesPreview : public Engine::Component {
public:
    Engine::Live<Gameplay::MoveManager> moveManager;
    std::string mode = "Solo";
    std::string bodyMode = "FullBody";
    std::string p1Difficulty = "Easy";
    std::string p2Difficulty = "Easy";
    bool autoComplete = false;
    bool showGrid = true;
    Engine::Live<Engine::Text> statusText;

    int Scored(int player) const { return player == 0 ? scored_[0] : scored_[1]; }
    int Missed(int player) const { return player == 0 ? missed_[0] : missed_[1]; }

    void OnStart() override;
    void OnTeardown() override;

    template <typename Builder> static void Reflect(Builder& type) {
        type.Field("moveManager", &MovesPreview::moveManager)
            .Field("mode", &MovesPreview::mode)
            .Field("bodyMode", &MovesPreview::bodyMode)
            .Field("p1Difficulty", &MovesPreview::p1Difficulty)
            .Field("p2Difficulty", &MovesPreview::p2Difficulty)
            .Field("autoComplete", &MovesPreview::autoComplete)
            .Field("showGrid", &MovesPreview::showGrid)
            .Field("statusText", &MovesPreview::statusText);
    }

private:
    void Report(const char* what, int player, Gameplay::BaseMove<>& move);
    void ShowStatus();

    Engine::EventToken scoredToken_ = 0;
    Engine::EventToken missedToken_ = 0;
    bool listening_ = false;
    bool playing_ = false;
    int scored_[2] = {0, 0};
    int missed_[2] = {0, 0};
};

}  // namespace Kinetra::Testing::DebugView
