// The song wheel's late update: 30 entries (a card with a cover and two labels each, scaled and
// faded by their nearness to the centre) scrolling without pause, the carousel stepping, wrapping and
// feeding every entry's progress animation. Budget 0.02 ms per frame; allocations per frame once warm
// should be zero. The world's own frame (not timed) runs between steps.
#include <string>

#include <benchmark/benchmark.h>

#include "bench_support/allocation_counter.h"
#include "engine/render/image.h"
#include "engine/render/layout.h"
#include "engine/render/text.h"
#include "support/hands_free_fixture.h"
#include "ui/widgets/base_ui_progress_animation.h"
#include "ui/widgets/infinite_scroll_controller.h"

namespace {

using Kinetra::Testing::HandsFreeWorld;
using Kinetra::UI::Utilities::InfiniteScrollController;
using Kinetra::UI::Utilities::ScaleFadeProgressAnimation;

void BM_CarouselLateUpdate_30EntriesScrolling(benchmark::State& state) {
    HandsFreeWorld scene;
    constexpr int Entries = 30;
    Engine::Node& viewportNode = scene.AddRect("Viewport", {960, 540}, {1920, 600});
    Engine::Node& targetNode = scene.AddRect("Target", {0, 0}, {10, 10}, &viewportNode);
    Engine::Node& contentNode = scene.AddRect("Content", {0, 0}, {Entries * 460.0f, 420}, &viewportNode);
    contentNode.GetComponent<Engine::RectTransform>()->pivot = {0, 0.5f};
    contentNode.AddComponent<Engine::HorizontalLayoutGroup>().spacing = 40;
    for (int index = 0; index < Entries; ++index) {
        Engine::Node& entry = scene.AddRect("Entry" + std::to_string(index), {0, 0}, {420, 420}, &contentNode);
        Engine::Node& card = scene.AddRect("Card", {0, 0}, {420, 420}, &entry);
        card.AddComponent<Engine::Image>();
        card.AddComponent<ScaleFadeProgressAnimation>();
        scene.AddRect("Cover", {0, 40}, {360, 300}, &card).AddComponent<Engine::Image>();
        scene.AddRect("Title", {0, -150}, {400, 50}, &card).AddComponent<Engine::Text>().text = "Song " + std::to_string(index);
        scene.AddRect("Artist", {0, -190}, {400, 30}, &card).AddComponent<Engine::Text>().text = "Artist";
    }
    auto& wheel = viewportNode.AddComponent<InfiniteScrollController>();
    wheel.viewport = viewportNode.GetComponent<Engine::RectTransform>();
    wheel.content = contentNode.GetComponent<Engine::RectTransform>();
    wheel.scrollTarget = targetNode.GetComponent<Engine::RectTransform>();
    wheel.startIndex = Entries / 2;
    // The world's late update would step it too; the benchmark steps it alone.
    wheel.SetEnabled(false);
    scene.Step();
    wheel.JumpToSelection();
    long long frames = 0;
    long long warmAllocations = 0;
    for (auto _ : state) {
        // Always on the move: a new step as soon as the entry is close.
        if (wheel.DistanceToTarget() < 40) wheel.NextItem();
        if (wheel.CurrentItemIndex() >= Entries - 1) wheel.SetCurrentItemIndex(Entries / 2);
        const long long before = Kinetra::Bench::AllocationCount();
        wheel.Step(1.0f / 60.0f);
        if (frames >= 120) warmAllocations += Kinetra::Bench::AllocationCount() - before;
        state.PauseTiming();
        scene.world->Step(1.0 / 60.0);
        state.ResumeTiming();
        ++frames;
    }
    // Only the carousel's own step is counted: the world's frame around it is not what is measured.
    state.counters["allocations_per_frame_warm"] =
        frames > 120 ? static_cast<double>(warmAllocations) / static_cast<double>(frames - 120) : 0.0;
    state.SetItemsProcessed(frames);
}
BENCHMARK(BM_CarouselLateUpdate_30EntriesScrolling)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace
