/*
 * Keeps the static list of players in step with the game mode and feeds it from tracking and band
 * calibration. A mode change replaces the players; each published skeleton array is then matched
 * to them, the result is stored together with the array it belongs to, and the chosen skeletons go
 * into the players' histories. The end of a tracking frame and band detection both read that
 * stored match instead of computing one. Matching also advances the two crossover flags, so how
 * often it runs matters.
 */
#include "players/player_manager.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "tracking/bodytracking/point_type_error.h"
#include "core/game_configuration.h"
#include "tracking/bodytracking/skeletal_point_manager.h"
#include "tracking/webcam/webcam_texture_manager.h"

namespace Kinetra::Core::Player {
namespace {

using Gameplay::GameplayConfiguration;
using Gameplay::GameplayModifier;

}  // namespace

// Creates no players itself; the list is filled when GameModeChanged calls ConfigureNewPlayers.
void PlayerManager::Initialize() {
    using Calibration::ColorBandDetectionManager;
    GameManager::OnGameStateChanged.Subscribe(&PlayerManager::GameStateChanged);
    GameManager::OnGameModeChanged.Subscribe(&PlayerManager::GameModeChanged);
    BodyTracking::SkeletalPointManager::OnTrackedPointsUpdated.Subscribe(&PlayerManager::TrackedPointsUpdated);
    BodyTracking::SkeletalPointManager::OnTrackingFrameEnded.Subscribe(&PlayerManager::TrackingFrameEnded);
    ColorBandDetectionManager::OnColorBandsDetectionUpdated.Subscribe(&PlayerManager::PartialCalibrationReceived);
    ColorBandDetectionManager::OnColorBandsDetectionCompleted.Subscribe(&PlayerManager::AllCalibrationsCompleted);
    ColorBandDetectionManager::OnColorMatchesFound.Subscribe(&PlayerManager::ColorMatchesFound);
    // Band detection sits below the players and never names them: it hears the player count and uses the
    // skeleton assignment through what this layer hands it.
    OnPlayerCountChanged.Subscribe(&ColorBandDetectionManager::PlayerCountChanged);
    ColorBandDetectionManager::skeletonsForPlayers = &PlayerManager::AssignedSkeletonsForPlayers;
}

void PlayerManager::ConfigureNewPlayers(int numberOfPlayers) {
    // Built aside and then moved in, so the old players survive if an allocation throws. The move
    // destroys them, and a Player or PointAccessor pointer kept from before must not be used
    // afterwards.
    Players fresh;
    for (int index = 0; index < numberOfPlayers; ++index) fresh.push_back(std::make_unique<Player>(index));
    players = std::move(fresh);
    // The old assignment was for the old players.
    assignedPoints.reset();
    // Raised after the swap, so a handler that asks PlayerCount gets the new number.
    OnPlayerCountChanged.Raise(numberOfPlayers);
}

void PlayerManager::GameModeChanged(GameManager::GameMode newGameMode) {
    using Mode = GameManager::GameMode;
    // Players are rebuilt even when their number stays the same: going from Versus to Team drops
    // histories and learned colours.
    switch (newGameMode) {
        case Mode::Solo: ConfigureNewPlayers(1); return;
        case Mode::Versus:
        case Mode::Team: ConfigureNewPlayers(2); return;
    }
    throw BodyTracking::UnhandledValueError("No implementation for game mode: ", static_cast<int>(newGameMode));
}

void PlayerManager::GameStateChanged(GameManager::GameState newGameState) {
    using State = GameManager::GameState;
    switch (newGameState) {
        case State::Calibration:
            // Of the handled states only this one resets anything; pausing or returning to song
            // selection keeps the colours.
            ClearCalibrations();
            // A song left during its switch-sides phase must not carry its crossover into the next calibration.
            awaitingCrossover = false;
            didCrossover = false;
            return;
        case State::Idle:
        case State::Tutorial:
        case State::Play:
        case State::Paused:
        case State::Finished:
        case State::SongSelection: return;
    }
    throw BodyTracking::UnhandledValueError("Player Manager does not handle game state: ", static_cast<int>(newGameState));
}

// Keeps the Player objects, so pointers to them stay valid. As the position histories go too,
// HasTracking has to build up again.
void PlayerManager::ClearCalibrations() {
    for (auto& player : players) {
        player->ClearPositionData();
        player->ClearColorCalibrationIndexes();
    }
}

bool PlayerManager::AreAllPlayersCalibrated() {
    // The emptiness check is needed because all_of is true for an empty range.
    return !players.empty() &&
           std::all_of(players.begin(), players.end(), [](const auto& player) { return player->HasColorIndexes(); });
}

std::vector<int> PlayerManager::GetBestSkeletonIndiciesForPlayers(int numPlayers, const BodyTracking::SkeletonArray& skeletons) {
    std::vector<int> result;
    GetBestSkeletonIndiciesForPlayers(numPlayers, skeletons, result);
    return result;
}

void PlayerManager::GetBestSkeletonIndiciesForPlayers(int numPlayers, const BodyTracking::SkeletonArray& skeletons,
                                                      std::vector<int>& result) {
    // Starts everyone at -1; a player left without a skeleton simply keeps it.
    result.assign(static_cast<std::size_t>(std::max(0, numPlayers)), -1);
    glm::vec2 left = PositionTargetLeft;
    glm::vec2 right = PositionTargetRight;
    // Swaps local copies, so the shared targets keep their values for the next call.
    if (WebcamManagement::WebcamTextureManager::ShouldFlipHorizontally()) std::swap(left, right);

    // A crossover runs through the flags (awaiting, did). The modifier arms it: (true, false). The
    // players meeting completes it: (false, true), and the condition below prevents arming again
    // while it runs. When the modifier ends, the way back is awaited: (true, true), and the next
    // meeting restores (false, false). If the modifier ends before they met, the wait is just
    // cancelled.
    if (GameplayConfiguration::gameplayModifier == GameplayModifier::SwitchSides) {
        if (!didCrossover && !awaitingCrossover) awaitingCrossover = true;
    } else {
        awaitingCrossover = didCrossover;
    }
    // Looks at the first two skeletons in the array, whoever they belong to: average positions 0.3
    // apart count as a meeting, 0.4 apart don't. The flip already applies to the targets of this
    // same call.
    if (awaitingCrossover && skeletons.size() >= 2 &&
        glm::distance(skeletons[0].GetAveragePos(/*getCached=*/false), skeletons[1].GetAveragePos(/*getCached=*/false)) < CrossoverCloseEnoughThreshold) {
        awaitingCrossover = false;
        didCrossover = !didCrossover;
    }

    const auto targetOf = [&](int player) {
        // A lone player aims at the centre whatever the crossover flags say.
        if (player == 0) return numPlayers == 1 ? PositionTargetCenter : (didCrossover ? right : left);
        return didCrossover ? left : right;
    };
    candidates.clear();
    for (int player = 0; player < numPlayers; ++player)
        for (std::size_t skeleton = 0; skeleton < skeletons.size(); ++skeleton)
            candidates.push_back({player, static_cast<int>(skeleton),
                                  glm::distance(targetOf(player), skeletons[skeleton].GetAveragePos(/*getCached=*/false))});
    // Takes the closest remaining pair over all players, then drops every other pair with that
    // player or skeleton, so no skeleton is given out twice. With targets at x 0.25 and 0.75 and a
    // single skeleton at x 0.6, the distances are 0.35 and 0.15: player 1 gets it and player 0
    // stays at -1. On equal distances the lower player index wins, as its pairs were added first.
    while (!candidates.empty()) {
        // A copy, not a reference, because the erase below moves the elements while still
        // comparing with it.
        const auto best = *std::min_element(candidates.begin(), candidates.end(),
                                            [](const auto& a, const auto& b) { return a.score < b.score; });
        result[static_cast<std::size_t>(best.playerIndex)] = best.skeletonIndex;
        std::erase_if(candidates, [&](const auto& candidate) {
            return candidate.playerIndex == best.playerIndex || candidate.skeletonIndex == best.skeletonIndex;
        });
    }
}

void PlayerManager::TrackedPointsUpdated(const BodyTracking::SharedSkeletonArray& trackedPointsArray) {
    // Stands in for a null array, which then leaves every player unassigned.
    static const BodyTracking::SkeletonArray none;
    const auto& skeletons = trackedPointsArray ? *trackedPointsArray : none;
    GetBestSkeletonIndiciesForPlayers(PlayerCount(), skeletons, assignment);
    assignedPoints = trackedPointsArray;
    const auto& indexes = assignment;
    bool anyUpdated = false;
    for (std::size_t index = 0; index < players.size(); ++index) {
        Player& player = *players[index];
        player.currentSkeletonIndex = indexes[index];
        if (indexes[index] >= 0 && static_cast<std::size_t>(indexes[index]) < skeletons.size()) {
            player.SetPosition(skeletons[static_cast<std::size_t>(indexes[index])]);
            // Set for a player handed a skeleton even if SetPosition ignored it as unchanged, so
            // the event doesn't prove that a position moved.
            anyUpdated = true;
        }
    }
    if (anyUpdated) OnPlayerPointsChanged.Raise(players);
}

void PlayerManager::TrackingFrameEnded(const bool skeletonsFresh) {
    // Counted per frame, not per array: when the camera stops no array arrives at all.
    for (std::size_t index = 0; index < players.size(); ++index) {
        // After new players were configured there is no stored array, so the old assignment isn't
        // consulted and each player counts as absent. Without an accepted position, 15 such frames
        // make ShouldHide true.
        const bool inNewestArray = assignedPoints && index < assignment.size() && assignment[index] >= 0;
        if (!skeletonsFresh || !inNewestArray) players[index]->CountFrameWithoutSkeleton();
    }
}

bool PlayerManager::AssignmentFor(const BodyTracking::SkeletonArray& skeletons, std::vector<int>& result) {
    // Compared by address, so an equal copy doesn't match. Holding the shared pointer keeps the
    // array alive, and its address can't pass to a newer one meanwhile.
    if (!assignedPoints || assignedPoints.get() != &skeletons) {
        result.assign(players.size(), -1);
        return false;
    }
    result = assignment;
    return true;
}

void PlayerManager::AssignedSkeletonsForPlayers(int numPlayers, const BodyTracking::SkeletonArray& skeletons,
                                                std::vector<int>& result) {
    // The players were assigned when this array was published; choosing again would move the
    // crossover bookkeeping a second time for the same skeletons.
    AssignmentFor(skeletons, result);
    // The caller's count may differ from the number of players: surplus entries are cut and added
    // ones get -1.
    result.resize(static_cast<std::size_t>(std::max(0, numPlayers)), -1);
}

std::optional<std::string> PlayerManager::GetBandConfig(int playerIndex) {
    if (playerIndex < 0 || playerIndex >= PlayerCount()) return std::nullopt;
    const Player& player = *players[static_cast<std::size_t>(playerIndex)];
    if (!player.HasColorIndexes()) return std::nullopt;
    std::string config;
    // Prints all four limb ends in index order, though arms-only play requires just the hands; the
    // result may then read "Red,Yellow,White,White".
    for (const int color : player.calibratedColorIndexes) {
        if (!config.empty()) config += ',';
        config += Colors::ToString(Colors::ColorNameFromIndex(color));
    }
    return config;
}

void PlayerManager::AllCalibrationsCompleted(const Calibrations& calibrations) {
    // One calibration per player; a surplus entry has no player to go to.
    for (std::size_t index = 0; index < calibrations.size() && index < players.size(); ++index) {
        // Matched by position: entry 0 goes to player 0. The skeleton index lasts only until the
        // next tracked array sets it again.
        players[index]->calibratedColorIndexes = calibrations[index].calibratedColorIndexes;
        players[index]->currentSkeletonIndex = calibrations[index].skeletalIndex;
    }
}

// A partial result replaces all four colours, including with -1 for a limb end without one, and
// AreAllPlayersCalibrated can already turn true from it.
void PlayerManager::PartialCalibrationReceived(const Calibrations& calibrations) { AllCalibrationsCompleted(calibrations); }

void PlayerManager::ColorMatchesFound(const std::vector<Calibration::ColorBandMatches>&) {}

}  // namespace Kinetra::Core::Player
