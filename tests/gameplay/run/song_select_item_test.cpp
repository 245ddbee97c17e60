/*
 * Checks the plain functions behind one song's entry in the selection list: which best score it
 * shows, how the score reads as a percentage, when a crown appears, and what initials and cover
 * image are generated for it. The functions are called directly on small values, with no world or
 * widgets, so the tests share no state and can run in any order. The score, percentage and crown
 * rules are tables of rows, and SCOPED_TRACE puts the row's label into a failure message.
 */
#include "gameplay/run/song_select_item.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace Kinetra::Gameplay {
namespace {

using Core::HighScores::HighScoreEntry;
using Core::HighScores::HighScoreTable;

TEST(SongSelectItemBest, EasyUnlessHardIsAtLeastAsGoodOrAlone) {
    struct Case {
        const char* name;
        std::vector<HighScoreEntry> easy;
        std::vector<HighScoreEntry> hard;
        bool any;
        std::string player;
        GameDifficulty difficulty;
    };
    const std::vector<Case> cases = {
        {"no entries", {}, {}, false, "", GameDifficulty::Easy},
        {"Easy alone", {{"a", 50}}, {}, true, "a", GameDifficulty::Easy},
        {"Hard alone", {}, {{"b", 40}}, true, "b", GameDifficulty::Hard},
        {"Easy above Hard", {{"a", 90}}, {{"b", 40}}, true, "a", GameDifficulty::Easy},
        {"Easy below Hard", {{"a", 30}}, {{"b", 40}}, true, "b", GameDifficulty::Hard},
        {"equal scores show Hard", {{"a", 40}}, {{"b", 40}}, true, "b", GameDifficulty::Hard},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        HighScoreTable table;
        table.easyScores = row.easy;
        table.hardScores = row.hard;
        // The arms-only lists hold the opposite, so a mix-up of the body mode shows.
        table.handsOnlyEasyScores = {{"x", 99}};
        // 99 beats the scores in these rows, so reading the arms-only list here would name "x",
        // and would set any for the row without entries.
        const BestShown shown = ChooseBestShown(&table, false);
        EXPECT_EQ(shown.any, row.any);
        // Without a best there is no player or difficulty to compare; that row's remaining values
        // are only fillers.
        if (!row.any) continue;
        EXPECT_EQ(shown.playerID, row.player);
        EXPECT_EQ(shown.difficulty, row.difficulty);
    }
    HighScoreTable armsOnly;
    armsOnly.easyScores = {{"a", 10}};
    armsOnly.handsOnlyHardScores = {{"z", 70}};
    // With the arms-only mode on, the 10 in the body-mode list must be passed over.
    EXPECT_EQ(ChooseBestShown(&armsOnly, true).playerID, "z");
    EXPECT_FALSE(ChooseBestShown(nullptr, false).any);
}

TEST(SongSelectItemBest, PercentIsTheWholePartInTwoDigitsAtLeast) {
    struct Case {
        float score;
        const char* text;
    };
    // The fraction is cut off, not rounded: 99.99 stays "99%", so "100%" needs the full score.
    // Values below zero are held at "00%".
    for (const Case& row : {Case{7.9f, "07%"}, Case{0, "00%"}, Case{87.2f, "87%"}, Case{99.99f, "99%"}, Case{100, "100%"},
                            Case{-3, "00%"}}) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(TotalScoreText(row.score), row.text);
    }
}

TEST(SongSelectItemBest, ACrownOnlyForAPlayerPlayingNow) {
    struct Case {
        const char* name;
        std::string entry, player1, player2;
        bool versus;
        bool crown;
    };
    // An empty ID never earns a crown, even though it equals the empty player IDs. Player 2's ID
    // counts only in Versus: the two "p2" rows differ in nothing else.
    const std::vector<Case> cases = {
        {"player 1's best", "p1", "p1", "", false, true},
        {"nobody chosen and an anonymous best", "", "", "", false, false},
        {"anonymous best in Versus without profiles", "", "", "", true, false},
        {"player 2's best in Versus", "p2", "p1", "p2", true, true},
        {"player 2's best in Solo", "p2", "p1", "p2", false, false},
        {"someone else's best", "p3", "p1", "p2", true, false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ShowsCrown(row.entry, row.player1, row.player2, row.versus), row.crown);
    }
}

TEST(SongSelectItemCard, InitialsAndAGradientThatFollowsTheGuid) {
    EXPECT_EQ(TitleInitials("Neon Step"), "NS");
    // Extra spaces make no empty initials, lower case is raised, and the third word is ignored.
    EXPECT_EQ(TitleInitials("  pulse   runner  fast"), "PR");
    EXPECT_EQ(TitleInitials(""), "");
    const auto a = FallbackCoverImage("707c5778-bda3-57d9-a68b-22747b9c2ff9", 16);
    const auto again = FallbackCoverImage("707c5778-bda3-57d9-a68b-22747b9c2ff9", 16);
    const auto b = FallbackCoverImage("b9363c33-ea5f-57eb-bcb0-5627b20415dc", 16);
    EXPECT_EQ(a.rgba, again.rgba);
    EXPECT_NE(a.rgba, b.rgba);
    // The first three bytes of two opposite corners must differ, which a single flat colour would
    // fail.
    EXPECT_NE(std::vector<std::uint8_t>(a.Pixel(0, 0), a.Pixel(0, 0) + 3), std::vector<std::uint8_t>(a.Pixel(15, 15), a.Pixel(15, 15) + 3));
}

}  // namespace
}  // namespace Kinetra::Gameplay
