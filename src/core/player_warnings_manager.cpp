/*
 * Stores each player's warning permission and count in process-wide statics and tells listeners
 * about changes. Setters write the flag before raising, so a handler that reads it back sees the
 * new value.
 */
#include "core/player_warnings_manager.h"

namespace Kinetra::Core {

void PlayerWarningsManager::SetP1WarningsAllowed(const bool allowed) {
    p1WarningsAllowed = allowed;
    onP1WarningsAllowedChanged.Raise(allowed);
}

void PlayerWarningsManager::SetP2WarningsAllowed(const bool allowed) {
    p2WarningsAllowed = allowed;
    onP2WarningsAllowedChanged.Raise(allowed);
}

void PlayerWarningsManager::SetPlayerWarningsAvailable(const bool allowed) {
    SetP1WarningsAllowed(allowed);
    SetP2WarningsAllowed(allowed);
}

void PlayerWarningsManager::ResetCounters() {
    p1Warnings = 0;
    p2Warnings = 0;
}

// Handlers run before the count goes up: during a player's first warning GetWarningsCount still
// gives 0.
void PlayerWarningsManager::OnWarningIssued(const int playerIndex) {
    onWarningIssued.Raise(playerIndex);
    if (playerIndex == 0)
        ++p1Warnings;
    else
        ++p2Warnings;
}

void PlayerWarningsManager::OnWarningRemoved(const int playerIndex) { onWarningRemoved.Raise(playerIndex); }

// Writes the flags directly, so no change event is raised.
void PlayerWarningsManager::Reset() {
    p1WarningsAllowed = true;
    p2WarningsAllowed = true;
    ResetCounters();
}

}  // namespace Kinetra::Core
