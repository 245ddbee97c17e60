// How many times a steady frame of a real scene calls operator new: the menu and the tracking view
// (simulated players through the pose model), set up as the game sets them up, headless on the
// stepped clock. The frames measured come after a warm-up, so caches, pools and buffers are filled.
//
// `main_thread_allocs` counts what the frame itself (the thread that calls World::Step) allocates;
// the target is 0. `all_thread_allocs` adds the capture thread, the pose worker and its pool, which
// allocate per camera image and prediction, not per frame.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "core/game_configuration.h"
#include "engine/audio/audio_system.h"
#include "engine/camera/camera_source.h"
#include "engine/log.h"
#include "engine/render/display.h"
#include "engine/render/render_loop.h"
#include "engine/world.h"
#include "game/core_systems.h"
#include "game/game_components.h"
#include "gameplay/song_preview.h"
#include "testing/debugview/debug_view_components.h"
#include "tracking/bodytracking/skeletal_point_manager.h"
#include "tracking/webcam/webcam_texture_manager.h"
#include "testing/simulation/simulated_camera.h"
#include "ui/ui_components.h"

namespace {

std::atomic<long> allThreadAllocations{0};
thread_local bool countingThisThread = false;
thread_local long thisThreadAllocations = 0;

void* Allocate(std::size_t size) {
    allThreadAllocations.fetch_add(1, std::memory_order_relaxed);
    if (countingThisThread) ++thisThreadAllocations;
    if (void* memory = std::malloc(size ? size : 1)) return memory;
    throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
    allThreadAllocations.fetch_add(1, std::memory_order_relaxed);
    if (countingThisThread) ++thisThreadAllocations;
    const auto align = static_cast<std::size_t>(alignment);
    if (void* memory = std::aligned_alloc(align, (size + align - 1) / align * align)) return memory;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, std::align_val_t alignment) { return AllocateAligned(size, alignment); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return AllocateAligned(size, alignment); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }

namespace {

constexpr double FrameSeconds = 1.0 / 60.0;
constexpr int WarmUpFrames = 240;

// The game as the executable sets it up, headless, on one scene.
struct RunningGame {
    RunningGame(const std::string& scene, const std::string& camera) {
        Engine::Log::SetStderrLevel(Engine::LogLevel::Error);
        // The cameras are process-wide and outlive a world: each run starts from none.
        Kinetra::WebcamManagement::WebcamTextureManager::Reset();
        Kinetra::Testing::Simulation::RegisterSimulatedCamera();
        Engine::CameraSettings::SetSource(Engine::CameraSource::Parse(camera));
        Engine::CameraSettings::SetPacing(Engine::CameraPacing::Stepped);
        audio.emplace(world, Engine::Audio::AudioClock::Stepped);
        display = Engine::Display::Open({.headless = true, .width = 1280, .height = 720, .title = "bench"});
        loop.emplace(world, *display);
        Kinetra::Core::RegisterGameComponents();
        Kinetra::Gameplay::RegisterGameplayComponents();
        Kinetra::Testing::DebugView::RegisterDebugViewComponents();
        Kinetra::UI::RegisterUIComponents();
        Kinetra::Core::CoreSystems::PlaceInPersistentScene(world);
        load = world.LoadSceneAsync(scene);
        for (int frame = 0; frame < WarmUpFrames; ++frame) world.Step(FrameSeconds);
    }

    ~RunningGame() {
        loop.reset();
        Kinetra::WebcamManagement::WebcamTextureManager::Reset();
    }
    RunningGame(const RunningGame&) = delete;
    RunningGame& operator=(const RunningGame&) = delete;

    Engine::World world;
    std::optional<Engine::Audio::AudioSystem> audio;
    std::unique_ptr<Engine::Display> display;
    std::optional<Engine::RenderLoop> loop;
    std::shared_ptr<const Engine::SceneLoadOperation> load;
};

enum class Players { None, Simulated };

void SteadyFrames(benchmark::State& state, const std::string& scene, Players players) {
    RunningGame game(scene, players == Players::Simulated ? "sim:sim/two-players.json" : "none");
    if (game.load->failed) {
        state.SkipWithError(("scene " + scene + " did not load: " + game.load->error).c_str());
        return;
    }
    // A figure for frames in which tracking silently did nothing would mean nothing.
    long skeletonUpdates = 0;
    Engine::ScopedSubscription<const Kinetra::Core::BodyTracking::SharedSkeletonArray&> counting(
        Kinetra::Core::BodyTracking::SkeletalPointManager::OnTrackedPointsUpdated,
        [&skeletonUpdates](const Kinetra::Core::BodyTracking::SharedSkeletonArray&) { ++skeletonUpdates; });
    countingThisThread = true;
    thisThreadAllocations = 0;
    const long allBefore = allThreadAllocations.load();
    for (auto _ : state) game.world.Step(FrameSeconds);
    countingThisThread = false;
    const auto frames = static_cast<double>(state.iterations());
    state.counters["main_thread_allocs"] = static_cast<double>(thisThreadAllocations) / frames;
    state.counters["all_thread_allocs"] = static_cast<double>(allThreadAllocations.load() - allBefore) / frames;
    state.counters["skeleton_updates"] = static_cast<double>(skeletonUpdates) / frames;
    if (players == Players::Simulated && skeletonUpdates == 0) state.SkipWithError("no skeletons arrived while measuring");
}

void BM_MenuFrame(benchmark::State& state) { SteadyFrames(state, "Menu", Players::None); }
BENCHMARK(BM_MenuFrame)->Iterations(300)->Unit(benchmark::kMillisecond);

void BM_TrackingViewFrame(benchmark::State& state) { SteadyFrames(state, "TrackingView", Players::Simulated); }
BENCHMARK(BM_TrackingViewFrame)->Iterations(300)->Unit(benchmark::kMillisecond);

void BM_MenuFrameWithSimulatedPlayers(benchmark::State& state) { SteadyFrames(state, "Menu", Players::Simulated); }
BENCHMARK(BM_MenuFrameWithSimulatedPlayers)->Iterations(300)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
