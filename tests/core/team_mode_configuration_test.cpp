#include "core/team_mode_configuration.h"

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace Kinetra::Gameplay {
namespace {

TEST(TeamModeConfiguration, RoundsByPlayerCount) {
    const int expected[] = {3, 3, 3, 3, 3, 5, 5, 7, 7, 7};
    for (int players = 0; players <= 9; ++players) {
        SCOPED_TRACE(std::to_string(players) + " players");
        EXPECT_EQ(TeamModeConfiguration::GetRoundsByPlayerCount(players), expected[players]);
    }
}

TEST(TeamModeConfiguration, WinnerAfterTheRounds) {
    using T = Team;
    struct Case {
        const char* name;
        int rounds;
        std::vector<Team> results;
        Team winner;
    };
    const std::vector<Case> cases = {
        {"undecided while rounds remain", 3, {T::One, T::One}, T::None},
        {"team one wins", 3, {T::One, T::Two, T::One}, T::One},
        {"team two wins", 3, {T::Two, T::None, T::Two, T::Two}, T::Two},
        {"two ties end a three-round match as a tie", 3, {T::Tie, T::Tie}, T::Tie},
        {"a round nobody won counts for nobody", 3, {T::None, T::None}, T::None},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        TeamModeConfiguration::InitializeRounds(row.rounds);
        for (Team result : row.results) TeamModeConfiguration::AddWin(result);
        EXPECT_EQ(TeamModeConfiguration::Winner(), row.winner);
        EXPECT_EQ(TeamModeConfiguration::mostRecentWinner, row.results.back());
    }
    TeamModeConfiguration::ReinitializeRounds();
    EXPECT_EQ(TeamModeConfiguration::totalRounds, 3);
    EXPECT_EQ(TeamModeConfiguration::team1Wins + TeamModeConfiguration::team2Wins, 0);
    EXPECT_EQ(TeamModeConfiguration::mostRecentWinner, Team::None);
}

TEST(TeamModeConfiguration, AnInvalidWinnerIsAnErrorAndChangesNothing) {
    TeamModeConfiguration::InitializeRounds(3);
    TeamModeConfiguration::AddWin(Team::One);
    try {
        TeamModeConfiguration::AddWin(static_cast<Team>(7));
        FAIL() << "no error";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "No implementation to adding winner of type: 7");
    }
    EXPECT_EQ(TeamModeConfiguration::team1Wins, 1);
    EXPECT_EQ(TeamModeConfiguration::mostRecentWinner, Team::One);
}

}  // namespace
}  // namespace Kinetra::Gameplay
