// The tracking report on a 10 s 640 x 480 clip through the real pose model on 2 model threads (wall
// time for the whole run, lock-step: every frame predicted), and the debug panel's cost per frame on
// the software display, open and closed.
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include <benchmark/benchmark.h>

#include "engine/camera/camera_source.h"
#include "engine/paths.h"
#include "engine/pose/pose_model.h"
#include "engine/render/debug_panel.h"
#include "engine/render/display.h"
#include "engine/render/render_loop.h"
#include "engine/world.h"
#include "game/game_components.h"
#include "testing/debug/debug_options.h"
#include "testing/reports/report_components.h"
#include "testing/reports/run_skeletal_testing_batch.h"

namespace {

void BM_TrackingReportTenSecondClip(benchmark::State& state) {
    if (!std::filesystem::exists(Engine::Pose::PoseModelData::InstalledPath())) {
        state.SkipWithError("no pose model installed");
        return;
    }
    // Pacing and both registrations are process-wide and come before any World, so each world
    // built in the loop finds them in place.
    Engine::CameraSettings::SetPacing(Engine::CameraPacing::Stepped);
    Kinetra::Core::RegisterGameComponents();
    Kinetra::Testing::RegisterReportComponents();
    const std::filesystem::path out = std::filesystem::temp_directory_path() / "kinetra-bench-report";
    int frames = 0;
    // World construction, scene loading and the waits for the model all run inside the timed loop,
    // so they are part of the figure.
    for (auto _ : state) {
        Engine::World world;
        Kinetra::Testing::SkeletalTracking::RunSkeletalTestingBatch* batch = nullptr;
        // The batch component exists only once its scene is loaded, so its inputs are filled in
        // from this event. The handler writes through a reference to batch, which is why batch is
        // declared before the subscription and outlives it.
        Engine::ScopedSubscription<Engine::Scene&> loaded(world.SceneLoaded, [&](Engine::Scene&) {
            batch = world.FindFirst<Kinetra::Testing::SkeletalTracking::RunSkeletalTestingBatch>();
            if (!batch) return;
            batch->inputs = {Engine::Paths::Asset("samples/two-players.mp4").string()};
            batch->outputFolder = out.string();
        });
        world.LoadSceneAsync("TrackingReport");
        // Until the scene has loaded batch is null and the loop just keeps stepping. A step
        // advances the world by 1/60 s however long it took in real time.
        while (!(batch && batch->Finished())) {
            world.Step(1.0 / 60.0);
            // Sleeping while a prediction is outstanding leaves the core to the model threads
            // instead of spinning through empty steps.
            if (batch && batch->IsWaitingForModel()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (batch->Results().empty() || !batch->Results().front().ok) {
            state.SkipWithError("the report failed");
            return;
        }
        frames = batch->Results().front().predictions;
    }
    state.counters["frames"] = frames;
    std::filesystem::remove_all(out);
}
// One iteration is a complete run. Real time is needed because the main thread's CPU time would
// miss the model threads and the sleeps.
BENCHMARK(BM_TrackingReportTenSecondClip)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// The panel's own share of a frame: its input pass (ImGui frame and window) and its drawing.
void BM_DebugPanelFrame(benchmark::State& state) {
    const bool open = state.range(0) != 0;
    Engine::World world;
    auto display = Engine::Display::Open({.headless = true, .width = 1280, .height = 720, .title = "bench"});
    Engine::RenderLoop loop(world, *display);
    Engine::DebugPanel panel(loop);
    Kinetra::Testing::Debug::DebugOptions::CreateAtAppLoad();
    if (open) panel.Open();
    // Three untimed steps keep first-frame set-up out of the measurement.
    for (int warm = 0; warm < 3; ++warm) world.Step(1.0 / 60.0);
    const bool drawing = state.range(1) != 0;
    for (auto _ : state) {
        panel.OnInput();
        if (drawing) panel.OnDraw(*display);
    }
    state.SetLabel(std::string(open ? "open" : "closed") + (drawing ? "" : ", input pass only"));
}
// The pairs are {open, drawing}. The difference between {1, 1} and {1, 0} is the cost of drawing
// the open panel, and {0, 1} is what a closed panel still costs.
BENCHMARK(BM_DebugPanelFrame)->Args({1, 1})->Args({1, 0})->Args({0, 1})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
