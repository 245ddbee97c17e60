// A whole song played headless the --play way by a perfect simulated dancer through the real pose
// model, in lock-step (each frame waits for its prediction), with 1, 2 and 4 model threads:
//   wall_s          wall time of the run from the scene load to the end of the song
//   frame_ms        wall time per frame
//   song_s          seconds of song played (the ratio to wall_s is the headless speed)
//   dancer_us_*     the dancer's per-frame cost on the main thread (median, max): one extra call of
//                   its late update after every frame, which re-aims every followed move and publishes
//   judge_ms_*      from the capture time of the camera frame whose skeleton was in use to the moment
//                   a move was judged scored (median, max over the song's scored moves)
//   percent         the dancer's total, so a slow run that plays badly shows
// KINETRA_BENCH_SONG picks the song (default neon-step). Skips itself without the pose model.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_system.h"
#include "engine/camera/camera_source.h"
#include "engine/event.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "engine/pose/pose_model.h"
#include "engine/render/display.h"
#include "engine/render/render_loop.h"
#include "engine/world.h"
#include "game/core_systems.h"
#include "game/game_components.h"
#include "gameplay/moves/player_events.h"
#include "gameplay/run/gameplay_manager.h"
#include "gameplay/run/play_driver.h"
#include "gameplay/song_preview.h"
#include "testing/debugview/debug_view_components.h"
#include "testing/debugview/simulated_dancers.h"
#include "testing/simulation/simulated_camera.h"
#include "tracking/bodytracking/pose_estimator.h"
#include "tracking/bodytracking/pose_model_skeletal_point_provider.h"
#include "tracking/webcam/webcam_texture_manager.h"

namespace {

using Kinetra::Core::BodyTracking::PoseModelSkeletalPointProvider;

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double Max(const std::vector<double>& values) { return values.empty() ? 0 : *std::max_element(values.begin(), values.end()); }

void BM_WholeSongWithADancer(benchmark::State& state) {
    if (!std::filesystem::exists(Engine::Pose::PoseModelData::InstalledPath())) {
        state.SkipWithError("no pose model installed");
        return;
    }
    const int threads = static_cast<int>(state.range(0));
    const char* asked = std::getenv("KINETRA_BENCH_SONG");
    const std::string song = asked && *asked ? asked : "neon-step";
    Engine::Log::SetStderrLevel(Engine::LogLevel::Error);
    Kinetra::Testing::Simulation::RegisterSimulatedCamera();
    Engine::CameraSettings::SetSource(Engine::CameraSource::Parse("sim:" + Engine::Paths::Asset("sim/solo-dancer.json").string()));
    Engine::CameraSettings::SetPacing(Engine::CameraPacing::Stepped);
    Kinetra::Core::RegisterGameComponents();
    Kinetra::Core::BodyTracking::RegisterPoseComponents();
    Kinetra::Gameplay::RegisterGameplayComponents();
    Kinetra::Testing::DebugView::RegisterDebugViewComponents();
    Engine::Paths::SetPersistentDataPath(std::filesystem::temp_directory_path() / "kinetra-bench-dancer");
    Kinetra::Gameplay::PlayRequest request;
    request.song = song;

    for (auto _ : state) {
        Kinetra::Gameplay::PlayDriver::request = request;
        Kinetra::Gameplay::PlayDriver::failure.clear();
        Engine::World world;
        Engine::Audio::AudioSystem audio(world, Engine::Audio::AudioClock::Stepped);
        auto display = Engine::Display::Open({.headless = true, .width = 1280, .height = 720, .title = "bench"});
        Engine::RenderLoop loop(world, *display);
        Kinetra::Core::CoreSystems::PlaceInPersistentScene(world);
        auto* provider = world.FindFirst<PoseModelSkeletalPointProvider>();
        if (provider)
            provider->estimatorFactory = [threads] {
                return std::make_unique<Kinetra::Core::BodyTracking::PoseModelEstimator>(Engine::Pose::PoseModelData::InstalledPath(), threads);
            };
        std::vector<double> judged;
        Engine::ScopedSubscription<int, Kinetra::Gameplay::BaseMove<>&> scored(
            Kinetra::Gameplay::MoveResults::playerScored, [&](int, Kinetra::Gameplay::BaseMove<>&) {
                if (provider)
                    judged.push_back(std::chrono::duration<double, std::milli>(Engine::CameraClock::now() - provider->PublishedCaptureTime()).count());
            });
        auto load = world.LoadSceneAsync("Gameplay");
        std::vector<double> dancerMicros;
        Kinetra::Gameplay::GameplayManager* run = nullptr;
        long frames = 0;
        const auto start = std::chrono::steady_clock::now();
        for (; frames < 60L * 600 && !(run && run->gameplayEnding); ++frames) {
            world.Step(1.0 / 60.0);
            if (load->failed || !Kinetra::Gameplay::PlayDriver::failure.empty()) break;
            if (!run && Kinetra::Gameplay::GameplayManager::HasInstance()) run = Kinetra::Gameplay::GameplayManager::Instance();
            if (auto* dancers = world.FindFirst<Kinetra::Testing::DebugView::SimulatedDancers>()) {
                const auto before = std::chrono::steady_clock::now();
                dancers->OnLateUpdate();
                dancerMicros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - before).count());
            }
        }
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!run || !run->gameplayEnding) {
            state.SkipWithError("the song did not play to its end");
            return;
        }
        state.counters["wall_s"] = wall;
        state.counters["frame_ms"] = wall * 1000.0 / static_cast<double>(frames);
        state.counters["song_s"] = run->SongProgessInSeconds();
        state.counters["dancer_us_median"] = Median(dancerMicros);
        state.counters["dancer_us_max"] = Max(dancerMicros);
        state.counters["judge_ms_median"] = Median(judged);
        state.counters["judge_ms_max"] = Max(judged);
        state.counters["percent"] = run->p1ScoringData.TotalPercent();
    }
    Kinetra::WebcamManagement::WebcamTextureManager::Reset();
    state.SetLabel(song + ", " + std::to_string(threads) + " model threads");
}

}  // namespace

BENCHMARK(BM_WholeSongWithADancer)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK_MAIN();
