/*
 * Turns the scores of a finished run into a text line per player and a JSON document that is
 * written to disk. Both forms read the same scoring data, share one test for the winner and round
 * the total through the same printf format. WriteResultsJson builds the document with ResultsJson
 * and hands the text to the atomic file writer.
 */
#include "game/play_results.h"

#include <cstdio>

#include "engine/file_writer.h"

namespace Kinetra::Game {
namespace {

// In a one-player run the score's own winner flag is ignored.
bool Winner(const PlayerResult& result, const bool twoPlayers) { return twoPlayers && result.scoring.didWinOverall; }

// nlohmann::json reads a list of pairs that each start with a string as an object, so this gives
// {"hit": 28, "total": 30}, not nested arrays.
nlohmann::json Counter(const int hit, const int total) { return {{"hit", hit}, {"total", total}}; }

}  // namespace

std::string ResultsLine(const PlayerResult& result, const bool twoPlayers) {
    const Gameplay::Data::PlayerScoringData& s = result.scoring;
    char line[256];
    std::snprintf(line, sizeof line, "player %d: %.1f%% spots %d/%d claps %d/%d straight %d/%d curved %d/%d poses %d/%d minigame %d/%d%s",
                  result.player, static_cast<double>(s.TotalPercent()), s.spotsHit, s.spotsTotal, s.clapsHit, s.clapsTotal,
                  s.straightSwipesHit, s.straightSwipesTotal, s.curvedSwipesHit, s.curvedSwipesTotal, s.posesHit, s.posesTotal,
                  s.minigameHit, s.minigameTotal, Winner(result, twoPlayers) ? " winner" : "");
    return line;
}

nlohmann::json ResultsJson(const PlayResults& results) {
    nlohmann::json players = nlohmann::json::array();
    for (const PlayerResult& result : results.players) {
        const Gameplay::Data::PlayerScoringData& s = result.scoring;
        // The percentage as the line shows it (one decimal), so both agree to the digit.
        char percent[32];
        // A total of 87.46 becomes the text "87.5" and is parsed back to the number 87.5.
        std::snprintf(percent, sizeof percent, "%.1f", static_cast<double>(s.TotalPercent()));
        players.push_back({{"player", result.player},
                           {"totalPercent", std::stod(percent)},
                           {"spots", Counter(s.spotsHit, s.spotsTotal)},
                           {"claps", Counter(s.clapsHit, s.clapsTotal)},
                           {"straightSwipes", Counter(s.straightSwipesHit, s.straightSwipesTotal)},
                           {"curvedSwipes", Counter(s.curvedSwipesHit, s.curvedSwipesTotal)},
                           {"poses", Counter(s.posesHit, s.posesTotal)},
                           {"minigame", Counter(s.minigameHit, s.minigameTotal)},
                           {"winner", Winner(result, results.twoPlayers)}});
    }
    return {{"song", results.song},
            {"mode", results.mode},
            {"difficulty", results.difficulty},
            {"body", results.body},
            {"players", players}};
}

std::string WriteResultsJson(const std::filesystem::path& path, const PlayResults& results) {
    // The indent of 2 and the final newline make it a readable text file.
    const Engine::FileWriteResult written = Engine::WriteFileAtomically(path, ResultsJson(results).dump(2) + "\n");
    return written ? "" : written.error;
}

}  // namespace Kinetra::Game
