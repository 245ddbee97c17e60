/*
 * Plays a scripted two-player scene through the calibration managers and reports how many frames
 * they needed. A run starts the managers, puts the game into versus calibration, then renders each
 * frame, preprocesses its colours, asks the caller's source for skeletons and broadcasts both. The
 * locked colours stay in PlayerManager's static players, so LockedColors is meant to be read after
 * a run.
 */
#include "band_learning.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "bands/calibration/color_band_detection_manager.h"
#include "tracking/bodytracking/color_preprocessor.h"
#include "engine/camera/camera_frame.h"
#include "engine/event.h"
#include "engine/paths.h"
#include "tracking/bodytracking/skeletal_point_manager.h"
#include "players/player_manager.h"

namespace Kinetra::Testing::Simulation {

using Core::GameManager;
using Core::BodyTracking::SharedSkeletonArray;
using Core::BodyTracking::SkeletalPointManager;
using Core::Calibration::ColorBandDetectionManager;
using Core::Colors::ColorPreprocessor;
using Core::Player::PlayerManager;

void StartManagersOnce() {
    // A function-local static runs its initialiser once, so the second body mode's run does not
    // initialise the managers again.
    static const bool started = [] {
        PlayerManager::Initialize();
        ColorBandDetectionManager::Initialize();
        SkeletalPointManager::Initialize();
        return true;
    }();
    (void)started;
}

LearningRun CalibrateTwoPlayers(GameManager::BodyMode bodyMode, double seconds, const SkeletonSource& skeletonSource) {
    StartManagersOnce();
    GameManager::SetBodyMode(bodyMode);
    GameManager::SetGameMode(GameManager::GameMode::Versus);
    GameManager::SetGameState(GameManager::GameState::Calibration);

    LearningRun run;
    int frames = 0;
    // The handler holds references to run and frames; being declared after them, the subscription
    // ends before they do.
    Engine::ScopedSubscription<const ColorBandDetectionManager::Calibrations&> completed(
        ColorBandDetectionManager::OnColorBandsDetectionCompleted, [&](const auto&) {
            // Only the first completion records the frame count; later ones just raise
            // completions.
            if (run.completions++ == 0) run.framesToComplete = frames;
        });

    Simulation simulation(LoadScript(Engine::Paths::Asset("sim/two-players.json")));
    SimulatedFrame rendered;
    std::vector<Pose> poses;
    Engine::CameraFrame camera;
    std::vector<std::uint8_t> readBack;
    // The cast drops a partial frame: 3.0 seconds at 30 frames per second gives 90.
    const int frameCount = static_cast<int>(seconds * simulation.GetScript().frameRate);
    for (int index = 0; index < frameCount; ++index) {
        simulation.RenderFrame(index, rendered);
        simulation.PosesAt(rendered.time, poses);
        camera.width = rendered.image.width;
        camera.height = rendered.image.height;
        camera.pixels = rendered.image.pixels;
        readBack.resize(camera.pixels.size());
        EXPECT_TRUE(ColorPreprocessor::PreprocessColors(camera, readBack, ColorPreprocessor::colorFilter));
        const SharedSkeletonArray skeletons = skeletonSource(rendered, poses);
        // Counted before the broadcasts, so a completion announced during them includes the
        // current frame.
        ++frames;
        SkeletalPointManager::BroadcastRawSkeletalPointUpdate(skeletons);
        SkeletalPointManager::BroadcastCalibrationDataUpdate(skeletons, readBack, camera.width, camera.height);
    }
    return run;
}

std::vector<int> LockedColors(int playerIndex) {
    const auto& locked = PlayerManager::players.at(static_cast<std::size_t>(playerIndex))->calibratedColorIndexes;
    return {locked.begin(), locked.end()};
}

}  // namespace Kinetra::Testing::Simulation
