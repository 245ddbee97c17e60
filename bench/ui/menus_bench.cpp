// The menus' steady frames and the one costly opening: the root screen, the leaderboard with 20 filled
// rows and the profile selection with 50 profiles, each after a warm-up, counting allocations per frame
// (target 0); and the time to open the editing screen with 50 profiles (target 50 ms; the pictures are
// decoded once, at start-up, and the tiles kept between openings).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "bench_support/allocation_counter.h"
#include "core/game_manager.h"
#include "engine/camera/camera_source.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "engine/render/display.h"
#include "engine/render/render_loop.h"
#include "engine/world.h"
#include "game/core_systems.h"
#include "game/game_components.h"
#include "gameplay/data/song_data.h"
#include "storage/highscores/high_score_manager.h"
#include "storage/profiles/profile_manager.h"
#include "support/temporary_folder.h"
#include "testing/debugview/debug_view_components.h"
#include "ui/menus/main_menu_controller.h"
#include "ui/menus/profile_screens.h"

namespace {

using Kinetra::Core::Profiles::ProfileManager;
using Kinetra::UI::Scenes::MainMenu::MainMenuController;
using Kinetra::UI::Scenes::MainMenu::MainMenus;

constexpr double FrameSeconds = 1.0 / 60.0;

KinetraTesting::TemporaryFolder& Data() {
    static KinetraTesting::TemporaryFolder data("bench-menus");
    return data;
}

struct Menu {
    explicit Menu(std::optional<MainMenus> screen) {
        Engine::Log::SetStderrLevel(Engine::LogLevel::Error);
        Engine::Paths::SetPersistentDataPath(Data().Path());
        Engine::CameraSettings::SetSource(Engine::CameraSource::Parse("none"));
        Engine::CameraSettings::SetPacing(Engine::CameraPacing::Stepped);
        display = Engine::Display::Open({.headless = true, .width = 1280, .height = 720, .title = "bench"});
        loop.emplace(world, *display);
        Kinetra::Core::RegisterGameComponents();
        Kinetra::Testing::DebugView::RegisterDebugViewComponents();
        Kinetra::Core::CoreSystems::PlaceInPersistentScene(world);
        world.Step(FrameSeconds);
        if (screen) MainMenuController::SetAutoLoadMenu(*screen);
        load = world.LoadSceneAsync("Menu");
        for (int frame = 0; frame < 120; ++frame) world.Step(FrameSeconds);
    }
    Engine::World world;
    std::unique_ptr<Engine::Display> display;
    std::optional<Engine::RenderLoop> loop;
    std::shared_ptr<const Engine::SceneLoadOperation> load;
};

void EnsureProfiles(int count) {
    while (static_cast<int>(ProfileManager::Profiles.size()) < count) {
        const int index = static_cast<int>(ProfileManager::Profiles.size());
        const auto& icons = Kinetra::UI::Scenes::MainMenu::ProfileManagement::BuiltInProfileIcons();
        std::string initials = "P" + std::to_string(10 + index);
        ProfileManager::CreateProfile(initials.substr(0, 3), icons[static_cast<std::size_t>(index) % icons.size()], false);
    }
}

void SteadyFrames(benchmark::State& state, std::optional<MainMenus> screen, int profiles, bool scores) {
    Menu menu(screen);
    if (menu.load->failed) {
        state.SkipWithError(menu.load->error.c_str());
        return;
    }
    EnsureProfiles(profiles);
    if (scores) {
        const std::string song = Kinetra::Gameplay::SongDataCollection::Shipped().songList.front()->guid;
        int index = 0;
        for (const auto& [id, profile] : ProfileManager::Profiles) {
            if (index >= 20) break;
            using Kinetra::Gameplay::GameDifficulty;
            Kinetra::Core::HighScores::HighScoreManager::AddScore(song, index % 2 ? GameDifficulty::Hard : GameDifficulty::Easy, id,
                                                                  100.0f - static_cast<float>(index) * 3.3f, false);
            ++index;
        }
    }
    // Show the screen again so it picks up what was just made, then warm up.
    if (screen) MainMenuController::ShowMenu(*screen);
    for (int frame = 0; frame < 120; ++frame) menu.world.Step(FrameSeconds);
    const long long before = Kinetra::Bench::AllocationCount();
    for (auto _ : state) menu.world.Step(FrameSeconds);
    state.counters["allocs_per_frame"] =
        static_cast<double>(Kinetra::Bench::AllocationCount() - before) / static_cast<double>(state.iterations());
}

void BM_MenuRootFrame(benchmark::State& state) { SteadyFrames(state, std::nullopt, 0, false); }
BENCHMARK(BM_MenuRootFrame)->Iterations(300)->Unit(benchmark::kMillisecond);

void BM_MenuLeaderboardFrame20Rows(benchmark::State& state) { SteadyFrames(state, MainMenus::Leaderboard, 20, true); }
BENCHMARK(BM_MenuLeaderboardFrame20Rows)->Iterations(300)->Unit(benchmark::kMillisecond);

void BM_MenuProfileListFrame50(benchmark::State& state) { SteadyFrames(state, MainMenus::ProfileSelection, 50, false); }
BENCHMARK(BM_MenuProfileListFrame50)->Iterations(300)->Unit(benchmark::kMillisecond);

// The opening and its first frame, timed apart: the frame is the renderer's (the headless software
// renderer draws 50 tiles in tens of milliseconds), the opening the screen's own work. The first
// opening makes the tiles; later ones keep them.
void BM_OpenProfileEditing50(benchmark::State& state) {
    Menu menu(std::nullopt);
    EnsureProfiles(50);
    using Clock = std::chrono::steady_clock;
    double opening = 0, frame = 0, first = -1;
    for (auto _ : state) {
        const auto start = Clock::now();
        MainMenuController::ShowMenu(MainMenus::ProfileEdit);
        const auto shown = Clock::now();
        menu.world.Step(FrameSeconds);
        const auto end = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        const double open = std::chrono::duration<double, std::milli>(shown - start).count();
        if (first < 0) first = open;
        opening += open;
        frame += std::chrono::duration<double, std::milli>(end - shown).count();
        state.PauseTiming();
        MainMenuController::ShowMenu(MainMenus::Main);
        menu.world.Step(FrameSeconds);
        state.ResumeTiming();
    }
    const auto count = static_cast<double>(state.iterations());
    state.counters["open_ms"] = opening / count;
    state.counters["first_open_ms"] = first;
    state.counters["frame_ms"] = frame / count;
    state.counters["target_ms"] = 50;
}
BENCHMARK(BM_OpenProfileEditing50)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
