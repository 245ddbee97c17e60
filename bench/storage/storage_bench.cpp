// What a save costs with its syncs (a profile: two files; a result: one table), and what ReportEvent
// costs the main thread (building the payload and queueing it; the worker does the writing).
#include <filesystem>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "engine/log.h"
#include "engine/paths.h"
#include "services/analytics/analytics.h"
#include "services/analytics/analytics_event_keys.h"
#include "storage/highscores/high_score_manager.h"
#include "storage/profiles/profile_manager.h"

namespace {

using Kinetra::Core::HighScores::HighScoreManager;
using Kinetra::Core::Profiles::ProfileManager;

// A data folder of the benchmark's own beside the build, on the disk the game would use.
struct BenchData {
    BenchData() {
        Engine::Log::SetStderrLevel(Engine::LogLevel::Error);
        path = std::filesystem::current_path() / ("bench-storage-" + std::to_string(::getpid()));
        std::filesystem::remove_all(path);
        Engine::Paths::SetPersistentDataPath(path);
        ProfileManager::Initialize();
        HighScoreManager::Initialize();
    }
    ~BenchData() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path;
};

BenchData& Data() {
    static BenchData data;
    return data;
}

void BM_SaveProfile(benchmark::State& state) {
    Data();
    // A camera photo's size: 256 x 256.
    const std::string id = ProfileManager::CreateProfile("AB", Engine::PixelImage(256, 256, Engine::Color::FromBytes(90, 120, 200)), true);
    int round = 0;
    for (auto _ : state) {
        ProfileManager::Profiles.at(id).initials = "v" + std::to_string(++round);
        benchmark::DoNotOptimize(ProfileManager::SaveProfile(id));
    }
}
BENCHMARK(BM_SaveProfile)->Unit(benchmark::kMillisecond);

void BM_AddScore(benchmark::State& state) {
    Data();
    const std::string player = ProfileManager::CreateProfile("CD", Engine::PixelImage(8, 8, Engine::Color::White()), false);
    float score = 0.0f;
    for (auto _ : state) {
        score += 0.01f;
        benchmark::DoNotOptimize(HighScoreManager::AddScore("0b7e6a52-3c1d-4f4e-9a55-2f1f6c3d8e10", Kinetra::Gameplay::GameDifficulty::Easy,
                                                            player, score, false));
    }
}
BENCHMARK(BM_AddScore)->Unit(benchmark::kMillisecond);

// A sink that throws events away, so the queue never fills behind a slow disk.
class DiscardingSink : public Kinetra::Analytics::IAnalyticsSink {
public:
    void Deliver(const std::vector<Kinetra::Analytics::AnalyticsEvent>&, const Kinetra::Analytics::DeliveryDeadline&) override {}
};

void BM_ReportEvent(benchmark::State& state) {
    using Kinetra::Analytics::Analytics;
    std::vector<std::unique_ptr<Kinetra::Analytics::IAnalyticsSink>> sinks;
    sinks.push_back(std::make_unique<DiscardingSink>());
    Analytics::StartSession(std::move(sinks));
    // A game.end of a Versus game: the largest payload the game sends (21 keys).
    Kinetra::Analytics::Metrics metrics = {{"gameId", "3f2c1a9e-5b7d-4e21-9c0f-1a2b3c4d5e6f"}, {"gameMode", "Versus"},
                                           {"songName", "Neon Step"}, {"p1profileId", "5a1c3e9b-77d2-4b0e-8f21-6d4c2b1a0e93"},
                                           {"p2profileId", "9e8d7c6b-5a49-4382-9170-6f5e4d3c2b1a"}};
    for (const char* key : {"p1OverallScore", "p1SpotScore", "p1ClapScore", "p1StriaghtSwipeScore", "p1CurvedSwipeScore",
                            "p1PoseScore", "p1MiniGameScore", "p1MovebackWarningsCount", "p2OverallScore", "p2SpotScore",
                            "p2ClapScore", "p2StriaghtSwipeScore", "p2CurvedSwipeScore", "p2PoseScore", "p2MiniGameScore",
                            "p2MovebackWarningsCount"})
        metrics.emplace_back(key, "87.5");
    for (auto _ : state) Analytics::ReportEvent(Kinetra::Analytics::AnalyticsEventKeys::GAME_END_EVENT, metrics);
    Analytics::EndSession();
    state.counters["dropped"] = static_cast<double>(Analytics::DroppedEvents());
}
BENCHMARK(BM_ReportEvent)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
