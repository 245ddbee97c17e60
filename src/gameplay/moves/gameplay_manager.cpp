/*
 * Tallies scored and missed moves per player by listening to the two process-wide events between
 * OnEnable and OnDisable. The totals stay readable after a disable and are zeroed by the next
 * enable.
 */
#include "gameplay/moves/gameplay_manager.h"

namespace Kinetra::Gameplay {
namespace {

bool InRange(int playerIndex) { return playerIndex >= 0 && playerIndex < GameplayManager::MaxPlayers; }

}  // namespace

// An index other than 0 or 1 reads as 0 and never reaches the array.
int GameplayManager::ScoredCount(int playerIndex) const {
    return InRange(playerIndex) ? scored_[static_cast<std::size_t>(playerIndex)] : 0;
}

int GameplayManager::MissedCount(int playerIndex) const {
    return InRange(playerIndex) ? missed_[static_cast<std::size_t>(playerIndex)] : 0;
}

void GameplayManager::OnEnable() {
    scored_.fill(0);
    missed_.fill(0);
    // A repeated enable resets the totals but must not subscribe again, or one move would count
    // twice.
    if (listening_) return;
    scoredToken_ = playerScored.Subscribe([this](int player, BaseMove<>&) {
        if (InRange(player)) ++scored_[static_cast<std::size_t>(player)];
    });
    missedToken_ = playerMissed.Subscribe([this](int player, BaseMove<>&) {
        if (InRange(player)) ++missed_[static_cast<std::size_t>(player)];
    });
    listening_ = true;
}

void GameplayManager::OnDisable() {
    if (!listening_) return;
    playerScored.Unsubscribe(scoredToken_);
    playerMissed.Unsubscribe(missedToken_);
    listening_ = false;
}

}  // namespace Kinetra::Gameplay
