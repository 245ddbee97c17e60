// Relays the skeleton arrays of tracking and the camera pixels read back with them to the rest of the
// game, and turns game-state changes into requests to start or stop tracking. Static; every event is
// raised on the main thread.
#pragma once

#include <cstdint>
#include <span>

#include "core/game_manager.h"
#include "engine/event.h"
#include "tracking/bodytracking/skeleton_array.h"

namespace Kinetra::Core::BodyTracking {

class SkeletalPointManager {
public:
    // A new or repeated skeleton array.
    static inline Engine::Event<const SharedSkeletonArray&> OnTrackedPointsUpdated;
    static inline Engine::Event<> OnStartTrackingRequest;
    static inline Engine::Event<> OnStopTrackingRequest;
    // Skeletons, RGBA8 pixels row after row (owned by the provider, overwritten by its next read-back),
    // image width and height.
    static inline Engine::Event<const SharedSkeletonArray&, std::span<const std::uint8_t>, int, int> OnCalibrationDataUpdated;
    // Once per frame, after the frame's skeletons were published: whether the skeletons are fresh,
    // that is tracking runs on a camera that still gives images. A stopped or unplugged camera
    // publishes nothing, and this is how the players learn that their skeletons went stale.
    static inline Engine::Event<bool> OnTrackingFrameEnded;
    // The array of the last raw update (read by the calibration screen).
    static inline SharedSkeletonArray LastestSkeletalPoints;

    // Subscribes to game-state changes; called once at start-up.
    static void Initialize();
    static void OnGameStateChanged(GameManager::GameState gameState);
    static void BroadcastRawSkeletalPointUpdate(const SharedSkeletonArray& points);
    static void BroadcastCalibrationDataUpdate(const SharedSkeletonArray& points, std::span<const std::uint8_t> imageData,
                                               int imageWidth, int imageHeight);
};

}  // namespace Kinetra::Core::BodyTracking
