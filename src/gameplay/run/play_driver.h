// A run without song selection (`--play SONG`): in the gameplay scene it puts the game into the asked
// mode and body mode, forces the fixed band sets (as calibration would; after a calibration that ran,
// it keeps the calibrated players), loads the song into the
// audio system's music player, sets the difficulties and starts the run through the move manager.
// In `Team`, until team selection sets the match up, a match of the fewest players' rounds is used.
// Enter presses the results' focused button.
//
// The request is process-wide (set by the executable before the scene loads); with none, the driver
// does nothing (song selection will start the run then). Main thread only.
#pragma once

#include <optional>
#include <string>

#include "core/game_configuration.h"
#include "core/game_manager.h"
#include "engine/component.h"
#include "engine/event.h"

namespace Kinetra::Gameplay {

struct PlayRequest {
    std::string song;  // folder name or guid
    Core::GameManager::GameMode mode = Core::GameManager::GameMode::Solo;
    GameDifficulty difficulty = GameDifficulty::Easy;
    Core::GameManager::BodyMode body = Core::GameManager::BodyMode::FullBody;
    bool autoComplete[2] = {false, false};
    // Calibration ran first (the demonstration): its players, mode and band colours are kept.
    bool calibrated = false;
};

// `--mode` / `--body` without `--play`: the screen started with `--scene` sets them on its first frame
// and forces the fixed band sets, as calibration would have (SceneModeDriver).
struct SceneModeRequest {
    std::optional<Core::GameManager::GameMode> mode;
    std::optional<Core::GameManager::BodyMode> body;
};
// Set by the executable before the first scene loads.
inline std::optional<SceneModeRequest> sceneModeRequest;

// Case-insensitive names: "solo", "Versus", "TEAM"; "easy", "hard"; "full", "arms". Throws
// std::invalid_argument naming the value and the choices.
Core::GameManager::GameMode ParsePlayMode(const std::string& text);
GameDifficulty ParsePlayDifficulty(const std::string& text);
Core::GameManager::BodyMode ParsePlayBody(const std::string& text);
// "1", "2", "1,2".
void ParseAutoComplete(const std::string& text, bool (&players)[2]);

// Applies sceneModeRequest once per process, on its first start.
class SceneModeDriver : public Engine::Component {
public:
    void OnStart() override;
    template <typename Builder> static void Reflect(Builder&) {}
};

class PlayDriver : public Engine::Component {
public:
    static inline std::optional<PlayRequest> request;
    // Set when the asked run cannot start (no such song, no sound, the song fails to load).
    static inline std::string failure;

    void OnStart() override;
    void OnUpdate() override;
    void OnTeardown() override;

    template <typename Builder> static void Reflect(Builder&) {}

private:
    void Fail(const std::string& message);
    bool started_ = false;
};

}  // namespace Kinetra::Gameplay
