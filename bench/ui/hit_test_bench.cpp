// The hands-free hit test of one busy frame: 8 markers against 40 moves and 20 buttons (the budget is
// 0.05 ms per frame on one core), and the allocations per frame once warm, which should be zero. The
// world steps between frames (not timed), so every frame works the elements' places out afresh.
#include <vector>

#include <benchmark/benchmark.h>

#include "support/hands_free_fixture.h"
#include "ui/pointtracking/tracked_point_hold_interactable.h"
#include "ui/pointtracking/tracked_point_interactable.h"
#include "bench_support/allocation_counter.h"

namespace {

using Kinetra::Testing::HandsFreeWorld;
using Kinetra::Testing::TestMarker;
using Kinetra::UI::PointTracking::UITrackedPointHoldInteractable;
using Kinetra::UI::PointTracking::UITrackedPointInteractable;

class BenchMove : public UITrackedPointInteractable {
public:
    bool IsGameplayMove() const override { return true; }
};

void BM_CheckForCollisions_8Markers40Moves20Buttons(benchmark::State& state) {
    HandsFreeWorld scene;
    // Moves on a 8 x 5 lattice, buttons in two rows, markers spread so that some touch.
    for (int index = 0; index < 40; ++index)
        scene.AddElement<BenchMove>("Move" + std::to_string(index), {200.0f + 200.0f * (index % 8), 200.0f + 150.0f * (index / 8)},
                                    {90, 90});
    for (int index = 0; index < 20; ++index)
        scene.AddElement<UITrackedPointHoldInteractable>("Button" + std::to_string(index),
                                                         {150.0f + 170.0f * (index % 10), 300.0f + 400.0f * (index / 10)}, {150, 80});
    std::vector<TestMarker*> markers;
    for (int index = 0; index < 8; ++index) {
        TestMarker& marker = scene.AddMarker({160.0f + 230.0f * index, 300.0f + 50.0f * (index % 3)});
        marker.autoCheck = false;
        markers.push_back(&marker);
    }
    scene.Step();
    long long frames = 0;
    long long warmAllocations = 0;
    for (auto _ : state) {
        // Markers jitter a little, as tracked hands do.
        const float wobble = static_cast<float>(frames % 5) - 2.0f;
        for (TestMarker* marker : markers) {
            marker->MoveTo(marker->RectTrans()->anchoredPosition + glm::vec2(wobble, -wobble));
            UITrackedPointInteractable::CheckForCollisions(*marker);
        }
        // A new frame: each element works its place out again (the world's own frame work is timed too).
        state.PauseTiming();
        scene.world->Step(1.0 / 60.0);
        state.ResumeTiming();
        ++frames;
        if (frames == 10) warmAllocations = Kinetra::Bench::AllocationCount();
    }
    state.counters["allocations_per_frame_warm"] =
        frames > 10 ? static_cast<double>(Kinetra::Bench::AllocationCount() - warmAllocations) / static_cast<double>(frames - 10) : 0.0;
    state.SetItemsProcessed(frames);
}
BENCHMARK(BM_CheckForCollisions_8Markers40Moves20Buttons)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
