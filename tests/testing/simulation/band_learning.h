// Band calibration of two simulated players through the game's own managers, wired as at start-up:
// rendered frames of assets/sim/two-players.json, colour-preprocessed like the camera's read-back,
// broadcast with the skeletons a source makes of each frame. Each binary that uses it is a process of
// its own: the subscriptions made here last for the process.
#pragma once

#include <functional>
#include <span>
#include <vector>

#include "core/game_manager.h"
#include "testing/simulation/simulation.h"
#include "tracking/bodytracking/skeleton_array.h"

namespace Kinetra::Testing::Simulation {

// The skeletons tracking would publish for a frame; `poses` are the scripted people's poses at it.
using SkeletonSource = std::function<Core::BodyTracking::SharedSkeletonArray(const SimulatedFrame& frame, std::span<const Pose> poses)>;

struct LearningRun {
    int framesToComplete = -1;  // frames until the first completed announcement, -1 for never
    int completions = 0;
};

// Starts the managers once per process, as CoreSystems does.
void StartManagersOnce();

// A two-player calibration in `bodyMode` from the first `seconds` of the script; every frame is examined.
LearningRun CalibrateTwoPlayers(Core::GameManager::BodyMode bodyMode, double seconds, const SkeletonSource& skeletons);

// Player `playerIndex`'s locked colour per limb end (left hand, right hand, left foot, right foot).
std::vector<int> LockedColors(int playerIndex);

// Player 1 stands on the image's left and wears Red, Yellow, Pink, Purple; player 2 LightGreen,
// DarkBlue, DarkGreen, LightBlue.
inline const std::vector<int> playerOneBands{0, 1, 4, 5};
inline const std::vector<int> playerTwoBands{2, 3, 6, 7};

}  // namespace Kinetra::Testing::Simulation
