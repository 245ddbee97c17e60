/*
 * Adds one round's result to the win totals that Winner and GetMatchWinner compare.
 */
#include "core/team_mode_configuration.h"

#include <stdexcept>
#include <string>

namespace Kinetra::Gameplay {

void TeamModeConfiguration::AddWin(Team winner) {
    switch (winner) {
    case Team::None: break;
    case Team::One: ++team1Wins; break;
    case Team::Two: ++team2Wins; break;
    case Team::Tie: ++team1Wins; ++team2Wins; break;
    default:
        throw std::invalid_argument("No implementation to adding winner of type: " + std::to_string(static_cast<int>(winner)));
    }
    // Reached only for a known value; a throw above leaves the previous winner in place.
    lastRoundWinner = winner;
}

}  // namespace Kinetra::Gameplay
