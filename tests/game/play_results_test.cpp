// The results a finished --play run reports: the line scripts read and the JSON beside it.
#include "game/play_results.h"

#include <fstream>

#include <gtest/gtest.h>

#include "support/temporary_folder.h"

namespace Kinetra::Game {
namespace {

// Deals each total one move at a time, the first ones hit and the rest missed: Scoring(1, 2, ...)
// gives one spot hit, then one missed. Straight, curved and minigame moves are not dealt, so their
// counters stay 0/0 in the expected lines. The win flag keeps its default, which the rows below
// rely on being true.
Gameplay::Data::PlayerScoringData Scoring(int spots, int spotsTotal, int claps, int clapsTotal, int poses, int posesTotal) {
    Gameplay::Data::PlayerScoringData s;
    for (int index = 0; index < spotsTotal; ++index) index < spots ? s.OnSpotHit() : s.OnSpotMissed();
    for (int index = 0; index < clapsTotal; ++index) index < claps ? s.OnClapHit() : s.OnClapMissed();
    for (int index = 0; index < posesTotal; ++index) index < poses ? s.OnPoseHit() : s.OnPoseMissed();
    return s;
}

TEST(ResultsLine, ShowsTheTotalWithOneDecimalTheCountersAndTheWinnerOfTwoPlayerModes) {
    // One hit out of two spots is the 50.0% of the last row. The flag has to be cleared by hand,
    // as hits and misses alone do not make a loser here.
    Gameplay::Data::PlayerScoringData lost = Scoring(1, 2, 0, 0, 0, 0);
    lost.didWinOverall = false;
    struct Row {
        const char* name;
        PlayerResult result;
        bool twoPlayers;
        const char* expected;
    };
    // The Solo row and the winning Versus row carry the same counters and the same win flag, so
    // only twoPlayers can account for the trailing "winner".
    const Row rows[] = {
        {"nothing dealt is 0.0%, not NaN", {1, {}}, false,
         "player 1: 0.0% spots 0/0 claps 0/0 straight 0/0 curved 0/0 poses 0/0 minigame 0/0"},
        {"everything hit is 100.0%", {1, Scoring(3, 3, 1, 1, 1, 1)}, false,
         "player 1: 100.0% spots 3/3 claps 1/1 straight 0/0 curved 0/0 poses 1/1 minigame 0/0"},
        {"Solo never names a winner", {1, Scoring(2, 2, 0, 0, 0, 0)}, false,
         "player 1: 100.0% spots 2/2 claps 0/0 straight 0/0 curved 0/0 poses 0/0 minigame 0/0"},
        {"the overall winner of Versus", {2, Scoring(2, 2, 0, 0, 0, 0)}, true,
         "player 2: 100.0% spots 2/2 claps 0/0 straight 0/0 curved 0/0 poses 0/0 minigame 0/0 winner"},
        {"the loser of Versus", {1, lost}, true, "player 1: 50.0% spots 1/2 claps 0/0 straight 0/0 curved 0/0 poses 0/0 minigame 0/0"},
    };
    for (const Row& row : rows) {
        // Names the row in a failure message, since EXPECT_EQ lets the loop run on through the
        // remaining rows.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ResultsLine(row.result, row.twoPlayers), row.expected);
    }
}

TEST(ResultsJson, CarriesWhatTheLinesSayAndIsWrittenWhole) {
    PlayResults results{"warm-up", "versus", "hard", "arms", true, {{1, Scoring(1, 3, 1, 1, 0, 1)}, {2, Scoring(3, 3, 1, 1, 1, 1)}}};
    // Player 2 keeps the default flag, so the two entries must differ in "winner".
    results.players[0].scoring.didWinOverall = false;
    const nlohmann::json json = ResultsJson(results);
    EXPECT_EQ(json["song"], "warm-up");
    EXPECT_EQ(json["mode"], "versus");
    // Stops the test before players are indexed: on a const json, operator[] past the end is
    // undefined.
    ASSERT_EQ(json["players"].size(), 2u);
    const nlohmann::json& second = json["players"][1];
    EXPECT_EQ(second["player"], 2);
    EXPECT_DOUBLE_EQ(second["totalPercent"].get<double>(), 100.0);
    EXPECT_EQ(second["spots"], (nlohmann::json{{"hit", 3}, {"total", 3}}));
    EXPECT_EQ(second["winner"], true);
    EXPECT_EQ(json["players"][0]["winner"], false);
    // The JSON's total agrees with the line's one decimal.
    char shown[16];
    std::snprintf(shown, sizeof shown, "%.1f", json["players"][0]["totalPercent"].get<double>());
    EXPECT_NE(ResultsLine(results.players[0], true).find(std::string(shown) + "%"), std::string::npos);

    const KinetraTesting::TemporaryFolder folder("results");
    // The test does not create "out" itself; the write has to, and the refusal check below then
    // uses it as the folder standing in the way.
    const std::filesystem::path path = folder.Path() / "out" / "results.json";
    // An empty string means success; otherwise the returned text is the error.
    ASSERT_EQ(WriteResultsJson(path, results), "");
    std::ifstream file(path);
    // A file cut short would make parse throw, and equality covers every field, not just those
    // checked above.
    EXPECT_EQ(nlohmann::json::parse(file), json);
    // A folder where the file should be is refused, with the path named, and left alone.
    const std::string error = WriteResultsJson(folder.Path() / "out", results);
    EXPECT_NE(error.find("out"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_directory(folder.Path() / "out"));
}

}  // namespace
}  // namespace Kinetra::Game
