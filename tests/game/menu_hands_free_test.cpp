// The menu by held hands alone, on the simulated camera through the real pose model: a simulated
// person holds Play, Continue, Full body and Versus in turn, and the menu walks on to the band
// question. Skips itself without the model files.
#include <filesystem>
#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include "core/game_manager.h"
#include "engine/camera/camera_source.h"
#include "engine/paths.h"
#include "engine/pose/pose_model.h"
#include "engine/preferences.h"
#include "engine/render/display.h"
#include "engine/render/render_loop.h"
#include "engine/world.h"
#include "game/core_systems.h"
#include "game/game_components.h"
#include "support/temporary_folder.h"
#include "testing/debugview/debug_view_components.h"
#include "testing/simulation/simulated_camera.h"
#include "tracking/bodytracking/pose_model_skeletal_point_provider.h"
#include "ui/menus/main_menu_controller.h"

namespace Kinetra {
namespace {

using Core::GameManager;
using UI::Scenes::MainMenu::MainMenuController;
using UI::Scenes::MainMenu::MainMenus;
using UI::Scenes::MainMenu::MainMenuState;

TEST(MenuHandsFree, ASimulatedPersonHoldsTheWayFromPlayToTheBandQuestion) {
    if (!std::filesystem::exists(Engine::Pose::PoseModelData::InstalledPath()))
        GTEST_SKIP() << "no pose model at " << Engine::Pose::PoseModelData::InstalledPath();
    KinetraTesting::TemporaryFolder data("menu-hands");
    Engine::Paths::SetPersistentDataPath(data.Path());
    Testing::Simulation::RegisterSimulatedCamera();
    Engine::CameraSettings::SetSource(Engine::CameraSource::Parse("sim:" + Engine::Paths::Asset("sim/menu-walk.json").string()));
    Engine::CameraSettings::SetPacing(Engine::CameraPacing::Stepped);
    Core::RegisterGameComponents();
    Core::BodyTracking::RegisterPoseComponents();
    Testing::DebugView::RegisterDebugViewComponents();
    Engine::World world;
    auto display = Engine::Display::Open({.headless = true, .width = 1280, .height = 720, .title = "test"});
    Engine::RenderLoop loop(world, *display);
    Core::CoreSystems::PlaceInPersistentScene(world);
    world.Step(1.0 / 60.0);
    Engine::Preferences::DeleteAll();
    // A returning player, so the held close button skips the tutorial clip.
    Engine::Preferences::SetFloat(MainMenuController::TutorialVideoWatchedKey, 1.0f);
    auto load = world.LoadSceneAsync("Menu");

    bool sawTutorial = false;
    bool sawStyle = false;
    bool sawModes = false;
    for (int frame = 0; frame < 60 * 11 && !(sawModes && GameManager::CurrentGameMode() == GameManager::GameMode::Versus &&
                                               MainMenuController::Current()->CurrentMenu() != MainMenus::Main);
         ++frame) {
        world.Step(1.0 / 60.0);
        ASSERT_FALSE(load->failed) << load->error;
        if (MainMenuController* menu = MainMenuController::Current()) {
            sawTutorial = sawTutorial || menu->CurrentState() == MainMenuState::TutorialVideo;
            sawStyle = sawStyle || menu->CurrentState() == MainMenuState::StyleSelection;
            sawModes = sawModes || menu->CurrentState() == MainMenuState::ModeSelection;
        }
    }
    ASSERT_NE(MainMenuController::Current(), nullptr);
    EXPECT_TRUE(sawTutorial) << "Play was held";
    EXPECT_TRUE(sawStyle) << "Continue was held";
    EXPECT_TRUE(sawModes) << "Full body was held";
    EXPECT_EQ(GameManager::CurrentBodyMode(), GameManager::BodyMode::FullBody);
    EXPECT_EQ(GameManager::CurrentGameMode(), GameManager::GameMode::Versus) << "Versus was held";
    EXPECT_NE(MainMenuController::Current()->CurrentMenu(), MainMenus::Main) << "the mode led on (the band question)";
}

}  // namespace
}  // namespace Kinetra
