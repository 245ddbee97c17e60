// The per-player switchboard of distance warnings: whether each player's warnings may show now, and
// how many warnings each player was given during a song. Calibration, song selection, the tutorial
// and the run switch it; the proximity watcher reads it and reports what it issued. Main thread only.
#pragma once

#include "engine/event.h"

namespace Kinetra::Core {

class PlayerWarningsManager {
public:
    // Raised on every set, also with an unchanged value.
    static inline Engine::Event<bool> onP1WarningsAllowedChanged;
    static inline Engine::Event<bool> onP2WarningsAllowedChanged;
    static inline Engine::Event<int> onWarningIssued;
    static inline Engine::Event<int> onWarningRemoved;

    static bool P1WarningsAllowed() { return p1WarningsAllowed; }
    static bool P2WarningsAllowed() { return p2WarningsAllowed; }
    static void SetP1WarningsAllowed(bool allowed);
    static void SetP2WarningsAllowed(bool allowed);
    // Player 0 reads player 1's flag; any other index player 2's.
    static bool WarningsAllowed(int playerIndex) { return playerIndex == 0 ? p1WarningsAllowed : p2WarningsAllowed; }

    // Both players' flags, each raising its event.
    static void SetPlayerWarningsAvailable(bool allowed);
    static void ResetCounters();
    // Raises onWarningIssued, then counts it (any index but 0 counts for player 2).
    static void OnWarningIssued(int playerIndex);
    static void OnWarningRemoved(int playerIndex);
    static int GetWarningsCount(int playerIndex) { return playerIndex == 0 ? p1Warnings : p2Warnings; }

    // The launch state (tests).
    static void Reset();

private:
    static inline bool p1WarningsAllowed = true;
    static inline bool p2WarningsAllowed = true;
    static inline int p1Warnings = 0;
    static inline int p2Warnings = 0;
};

}  // namespace Kinetra::Core
