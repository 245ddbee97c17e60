// The tracking view as the game runs it, headless on the simulated two-player camera through the real
// pose model, with 1, 2 and 4 model threads:
//   BM_TrackingViewLockstepFrame  stepped camera, each frame waits for its prediction (the headless
//                                 runs): milliseconds per frame, and "main_ms" the main thread's own
//                                 CPU time per frame (the waiting sleeps, so it is the main thread's share)
//   BM_CameraToSkeletonLatency    real time at 60 frames per second for a few seconds: from the moment
//                                 a camera image was converted to the end of the frame that drew its
//                                 skeletons ("median_ms", "max_ms"; "inference_ms" for comparison)
// Skips itself without the pose model.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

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
#include "testing/debugview/debug_view_components.h"
#include "testing/simulation/simulated_camera.h"
#include "tracking/bodytracking/pose_estimator.h"
#include "tracking/bodytracking/pose_model_skeletal_point_provider.h"
#include "tracking/bodytracking/skeletal_point_manager.h"
#include "tracking/webcam/webcam_texture_manager.h"

namespace {

using Kinetra::Core::BodyTracking::PoseModelSkeletalPointProvider;
using Kinetra::Core::BodyTracking::SharedSkeletonArray;
using Kinetra::Core::BodyTracking::SkeletalPointManager;

// The installed model, timing each prediction (worker thread; read after the run).
class TimedEstimator final : public Kinetra::Core::BodyTracking::IPoseEstimator {
public:
    // The list of times is shared with the creator, so the samples can still be read whatever
    // happens to the estimator.
    TimedEstimator(int threads, std::shared_ptr<std::vector<double>> times) : model_({}, threads), times_(std::move(times)) {}
    int InputSize() const override { return model_.InputSize(); }
    Engine::Pose::InputNormalisation Normalisation() const override { return model_.Normalisation(); }
    std::vector<Engine::Pose::DetectedPose> Predict(const Engine::Pose::ImageFeature& input) override {
        const auto start = std::chrono::steady_clock::now();
        auto people = model_.Predict(input);
        const double milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        // The lock is taken after the clock has been read, so waiting for it never counts as
        // prediction time.
        const std::lock_guard lock(mutex_);
        times_->push_back(milliseconds);
        return people;
    }
    // Sorts a copy, leaving the recorded order alone. An empty list gives 0, and an even count
    // gives the upper of the two middle values: with 4 samples, index 2, the third smallest.
    static double Median(const std::shared_ptr<std::vector<double>>& times, std::mutex& mutex) {
        const std::lock_guard lock(mutex);
        if (times->empty()) return 0;
        std::vector<double> sorted = *times;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }
    // One mutex serves all estimators. It is static so that a reader holding only the list of
    // times can lock it without an instance.
    static inline std::mutex mutex_;

private:
    Kinetra::Core::BodyTracking::PoseModelEstimator model_;
    std::shared_ptr<std::vector<double>> times_;
};

// Counts only the CPU time of the calling thread, so sleeps and the model threads are left out.
// Only differences between two readings mean anything; 1 s and 500,000,000 ns give 1500 ms.
double ThreadCpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Sets up the tracking view scene for one benchmark run and takes it down again. The constructor
// chooses the camera, builds world, display and loop, and hooks the timing estimator into the
// provider; WarmUp must then succeed before anything is measured.
struct TrackingView {
    TrackingView(Engine::CameraPacing pacing, int threads) {
        Engine::Log::SetStderrLevel(Engine::LogLevel::Error);
        Kinetra::Testing::Simulation::RegisterSimulatedCamera();
        Engine::CameraSettings::SetSource(Engine::CameraSource::Parse("sim:" + Engine::Paths::Asset("sim/two-players.json").string()));
        Engine::CameraSettings::SetPacing(pacing);
        Kinetra::Core::RegisterGameComponents();
        Kinetra::Testing::DebugView::RegisterDebugViewComponents();
        world = std::make_unique<Engine::World>();
        display = Engine::Display::Open({.headless = true, .width = 1280, .height = 720, .title = "bench"});
        loop = std::make_unique<Engine::RenderLoop>(*world, *display);
        Kinetra::Core::CoreSystems::PlaceInPersistentScene(*world);
        provider = world->FindFirst<PoseModelSkeletalPointProvider>();
        // The factory is set before the scene is loaded, so that predictions go through the timing
        // wrapper. It captures a copy of the shared pointer rather than this, so it does not
        // depend on the view's lifetime.
        if (provider) provider->estimatorFactory = [threads, times = inferenceTimes] { return std::make_unique<TimedEstimator>(threads, times); };
        world->LoadSceneAsync("TrackingView");
    }
    // The loop holds references to world and display and goes first. The world goes before the
    // display, which plain member destruction would do the other way round. The camera manager's
    // static state is reset last, so the next run starts fresh.
    ~TrackingView() {
        loop.reset();
        world.reset();
        display.reset();
        Kinetra::WebcamManagement::WebcamTextureManager::Reset();
    }
    // Steps until skeletons have been published for a while (the model loads on its own thread).
    bool WarmUp() {
        int published = 0;
        Engine::ScopedSubscription<const SharedSkeletonArray&> count(SkeletalPointManager::OnTrackedPointsUpdated,
                                                                     [&](const SharedSkeletonArray&) { ++published; });
        // Waits for 20 publications, repeated ones included, and gives up after 3000 frames. With
        // at least 1 ms of sleep per frame that allows the model 3 s or more to load.
        for (int frame = 0; frame < 3000 && published < 20; ++frame) {
            world->Step(1.0 / 60.0);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return published >= 20;
    }

    std::unique_ptr<Engine::World> world;
    std::unique_ptr<Engine::Display> display;
    std::unique_ptr<Engine::RenderLoop> loop;
    PoseModelSkeletalPointProvider* provider = nullptr;
    // Initialised here so that it already exists when the constructor body copies it into the
    // factory.
    std::shared_ptr<std::vector<double>> inferenceTimes = std::make_shared<std::vector<double>>();
    // The list is never cleared, so the median also covers the predictions made during WarmUp.
    double MedianInference() const { return TimedEstimator::Median(inferenceTimes, TimedEstimator::mutex_); }
};

// Marks the run as skipped itself, so a caller only has to return, before its timing loop starts.
bool HasModel(benchmark::State& state) {
    if (std::filesystem::exists(Engine::Pose::PoseModelData::InstalledPath())) return true;
    state.SkipWithError("no pose model installed");
    return false;
}

void BM_TrackingViewLockstepFrame(benchmark::State& state) {
    if (!HasModel(state)) return;
    TrackingView view(Engine::CameraPacing::Stepped, static_cast<int>(state.range(0)));
    if (!view.WarmUp()) {
        state.SkipWithError("no skeletons arrived");
        return;
    }
    double mainMilliseconds = 0;
    for (auto _ : state) {
        // The readings enclose Step alone, so the benchmark's own loop is not counted. The sum is
        // divided by the number of iterations below.
        const double before = ThreadCpuMilliseconds();
        view.world->Step(1.0 / 60.0);
        mainMilliseconds += ThreadCpuMilliseconds() - before;
    }
    state.counters["main_ms"] = mainMilliseconds / static_cast<double>(state.iterations());
    state.counters["inference_ms"] = view.MedianInference();
    state.SetLabel(std::to_string(state.range(0)) + " model threads");
}

void BM_CameraToSkeletonLatency(benchmark::State& state) {
    if (!HasModel(state)) return;
    TrackingView view(Engine::CameraPacing::RealTime, static_cast<int>(state.range(0)));
    if (!view.WarmUp()) {
        state.SkipWithError("no skeletons arrived");
        return;
    }
    // Capture times gather here as skeletons are published and are turned into latencies when the
    // frame ends. Both callbacks use these locals by reference.
    std::vector<Engine::CameraClock::time_point> drawnThisFrame;
    std::vector<double> latencies;
    Engine::CameraClock::time_point lastCapture{};
    Engine::ScopedSubscription<const SharedSkeletonArray&> published(
        SkeletalPointManager::OnTrackedPointsUpdated, [&](const SharedSkeletonArray&) {
            // The repeated publication of the same array is no new skeleton.
            const auto capture = view.provider->PublishedCaptureTime();
            // A capture time equal to the last one means the same image, so each image is measured
            // once, at its first publication.
            if (capture == lastCapture) return;
            lastCapture = capture;
            drawnThisFrame.push_back(capture);
        });
    // The end of the frame is the first point at which the skeletons have been drawn. One reading
    // of the clock serves all captures of the frame.
    const auto frameEnd = view.world->AddHook(Engine::FramePhase::EndOfFrame, [&] {
        const auto now = Engine::CameraClock::now();
        for (const auto capture : drawnThisFrame)
            latencies.push_back(std::chrono::duration<double, std::milli>(now - capture).count());
        drawnThisFrame.clear();
    });
    constexpr auto frame = std::chrono::microseconds(16667);
    for (auto _ : state) {
        // Drops samples from an earlier iteration, so the counters describe a single run.
        latencies.clear();
        auto next = std::chrono::steady_clock::now();
        for (int step = 0; step < 360; ++step) {
            view.world->Step(1.0 / 60.0);
            // The deadline advances by a fixed 16,667 microseconds from the start, not from the
            // current time, so sleep errors do not add up. After a slow frame the deadline may
            // have passed; sleep_until then returns at once and the loop catches up. 360 steps
            // take about 6 s.
            next += frame;
            std::this_thread::sleep_until(next);
        }
    }
    // The hook writes to locals that are destroyed before the view is, so it is removed while they
    // still exist.
    view.world->RemoveHook(Engine::FramePhase::EndOfFrame, frameEnd);
    // Must come before the index and back() below, which need at least one sample.
    if (latencies.empty()) {
        state.SkipWithError("no skeletons in the measured run");
        return;
    }
    std::sort(latencies.begin(), latencies.end());
    state.counters["median_ms"] = latencies[latencies.size() / 2];
    state.counters["max_ms"] = latencies.back();
    // This is the number of distinct camera images that led to a publication, not the number of
    // people seen.
    state.counters["skeletons"] = static_cast<double>(latencies.size());
    state.counters["inference_ms"] = view.MedianInference();
    state.SetLabel(std::to_string(state.range(0)) + " model threads, 6 s real time");
}

}  // namespace

// Much of a lock-step frame is spent waiting, so wall time decides both the figure and when the 3
// s minimum is reached.
BENCHMARK(BM_TrackingViewLockstepFrame)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
// One iteration is already the whole 6 s run, so the reported time is just its length; the result
// is in the counters.
BENCHMARK(BM_CameraToSkeletonLatency)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK_MAIN();
