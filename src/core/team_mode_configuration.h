// The rounds of a team match: how many, which one is playing, and how many each team has won. Team
// selection sets the match up (InitializeRounds); the gameplay run counts rounds and records winners;
// the results read them. Lives for the whole process.
#pragma once

#include <cstdint>

namespace Kinetra::Gameplay {

enum class Team : std::int32_t { None = 0, One = 1, Two = 2, Tie = 3 };

class TeamModeConfiguration {
public:
    static constexpr int MinPlayers = 3;
    static constexpr int MaxPlayers = 8;

    static inline int totalRounds = 0;
    static inline int currentRound = 0;
    static inline int team1Wins = 0;
    static inline int team2Wins = 0;
    static inline Team lastRoundWinner = Team::None;

    // 3 rounds for 3-4 players, 5 for 5-6, 7 for 7-8.
    static int GetRoundsByPlayerCount(int players) { return players <= 4 ? 3 : players <= 6 ? 5 : 7; }
    static void InitializeRounds(int players) {
        totalRounds = GetRoundsByPlayerCount(players);
        RestartMatch();
    }
    static void RestartMatch() {
        currentRound = 0;
        team1Wins = team2Wins = 0;
        lastRoundWinner = Team::None;
    }
    // A tie counts a round for both teams.
    static void RecordRoundWinner(Team team) {
        lastRoundWinner = team;
        if (team == Team::One || team == Team::Tie) ++team1Wins;
        if (team == Team::Two || team == Team::Tie) ++team2Wins;
    }
    // The team that has won more than half the rounds; Tie when both have; None while undecided.
    static Team GetMatchWinner() {
        const int needed = totalRounds / 2 + 1;
        const bool one = team1Wins >= needed, two = team2Wins >= needed;
        if (one && two) return Team::Tie;
        if (one) return Team::One;
        if (two) return Team::Two;
        return Team::None;
    }
};

}  // namespace Kinetra::Gameplay
