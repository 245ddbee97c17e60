/*
 * Passes game-state changes on as tracking requests, and tracking results on as events. Initialize
 * has to run before state changes have an effect here; the broadcasts work without it.
 */
#include "tracking/bodytracking/skeletal_point_manager.h"

#include "engine/errors.h"

namespace Kinetra::Core::BodyTracking {

void SkeletalPointManager::Initialize() { GameManager::OnGameStateChanged.Subscribe(&SkeletalPointManager::OnGameStateChanged); }

void SkeletalPointManager::OnGameStateChanged(GameManager::GameState gameState) {
    using State = GameManager::GameState;
    switch (gameState) {
        case State::Idle: OnStopTrackingRequest.Raise(); return;
        case State::Calibration:
        case State::Tutorial:
        case State::Play:
        case State::SongSelection: OnStartTrackingRequest.Raise(); return;
        // Neither state raises a request, so tracking stays as it was, running or stopped.
        case State::Paused:
        case State::Finished: return;
    }
    throw Engine::NotImplementedError::For(gameState);
}

void SkeletalPointManager::BroadcastRawSkeletalPointUpdate(const SharedSkeletonArray& points) {
    // Stored before the event is raised, so a handler that reads the field sees the array it was
    // just handed.
    LastestSkeletalPoints = points;
    OnTrackedPointsUpdated.Raise(points);
}

void SkeletalPointManager::BroadcastCalibrationDataUpdate(const SharedSkeletonArray& points,
                                                          std::span<const std::uint8_t> imageData, int imageWidth,
                                                          int imageHeight) {
    // Leaves LastestSkeletalPoints alone; only the raw update changes it.
    OnCalibrationDataUpdated.Raise(points, imageData, imageWidth, imageHeight);
}

}  // namespace Kinetra::Core::BodyTracking
