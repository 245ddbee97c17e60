// The menu by held hands alone, on the simulated camera through the real pose model: a simulated
// person holds Play, the clip's close, Full body, Solo, "I have them", a stored profile and
// "Let's go" in turn, and the menu hands over to the onboarding scene. Skips itself without the
// model files.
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

TEST(MenuHandsFree, ASimulatedPersonHoldsTheWayFromPlayToOnboarding) {
    if (!std::filesystem::exists(Engine::Pose::PoseModelData::InstalledPath()))
        GTEST_SKIP() << "no pose model at " << Engine::Pose::PoseModelData::InstalledPath();
    KinetraTesting::TemporaryFolder data("menu-hands");
    // Stored profiles, so the person has one to hold on the selection screen.
    std::filesystem::copy(Engine::Paths::Asset("samples/leaderboard-data"), data.Path(),
                          std::filesystem::copy_options::recursive);
    Engine::Paths::SetPersistentDataPath(data.Path());
    Testing::Simulation::RegisterSimulatedCamera();
    Engine::CameraSettings::SetSource(Engine::CameraSource::Parse("sim:" + Engine::Paths::Asset("sim/menu-walk-to-calibration.json").string()));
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
    bool sawBandQuestion = false;
    bool sawProfiles = false;
    for (int frame = 0; frame < 60 * 22 && world.ActiveScene().Name() != "Onboarding"; ++frame) {
        world.Step(1.0 / 60.0);
        ASSERT_FALSE(load->failed) << load->error;
        if (MainMenuController* menu = MainMenuController::Current()) {
            sawTutorial = sawTutorial || menu->CurrentState() == MainMenuState::TutorialVideo;
            sawStyle = sawStyle || menu->CurrentState() == MainMenuState::StyleSelection;
            sawModes = sawModes || menu->CurrentState() == MainMenuState::ModeSelection;
            sawBandQuestion = sawBandQuestion || menu->CurrentMenu() == MainMenus::PurchasePrompt;
            sawProfiles = sawProfiles || menu->CurrentMenu() == MainMenus::ProfileSelection;
        }
    }
    EXPECT_TRUE(sawTutorial) << "Play was held";
    EXPECT_TRUE(sawStyle) << "the clip's close was held";
    EXPECT_TRUE(sawModes) << "Full body was held";
    EXPECT_TRUE(sawBandQuestion) << "Solo was held";
    EXPECT_TRUE(sawProfiles) << "\"I have them\" was held";
    EXPECT_EQ(GameManager::CurrentBodyMode(), GameManager::BodyMode::FullBody);
    EXPECT_EQ(GameManager::CurrentGameMode(), GameManager::GameMode::Solo) << "Solo was held";
    EXPECT_EQ(world.ActiveScene().Name(), "Onboarding") << "a profile and Let's go were held";
}

}  // namespace
}  // namespace Kinetra
