// The band search on camera-sized frames: two players on a 640 x 480 image. Reports the heap
// allocations per image (after the first), which should be zero.
#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <cstdlib>
#include <new>
#include <vector>

#include "support/band_image.h"
#include "bands/calibration/color_band_detection_manager.h"
#include "bands/colors/color_band_finder.h"

namespace {

std::atomic<long long> allocations{0};

}  // namespace

// Counting replacements of the global allocation functions; malloc and free pair up here.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size ? size : 1)) return memory;
    throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

namespace {

using Kinetra::Core::BodyTracking::SkeletonArray;
using Kinetra::Core::Calibration::ColorBandFinder;
using Kinetra::Core::Calibration::ColorBandMatches;
namespace Bands = Kinetra::Testing::Bands;

void BM_FindColorBandMapping(benchmark::State& state) {
    const std::vector<Bands::PaintedPerson> people{{Bands::StandingSkeleton(0.3f), {0, 1, 4, 5}},
                                                   {Bands::StandingSkeleton(0.7f), {2, 3, 6, 7}}};
    Bands::BandImage image(640, 480);
    image.Paint(people, {1.0f, 3.0f, 5});
    const SkeletonArray skeletons{people[0].skeleton, people[1].skeleton};
    ColorBandFinder finder;
    std::vector<ColorBandMatches> matches;
    finder.FindColorBandMapping(&skeletons, image.Pixels(), image.Width(), image.Height(), {}, matches);
    const long long before = allocations.load();
    for (auto _ : state) {
        finder.FindColorBandMapping(&skeletons, image.Pixels(), image.Width(), image.Height(), {}, matches);
        benchmark::DoNotOptimize(matches.data());
    }
    state.counters["allocs_per_image"] =
        static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations());
    if (!matches[0].HasColorForAllBones() || !matches[1].HasColorForAllBones()) state.SkipWithError("bands not found");
}
BENCHMARK(BM_FindColorBandMapping)->Unit(benchmark::kMicrosecond);

// A whole examination as calibration runs it: search, history, locking and the announcement.
void BM_CalibrationDataGenerated(benchmark::State& state) {
    using Manager = Kinetra::Core::Calibration::ColorBandDetectionManager;
    const std::vector<Bands::PaintedPerson> people{{Bands::StandingSkeleton(0.3f), {0, 1, 4, 5}},
                                                   {Bands::StandingSkeleton(0.7f), {2, 3, 6, 7}}};
    Bands::BandImage image(640, 480);
    image.Paint(people, {1.0f, 3.0f, 5});
    const auto skeletons = std::make_shared<const SkeletonArray>(SkeletonArray{people[0].skeleton, people[1].skeleton});
    Manager::PlayerCountChanged(2);
    Manager::ApplyGameState(Manager::CalibrationIntervals::EveryFrame, true);
    for (int warmUp = 0; warmUp < 100; ++warmUp)
        Manager::CalibrationDataGenerated(skeletons, image.Pixels(), image.Width(), image.Height());
    const long long before = allocations.load();
    for (auto _ : state) Manager::CalibrationDataGenerated(skeletons, image.Pixels(), image.Width(), image.Height());
    state.counters["allocs_per_image"] =
        static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations());
    if (!Manager::AllCalibrationsComplete()) state.SkipWithError("calibration did not complete");
}
BENCHMARK(BM_CalibrationDataGenerated)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
