/*
 * Drives a world frame by frame to check that scene requests end in the right active scene and
 * that start-up runs in the right order. Requests go through the loader or straight to the world,
 * and take effect only when the world is stepped, so the tests load, step one or two frames and
 * then read the active scene's name. Each test gets a new world, but the game mode, the menu to
 * auto-load and the core systems are process-wide and carry over between tests. That is why the
 * fixture clears the menu choice and the mode test puts Solo back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/core_systems.h"
#include "game/game_components.h"
#include "core/scene_loader.h"
#include "engine/errors.h"
#include "engine/reflection.h"
#include "engine/render/selectable.h"
#include "engine/display_sleep.h"
#include "engine/paths.h"
#include "engine/render/pixel_image.h"
#include "engine/render/png_writer.h"
#include "engine/world.h"
#include "services/analytics/analytics.h"
#include "storage/highscores/high_score_manager.h"
#include "storage/profiles/profile_manager.h"
#include "testing/debugview/debug_view_components.h"
#include "ui/menus/main_menu_controller.h"
#include "ui/menus/startup_ui_controller.h"

using namespace Kinetra::Core;
using Kinetra::UI::Scenes::MainMenu::MainMenuController;
using Kinetra::UI::Scenes::MainMenu::MainMenus;

namespace {

class StartupTest : public testing::Test {
protected:
    void SetUp() override {
        RegisterGameComponents();
        // As the executable does: the gameplay scene carries the simulated dancers.
        Kinetra::Testing::DebugView::RegisterDebugViewComponents();
        MainMenuController::ClearAutoLoadMenu();
    }
    // The whole wait is frames * dt in unscaled seconds; the world's time scale applies on top of
    // it.
    void StepFrames(int frames, double dt = 1.0 / 60) {
        for (int i = 0; i < frames; ++i) world.Step(dt);
    }
    std::string ActiveSceneName() { return world.ActiveScene().Name(); }
    Engine::World world;
};

TEST_F(StartupTest, SceneNames) {
    // The scene's file name need not match the enumerator: Main maps to "Menu".
    const std::pair<Scene, const char*> cases[] = {
        {Scene::Main, "Menu"},           {Scene::Onboarding, "Onboarding"}, {Scene::BandAssignment, "BandAssignment"},
        {Scene::Calibration, "Calibration"}, {Scene::Tutorial, "Tutorial"}, {Scene::Gameplay, "Gameplay"},
    };
    for (auto [scene, name] : cases) {
        EXPECT_EQ(SceneLoader::SceneToString(scene), name);
        SceneLoader::Load(scene);
        // The six loads share one world, so each scene also has to replace the one before it.
        StepFrames(2);
        EXPECT_EQ(ActiveSceneName(), name) << "every named scene has a scene file";
    }
}

TEST_F(StartupTest, UnknownSceneValueThrowsAndLoadsNothing) {
    // Gives the world a known scene first, so that the last check can tell "nothing loaded" from
    // "nothing was ever active".
    SceneLoader::Load(Scene::Tutorial);
    StepFrames(2);
    // 17 is outside the six values the name test covers; having no name, it appears in the error
    // text as its number.
    const auto unknown = static_cast<Scene>(17);
    try {
        SceneLoader::Load(unknown);
        FAIL() << "expected a not-implemented error";
    } catch (const Engine::NotImplementedError& error) {
        EXPECT_STREQ(error.what(), "No implementation for 17");
    }
    // As many frames as a successful load gets in these tests, so a load queued before the throw
    // would show up here.
    StepFrames(2);
    EXPECT_EQ(ActiveSceneName(), "Tutorial");
}

TEST_F(StartupTest, LoadWithModeReRaisesTheModeBeforeLoading) {
    // Set before the subscription, so this change is not counted. The load below passes the same
    // mode, and the count of 1 shows the event is raised even when the value stays the same.
    GameManager::SetGameMode(GameManager::GameMode::Versus);
    // Declared before the subscription that refers to it: locals are destroyed in reverse order,
    // so the counter outlives the handler.
    int raised = 0;
    Engine::ScopedSubscription watch(GameManager::OnGameModeChanged, [&](GameManager::GameMode) { ++raised; });
    SceneLoader::Load(Scene::Calibration, GameManager::GameMode::Versus);
    EXPECT_EQ(raised, 1);
    StepFrames(2);
    EXPECT_EQ(ActiveSceneName(), "Calibration");
    GameManager::SetGameMode(GameManager::GameMode::Solo);
}

TEST_F(StartupTest, MenuAutoloaderIsSetBeforeTheMenuLoads) {
    SceneLoader::LoadMainMenuWithAutoloader(MainMenus::TeamSelect);
    // Read before any frame is stepped: the choice must already be in place when the menu scene
    // comes up.
    EXPECT_EQ(MainMenuController::menuToAutoLoad, MainMenus::TeamSelect);
    StepFrames(2);
    EXPECT_EQ(ActiveSceneName(), "Menu");
}

// One test walks the whole start-up, since the core systems initialise once per process.
TEST_F(StartupTest, StartupInitialisesOnceKeepsTheScreenAwakeAndMovesToTheMenu) {
    std::vector<Engine::SleepTimeout> sets;
    Engine::ScopedSubscription watch(Engine::DisplaySleep::OnSleepTimeoutSet,
                                     [&](Engine::SleepTimeout timeout) { sets.push_back(timeout); });
    // A profile and a table with its result: the profiles must load first, or the entry is dropped.
    const auto data = Engine::Paths::PersistentDataPath();
    const std::string player = "5a1c3e9b-77d2-4b0e-8f21-6d4c2b1a0e93";
    const std::string song = "707c5778-bda3-57d9-a68b-22747b9c2ff9";
    std::filesystem::create_directories(data / "Profiles" / player);
    std::filesystem::create_directories(data / "Highscores");
    // The stream is a temporary, closed at the end of the statement, so the file is complete on
    // disk before the core systems start. The same holds for the two files below.
    std::ofstream(data / "Profiles" / player / "Profile.txt") << R"({"id":")" << player << R"(","initials":"AB"})";
    const Engine::PixelImage icon(2, 2, Engine::Color::White());
    std::string error;
    // Binary mode keeps the PNG bytes as they are on platforms that translate line ends.
    std::ofstream(data / "Profiles" / player / "Icon.png", std::ios::binary) << *Engine::EncodePng(2, 2, icon.rgba.data(), error);
    std::ofstream(data / "Highscores" / (song + ".json"))
        << R"({"songID":")" << song << R"(","easyScores":[{"playerID":")" << player << R"(","playerScore":80.0}]})";

    CoreSystems::PlaceInPersistentScene(world, CoreSystems::TrackingRig::LeftOut);
    // Holds straight after placing, with no frame stepped yet.
    EXPECT_TRUE(CoreSystems::HasInitialized());
    world.LoadSceneAsync("Startup");
    StepFrames(1);
    ASSERT_EQ(ActiveSceneName(), "Startup");
    EXPECT_TRUE(Profiles::ProfileManager::HasProfile(player));
    const auto table = HighScores::HighScoreManager::GetHighScoreTable(song);
    // Fatal, because the next check dereferences the table.
    ASSERT_TRUE(table.has_value());
    EXPECT_EQ(table->easyScores.size(), 1u) << "the high scores loaded after the profiles";
    EXPECT_TRUE(Kinetra::Analytics::Analytics::IsSessionRunning()) << "the analytics session started before the first frame";
    EXPECT_EQ(Engine::DisplaySleep::GetSleepTimeout(), Engine::SleepTimeout::NeverSleep);
    // The timeout routine lets the system setting apply for an instant only, once per 5 scaled seconds.
    const auto rounds = [&] { return std::count(sets.begin(), sets.end(), Engine::SleepTimeout::SystemSetting); };
    // Counts from here, so system-setting calls made during start-up do not matter. With the scale
    // at 2, 150 frames of 1/60 s make 5 scaled seconds, which is one round.
    const auto before = rounds();
    world.SetTimeScale(2.0f);
    StepFrames(150, 1.0 / 60);  // 2.5 s real = 5 s scaled
    EXPECT_EQ(rounds() - before, 1);
    // The round has to end on NeverSleep again, or the screen could go dark during play.
    EXPECT_EQ(Engine::DisplaySleep::GetSleepTimeout(), Engine::SleepTimeout::NeverSleep);
    world.SetTimeScale(1.0f);

    // The start-up screen moved on to the menu after its real-time delay.
    EXPECT_EQ(ActiveSceneName(), "Menu");

    // Placing again and a second start-up scene do not initialise again: nothing would be
    // subscribed twice.
    const auto routinesBefore = world.Routines().RunningCount();
    // Repeats the first start-up in the same world. The routine count was taken just before, so a
    // second initialisation that started routines again would raise it by more than one.
    CoreSystems::PlaceInPersistentScene(world, CoreSystems::TrackingRig::LeftOut);
    world.LoadSceneAsync("Startup");
    StepFrames(1);
    // Only the start-up screen's own delay routine is new.
    EXPECT_EQ(world.Routines().RunningCount(), routinesBefore + 1);
}

}  // namespace

namespace {

// The pop-out's extras open their scenes.
TEST_F(StartupTest, MenuButtonOpensItsScene) {
    world.LoadSceneAsync("Menu");
    StepFrames(2);
    ASSERT_EQ(ActiveSceneName(), "Menu");
    // A fatal assertion in a lambda leaves only the lambda, so after a failed press the test still
    // goes on to the next line.
    const auto press = [this](const std::string& name) {
        Engine::Node* found = nullptr;
        // Searches root by root and keeps the first match, since a scene can have several root
        // nodes.
        for (Engine::Node* root : world.ActiveScene().RootNodes())
            if (!found) found = root->FindInDescendants(name);
        ASSERT_NE(found, nullptr) << name;
        ASSERT_NE(found->GetComponent<Engine::Button>(), nullptr);
        found->GetComponent<Engine::Button>()->Press();
        // Gives the scene a press may have requested the frames it needs to become active.
        StepFrames(2);
    };
    // Only the second press is expected to change the scene; the first one opens the pop-out.
    press("PopOpen");
    press("PopWidgets");
    EXPECT_EQ(ActiveSceneName(), "Showcase");
}

}  // namespace
