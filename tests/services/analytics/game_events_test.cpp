/*
 * Checks the functions that turn the facts of a game into the key and text pairs of an analytics
 * payload. One fixed game is built for each mode. The key test compares whole ordered lists, so a
 * missing, extra or moved key fails, while the value test looks up single keys. No session or sink
 * takes part.
 */
#include "services/analytics/game_events.h"

#include <gtest/gtest.h>

namespace {

using namespace Kinetra::Analytics;
using GameMode = Kinetra::Core::GameManager::GameMode;
using BodyMode = Kinetra::Core::GameManager::BodyMode;
using Kinetra::Gameplay::GameDifficulty;

std::vector<std::string> Keys(const Metrics& metrics) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : metrics) keys.push_back(key);
    return keys;
}

// A missing key gives a marker and not an empty string, because an empty value is a real result
// here, as for p1profileId.
std::string ValueOf(const Metrics& metrics, const std::string& key) {
    for (const auto& [name, value] : metrics)
        if (name == key) return value;
    return "<absent>";
}

// Player 2 is filled in whatever the mode, so Solo and Team have to leave those keys out because
// of the mode and not for want of data.
GameFacts Game(GameMode mode) {
    GameFacts game;
    game.gameId = "g-1";
    game.mode = mode;
    game.bodyMode = BodyMode::ArmsOnly;
    game.songName = "Neon Step";
    // Several scores are chosen for their text: 99.9f must give "99.9", 100.0f "100" with no
    // decimal part, and 33.3f "33.3" with no stray float digits.
    game.player1 = {"", GameDifficulty::Hard, "Red,Yellow", {99.9f, 100.0f, 50.0f, 0.0f, 12.5f, 33.3f, 1.0f}, 2};
    game.player2 = {"p2-id", GameDifficulty::Null, "Pink,Purple", {10.0f, 0, 0, 0, 0, 0, 0}, 0};
    return game;
}

// Keys are compared letter for letter, p1StriaghtSwipeScore included, so a spelling changed only
// here or only in the payload code fails the test.
const std::vector<std::string> P1Scores = {"p1OverallScore", "p1SpotScore", "p1ClapScore", "p1StriaghtSwipeScore",
                                           "p1CurvedSwipeScore", "p1PoseScore", "p1MiniGameScore", "p1MovebackWarningsCount"};
const std::vector<std::string> P2Scores = {"p2OverallScore", "p2SpotScore", "p2ClapScore", "p2StriaghtSwipeScore",
                                           "p2CurvedSwipeScore", "p2PoseScore", "p2MiniGameScore", "p2MovebackWarningsCount"};

// Appends to its own copy of the first list, so startCommon can serve several rows unchanged.
std::vector<std::string> Join(std::vector<std::string> first, const std::vector<std::string>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

TEST(GameEvents, KeysFollowTheGameMode) {
    struct Row {
        const char* name;
        GameMode mode;
        std::vector<std::string> start;
        std::vector<std::string> end;
    };
    const std::vector<std::string> startCommon = {"gameId", "gameMode", "bodyMode", "songName", "p1BandNames", "p1Difficulty"};
    // Solo adds player 1's id. Versus adds player 2's id, bands and difficulty at the start and a
    // second set of scores at the end. Team names no profile at all but still reports player 1's
    // scores. bodyMode is sent at the start only.
    const Row rows[] = {
        {"solo", GameMode::Solo, Join(startCommon, {"p1profileId"}), Join({"gameId", "gameMode", "songName", "p1profileId"}, P1Scores)},
        {"versus", GameMode::Versus, Join(startCommon, {"p1profileId", "p2profileId", "p2BandNames", "p2Difficulty"}),
         Join(Join({"gameId", "gameMode", "songName", "p1profileId", "p2profileId"}, P1Scores), P2Scores)},
        {"team", GameMode::Team, startCommon, Join({"gameId", "gameMode", "songName"}, P1Scores)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Keys(GameStartMetrics(Game(row.mode))), row.start);
        EXPECT_EQ(Keys(GameEndMetrics(Game(row.mode))), row.end);
    }
}

TEST(GameEvents, ValuesAreTextInTheServicesForms) {
    const auto start = GameStartMetrics(Game(GameMode::Versus));
    EXPECT_EQ(ValueOf(start, "gameMode"), "Versus");
    EXPECT_EQ(ValueOf(start, "bodyMode"), "ArmsOnly");
    EXPECT_EQ(ValueOf(start, "p1Difficulty"), "Hard");
    // A Null difficulty is sent as text and not left out, so the Versus key list stays the same.
    EXPECT_EQ(ValueOf(start, "p2Difficulty"), "NULL");
    EXPECT_EQ(ValueOf(start, "p1profileId"), "") << "no profile chosen: an empty id";
    EXPECT_EQ(ValueOf(start, "p2profileId"), "p2-id");
    const auto end = GameEndMetrics(Game(GameMode::Solo));
    EXPECT_EQ(ValueOf(end, "p1OverallScore"), "99.9");
    EXPECT_EQ(ValueOf(end, "p1SpotScore"), "100");
    EXPECT_EQ(ValueOf(end, "p1PoseScore"), "33.3");
    EXPECT_EQ(ValueOf(end, "p1MovebackWarningsCount"), "2");
    // Flags and counts travel as text too, and true is written "True" with a capital.
    EXPECT_EQ(CalibrationCompleteMetrics(true, 3), (Metrics{{"calibBandsDetected", "True"}, {"calibAttemptCount", "3"}}));
    EXPECT_EQ(VideoSaveMetrics("Neon Step", "g-1"), (Metrics{{"songName", "Neon Step"}, {"gameId", "g-1"}}));
}

}  // namespace
