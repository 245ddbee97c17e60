// The band search on camera-sized frames: two players on a 640 x 480 image. Reports the heap
// allocations per image (after the first), which should be zero.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "support/band_image.h"
#include "bands/calibration/color_band_detection_manager.h"
#include "bands/colors/color_band_finder.h"
#include "bench_support/allocation_counter.h"

namespace {

using Kinetra::Core::BodyTracking::SkeletonArray;
using Kinetra::Core::Calibration::ColorBandFinder;
using Kinetra::Core::Calibration::ColorBandMatches;
namespace Bands = Kinetra::Testing::Bands;

void BM_FindColorBandMapping(benchmark::State& state) {
    // The two people wear disjoint sets of band colours, so a match for one can't be met by the
    // other's bands.
    const std::vector<Bands::PaintedPerson> people{{Bands::StandingSkeleton(0.3f), {0, 1, 4, 5}},
                                                   {Bands::StandingSkeleton(0.7f), {2, 3, 6, 7}}};
    Bands::BandImage image(640, 480);
    image.Paint(people, {1.0f, 3.0f, 5});
    const SkeletonArray skeletons{people[0].skeleton, people[1].skeleton};
    ColorBandFinder finder;
    std::vector<ColorBandMatches> matches;
    // This untimed search lets matches and the finder's own storage reach their working size. The
    // allocation count is read only afterwards, so first-use growth isn't charged to the timed
    // images.
    finder.FindColorBandMapping(&skeletons, image.Pixels(), image.Width(), image.Height(), {}, matches);
    const long long before = Kinetra::Bench::AllocationCount();
    for (auto _ : state) {
        finder.FindColorBandMapping(&skeletons, image.Pixels(), image.Width(), image.Height(), {}, matches);
        benchmark::DoNotOptimize(matches.data());
    }
    state.counters["allocs_per_image"] =
        static_cast<double>(Kinetra::Bench::AllocationCount() - before) / static_cast<double>(state.iterations());
    // Guards the figures: a search that misses bands may do less work, so such a run is reported
    // as an error instead of a time.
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
    // Built once and shared by every call, so that handing over the skeletons adds no allocation
    // to the measured loop.
    const auto skeletons = std::make_shared<const SkeletonArray>(SkeletonArray{people[0].skeleton, people[1].skeleton});
    // Band detection alone: skeleton i belongs to player i (the player manager does this in the game).
    Manager::skeletonsForPlayers = [](int count, const SkeletonArray&, std::vector<int>& result) {
        result.clear();
        for (int player = 0; player < count; ++player) result.push_back(player);
    };
    Manager::PlayerCountChanged(2);
    Manager::ApplyGameState(Manager::CalibrationIntervals::EveryFrame, true);
    // These images run before the count is read, so allocations made while calibration builds up
    // stay out of the figure. The same picture is passed each time, which keeps the timed calls
    // comparable.
    for (int warmUp = 0; warmUp < 100; ++warmUp)
        Manager::CalibrationDataGenerated(skeletons, image.Pixels(), image.Width(), image.Height());
    const long long before = Kinetra::Bench::AllocationCount();
    for (auto _ : state) Manager::CalibrationDataGenerated(skeletons, image.Pixels(), image.Width(), image.Height());
    state.counters["allocs_per_image"] =
        static_cast<double>(Kinetra::Bench::AllocationCount() - before) / static_cast<double>(state.iterations());
    // Asked after the loop, so it covers warm-up and timed images together; without completed
    // calibrations the time would describe a different stage of the work.
    if (!Manager::AllCalibrationsComplete()) state.SkipWithError("calibration did not complete");
}
BENCHMARK(BM_CalibrationDataGenerated)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
