// What a finished `--play` run reports for scripts: one line per player on stdout and, with
// `--results-json PATH`, the same as JSON. The line is
//     player 1: 87.5% spots 28/30 claps 4/4 straight 6/7 curved 4/5 poses 6/8 minigame 5/6 winner
// (the total with one decimal, the six counters, "winner" only in two-player modes for the player
// who won overall).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "gameplay/data/player_scoring_data.h"

namespace Kinetra::Game {

struct PlayerResult {
    int player = 1;  // 1-based
    Gameplay::Data::PlayerScoringData scoring;
};

struct PlayResults {
    std::string song;        // folder name
    std::string mode;        // "solo", "versus", "team"
    std::string difficulty;  // "easy", "hard"
    std::string body;        // "full", "arms"
    bool twoPlayers = false;
    std::vector<PlayerResult> players;
};

std::string ResultsLine(const PlayerResult& result, bool twoPlayers);
nlohmann::json ResultsJson(const PlayResults& results);
// Written whole or not at all; the error text ("" when written) names the path.
std::string WriteResultsJson(const std::filesystem::path& path, const PlayResults& results);

}  // namespace Kinetra::Game
