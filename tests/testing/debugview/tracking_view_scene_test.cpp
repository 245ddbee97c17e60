// The tracking view as the game opens it, on the simulated two-player camera through the real pose
// model: both players are tracked and their bands learned. Skips itself without the model files.
#include <filesystem>
#include <span>

#include <gtest/gtest.h>

#include "game/core_systems.h"
#include "game/game_components.h"
#include "core/game_manager.h"
#include "engine/camera/camera_source.h"
#include "engine/paths.h"
#include "engine/pose/pose_model.h"
#include "engine/render/display.h"
#include "engine/render/render_loop.h"
#include "engine/world.h"
#include "testing/debugview/debug_view_components.h"
#include "testing/debugview/skeleton_overlay.h"
#include "testing/simulation/simulated_camera.h"
#include "tracking/bodytracking/pose_model_skeletal_point_provider.h"
#include "tracking/bodytracking/skeletal_point_manager.h"
#include "players/player_manager.h"

namespace Kinetra::Testing::DebugView {
namespace {
// The frame count of the headless demonstration.
constexpr int Frames = 300;

// Runs the whole chain for 300 steps, from simulated camera through pose model and tracking to the
// overlay and band calibration, then checks only the end state. Everything is registered and the
// camera chosen before the scene loads.
TEST(TrackingViewScene, ShowsTwoSimulatedPlayersWithTheirBandsLearned) {
    if (!std::filesystem::exists(Engine::Pose::PoseModelData::InstalledPath()))
        GTEST_SKIP() << "no pose model at " << Engine::Pose::PoseModelData::InstalledPath();
    Simulation::RegisterSimulatedCamera();
    Engine::CameraSettings::SetSource(
        Engine::CameraSource::Parse("sim:" + Engine::Paths::Asset("sim/two-players.json").string()));
    // Ties the camera to the world's steps and not to the clock, so the result does not depend on
    // how fast the machine is.
    Engine::CameraSettings::SetPacing(Engine::CameraPacing::Stepped);
    Core::RegisterGameComponents();
    Core::BodyTracking::RegisterPoseComponents();
    RegisterDebugViewComponents();

    Engine::World world;
    auto display = Engine::Display::Open({.headless = true, .width = 640, .height = 360, .title = "test"});
    Engine::RenderLoop loop(world, *display);
    const std::filesystem::path screenshot = std::filesystem::path(testing::TempDir()) / "tracking_view.png";
    // Frames count from 0, so 299 is the last one the loop below draws. A request for frame 300
    // would never be met.
    loop.RequestScreenshot({Frames - 1, screenshot});
    // Counts the calibration updates that carry camera pixels. The test wants more than 300 * 2 /
    // 3 = 200 of them, which leaves up to 99 frames for the scene and the model to get going.
    int readBacks = 0;
    Engine::ScopedSubscription<const Core::BodyTracking::SharedSkeletonArray&, std::span<const std::uint8_t>, int, int> counting(
        Core::BodyTracking::SkeletalPointManager::OnCalibrationDataUpdated,
        [&](const Core::BodyTracking::SharedSkeletonArray&, std::span<const std::uint8_t>, int, int) { ++readBacks; });
    Core::CoreSystems::PlaceInPersistentScene(world);
    auto load = world.LoadSceneAsync("TrackingView");
    for (int frame = 0; frame < Frames; ++frame) {
        world.Step(1.0 / 60.0);
        // Checked in every frame so that a failed load stops the test with its own error, and not
        // 300 frames later as a missing overlay.
        ASSERT_FALSE(load->failed) << load->error;
    }
    const auto overlays = world.FindAll<SkeletonOverlay>(Engine::IncludeInactive::No);
    // Exactly one active overlay is expected, and the assert also guards the index below.
    ASSERT_EQ(overlays.size(), 1u);
    const SkeletonOverlay& overlay = *overlays[0];
    EXPECT_EQ(overlay.ShownPeople(), 2) << overlay.Status();
    // Lock-step: each camera frame is predicted and read back, not as many as the machine managed.
    EXPECT_GT(readBacks, Frames * 2 / 3);
    EXPECT_EQ(Core::GameManager::CurrentGameState(), Core::GameManager::GameState::Calibration);
    ASSERT_EQ(Core::Player::PlayerManager::PlayerCount(), 2);
    // Calibrated means the bands were learned from the camera's pixels, so this fails if tracking
    // works but band finding does not. The overlay's status is printed to tell the two apart.
    EXPECT_TRUE(Core::Player::PlayerManager::AreAllPlayersCalibrated()) << overlay.Status();
    EXPECT_TRUE(std::filesystem::exists(screenshot));
}

}  // namespace
}  // namespace Kinetra::Testing::DebugView
