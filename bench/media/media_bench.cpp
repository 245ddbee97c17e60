// Media player costs per video frame: the main thread's share (take the image due from the queue and
// copy it into the streaming texture) and the whole decode + convert + upload, for 640 × 360 and
// 1280 × 720 H.264 clips made with ffmpeg at start; allocations per frame once warm.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "bench_support/allocation_counter.h"
#include "engine/media/media_player.h"
#include "engine/world.h"

namespace {

using namespace Engine;
using namespace Engine::Media;

// Plays generated test clips through a media player and reports what each video frame costs. Each
// run gets its clip from a folder named after the process id, so simultaneous runs do not share
// files. It then opens and warms the player, and advances it one clip frame per iteration. The
// benchmark's own time is wall time, while CPU time of the calling thread and allocations are
// summed separately and become per-frame counters.
const std::filesystem::path& Folder() {
    static const std::filesystem::path folder = [] {
        auto path = std::filesystem::temp_directory_path() / ("kinetra-media-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        std::atexit([] { std::filesystem::remove_all(Folder()); });
        return path;
    }();
    return folder;
}

// Makes the test clip for one size, or reuses the file if it exists, since the library may call a
// benchmark function several times while it settles the iteration count. Gives an empty path when
// ffmpeg fails, which the caller must check. At 30 frames a second for 4 seconds, a clip holds 120
// frames.
std::filesystem::path Clip(int width, int height) {
    const auto path = Folder() / (std::to_string(width) + "x" + std::to_string(height) + ".mp4");
    if (std::filesystem::exists(path)) return path;
    const std::string command = std::string("\"") + KINETRA_FFMPEG_EXECUTABLE + "\" -nostdin -v error -y -f lavfi -i testsrc2=size=" +
                                std::to_string(width) + "x" + std::to_string(height) +
                                ":rate=30 -t 4 -c:v libx264 -preset veryfast -pix_fmt yuv420p \"" + path.string() + "\"";
    if (std::system(command.c_str()) != 0) return {};
    return path;
}

// Counts only time the calling thread spends running, so sleeping and work on other threads are
// left out.
double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void PlayFrames(benchmark::State& state) {
    const auto clip = Clip(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    if (clip.empty()) {
        state.SkipWithError("ffmpeg could not make the clip");
        return;
    }
    // This is set on the class, not on one player, so it is put back after the loop.
    MediaPlayer::SetFrameWait(FrameWait::Yes);
    World world;
    MediaPlayer& player = world.CreateNode("Video").AddComponent<MediaPlayer>();
    player.Open(clip, Autoplay::Yes);
    player.Advance(0);
    // Steps of 1/30 second match the clip's rate, one frame per call. Ten of them keep start-up
    // allocations out of the counters.
    for (int warm = 0; warm < 10; ++warm) player.Advance(1.0 / 30);
    double mainSeconds = 0;
    long long allocations = 0;
    std::int64_t frames = 0;
    for (auto _ : state) {
        // A run longer than the clip starts it over. The restart is outside the paused timer and
        // also before both snapshots below, so no figure includes it.
        if (player.HasFinished()) {
            state.PauseTiming();
            player.Play();  // from the start again
            player.Advance(0);
            state.ResumeTiming();
        }
        const long long allocationsBefore = Kinetra::Bench::AllocationCount();
        const double before = ThreadCpuSeconds();
        player.Advance(1.0 / 30);
        mainSeconds += ThreadCpuSeconds() - before;
        allocations += Kinetra::Bench::AllocationCount() - allocationsBefore;
        ++frames;
    }
    MediaPlayer::SetFrameWait(FrameWait::No);
    // For example, 0.06 seconds over 120 frames gives 0.5 ms per frame.
    state.counters["main_ms_per_frame"] = 1000.0 * mainSeconds / static_cast<double>(frames);
    state.counters["allocations_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
    state.SetItemsProcessed(frames);
}

BENCHMARK(PlayFrames)->Args({640, 360})->Args({1280, 720})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
