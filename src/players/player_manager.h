// Owns the one or two players of the game mode and decides, for every skeleton array tracking
// publishes, which skeleton belongs to which player: in a one-player game the skeleton nearest the
// image centre, with two players the skeletons nearest the left and right targets, which swap when
// the players cross over while the switch-sides modifier runs. Takes band colours over from the band
// calibration. Static, main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "bands/calibration/color_band_detection_manager.h"
#include "core/game_manager.h"
#include "engine/event.h"
#include "tracking/bodytracking/skeleton_array.h"
#include "players/player.h"

namespace Kinetra::Core::Player {

struct PossibleSkeletonMatch {
    int playerIndex = -1;
    int skeletonIndex = -1;
    float score = 0.0f;  // a distance; lower is better
};

class PlayerManager {
public:
    using Players = std::vector<std::unique_ptr<Player>>;
    using Calibrations = Calibration::ColorBandDetectionManager::Calibrations;

    static inline glm::vec2 PositionTargetLeft{0.25f, 0.5f};
    static inline glm::vec2 PositionTargetRight{0.75f, 0.5f};
    static inline glm::vec2 PositionTargetCenter{0.5f, 0.5f};
    static constexpr float CrossoverCloseEnoughThreshold = 0.35f;
    static inline bool awaitingCrossover = false;
    static inline bool didCrossover = false;
    static inline Players players;

    static inline Engine::Event<int> OnPlayerCountChanged;
    static inline Engine::Event<const Players&> OnPlayerPointsChanged;

    // Subscribes to the game state and mode, to tracking and to band detection, and hands band detection
    // the player count and the skeleton assignment; called once at start-up.
    static void Initialize();

    static int PlayerCount() { return static_cast<int>(players.size()); }
    static void ConfigureNewPlayers(int numberOfPlayers);
    static void GameModeChanged(GameManager::GameMode newGameMode);
    static void GameStateChanged(GameManager::GameState newGameState);
    static void ClearCalibrations();
    static bool AreAllPlayersCalibrated();

    static void TrackedPointsUpdated(const BodyTracking::SharedSkeletonArray& trackedPointsArray);
    // Once per frame: every player without a fresh skeleton (none in the newest array, or stale
    // skeletons: no camera image) counts a frame towards being hidden.
    static void TrackingFrameEnded(bool skeletonsFresh);
    // Skeleton index per player (index = player), -1 for none. Advances the crossover bookkeeping.
    static std::vector<int> GetBestSkeletonIndiciesForPlayers(int numPlayers, const BodyTracking::SkeletonArray& skeletons);
    // The same into `result`, reusing its storage.
    static void GetBestSkeletonIndiciesForPlayers(int numPlayers, const BodyTracking::SkeletonArray& skeletons,
                                                  std::vector<int>& result);

    // The skeleton per player that TrackedPointsUpdated chose for exactly this array (the same
    // object); -1 for every player, and false, for any other array. Band detection reads it rather
    // than choosing again: the choice moves the crossover bookkeeping.
    static bool AssignmentFor(const BodyTracking::SkeletonArray& skeletons, std::vector<int>& result);
    // AssignmentFor sized to `numPlayers`: what Initialize hands band detection as its skeleton assignment.
    static void AssignedSkeletonsForPlayers(int numPlayers, const BodyTracking::SkeletonArray& skeletons,
                                            std::vector<int>& result);

    // "Red,Yellow,LightGreen,DarkBlue"; a missing colour prints as White; none while the player lacks
    // a needed colour (or does not exist).
    static std::optional<std::string> GetBandConfig(int playerIndex);

    static void AllCalibrationsCompleted(const Calibrations& calibrations);
    static void PartialCalibrationReceived(const Calibrations& calibrations);
    static void ColorMatchesFound(const std::vector<Calibration::ColorBandMatches>& colorBandMatches);

private:
    static inline std::vector<PossibleSkeletonMatch> candidates;
    static inline std::vector<int> assignment;
    // The array `assignment` was made for.
    static inline BodyTracking::SharedSkeletonArray assignedPoints;
};

}  // namespace Kinetra::Core::Player
