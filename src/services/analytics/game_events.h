// The payloads of the game's own events, built from plain facts so the screens that send them (the
// gameplay run, calibration, the recording) only gather the facts: keys in the service's order, with
// the player-2 keys only in Versus and no profile ids in Team. Values are text: enumerations by name,
// booleans "True"/"False", scores as the float's shortest decimal text.
#pragma once

#include <string>

#include "core/game_configuration.h"
#include "core/game_manager.h"
#include "services/analytics/analytics_event.h"

namespace Kinetra::Analytics {

struct PlayerScoreFacts {
    float overall = 0, spot = 0, clap = 0, straightSwipe = 0, curvedSwipe = 0, pose = 0, miniGame = 0;
};

struct PlayerGameFacts {
    std::string profileId;  // empty when no profile was chosen
    Gameplay::GameDifficulty difficulty = Gameplay::GameDifficulty::Easy;
    std::string bandNames;
    PlayerScoreFacts scores;
    int movebackWarnings = 0;
};

struct GameFacts {
    std::string gameId;
    Core::GameManager::GameMode mode = Core::GameManager::GameMode::Solo;
    Core::GameManager::BodyMode bodyMode = Core::GameManager::BodyMode::FullBody;
    std::string songName;
    PlayerGameFacts player1;
    PlayerGameFacts player2;
};

Metrics GameStartMetrics(const GameFacts& game);
Metrics GameEndMetrics(const GameFacts& game);
Metrics CalibrationCompleteMetrics(bool bandsDetected, int attempts);
Metrics VideoSaveMetrics(const std::string& songName, const std::string& gameId);

void ReportGameStart(const GameFacts& game);
void ReportGameEnd(const GameFacts& game);
void ReportCalibrationComplete(bool bandsDetected, int attempts);
void ReportVideoSave(const std::string& songName, const std::string& gameId);

// "Solo", "FullBody", "NULL", "True", "99.9".
std::string MetricText(Core::GameManager::GameMode mode);
std::string MetricText(Core::GameManager::BodyMode mode);
std::string MetricText(Gameplay::GameDifficulty difficulty);
std::string MetricText(bool value);
std::string MetricText(float score);

}  // namespace Kinetra::Analytics
