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
    static inline Team& mostRecentWinner = lastRoundWinner;

    // Fewer than 3 players: 3 rounds; else the player count (at most 8) made odd by taking one off.
    static int GetRoundsByPlayerCount(int playerCount) {
        if (playerCount < MinPlayers) return 3;
        const int players = playerCount < MaxPlayers ? playerCount : MaxPlayers;
        return players % 2 == 1 ? players : players - 1;
    }
    static void InitializeRounds(int numberOfRounds) {
        totalRounds = numberOfRounds;
        ReinitializeRounds();
    }
    // A new match of as many rounds.
    static void ReinitializeRounds() {
        currentRound = 0;
        team1Wins = team2Wins = 0;
        lastRoundWinner = Team::None;
    }
    static void RestartMatch() { ReinitializeRounds(); }
    // A tie counts a round for both teams; None records only that nobody won. Any other value throws
    // std::invalid_argument.
    static void AddWin(Team winner);
    static void RecordRoundWinner(Team team) { AddWin(team); }
    // None until every round is played; then the team with more wins, or Tie.
    static Team Winner() {
        if (team1Wins + team2Wins < totalRounds) return Team::None;
        if (team1Wins > team2Wins) return Team::One;
        if (team2Wins > team1Wins) return Team::Two;
        return Team::Tie;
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
