// Charting a four-minute song on one core, decoding included: the game charts dropped files at start
// and players wait for them. Reports the ratio to the music's own length.
#include <cstdlib>
#include <filesystem>

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "auto/auto_chart.h"
#include "auto/music_analysis.h"

extern char** environ;

namespace fs = std::filesystem;
using namespace Kinetra::Charting;

namespace {

// Four minutes of a shipped song, looped and cut by ffmpeg once per run.
fs::path FourMinuteSong() {
    static const fs::path song = [] {
        const char* assets = std::getenv("KINETRA_ASSETS_DIR");
        const fs::path source = fs::path(assets ? assets : "assets") / "songs" / "neon-step" / "song.ogg";
        const fs::path out = fs::temp_directory_path() / ("kinetra-bench-chart-" + std::to_string(::getpid()) + ".ogg");
        const std::string in = source.string(), target = out.string();
        const char* argv[] = {"ffmpeg", "-v", "error", "-nostdin", "-y", "-stream_loop", "3", "-i", in.c_str(), "-t", "240", "-c", "copy", target.c_str(), nullptr};
        pid_t child = 0;
        if (posix_spawnp(&child, "ffmpeg", nullptr, nullptr, const_cast<char* const*>(argv), environ) == 0) {
            int status = 0;
            waitpid(child, &status, 0);
        }
        return out;
    }();
    return song;
}

void BM_ChartFourMinutes(benchmark::State& state) {
    const fs::path song = FourMinuteSong();
    double musicSeconds = 0;
    for (auto _ : state) {
        const auto audio = DecodeMono(song);
        const auto analysed = AnalyseMusic(audio);
        if (!analysed.analysis) {
            state.SkipWithError(analysed.error.c_str());
            return;
        }
        auto chart = ChartMusic(*analysed.analysis, 1, song);
        benchmark::DoNotOptimize(chart);
        musicSeconds = audio.Seconds();
    }
    state.counters["music_s"] = musicSeconds;
    state.counters["x_real_time"] = benchmark::Counter(musicSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ChartFourMinutes)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
