// Cost of one frame of the engine loop with a typical scene's worth of components and routines, and of
// raising an event: the budget left for the game at 60 frames per second.
#include <benchmark/benchmark.h>

#include "engine/event.h"
#include "engine/world.h"

namespace {

struct Ticker : Engine::Component {
    int ticks = 0;
    void OnUpdate() override { ++ticks; }
    void OnLateUpdate() override { ++ticks; }
};

struct Waiter : Engine::Component {
    void OnStart() override { StartRoutine(Loop()); }
    Engine::Routine Loop() {
        while (true) {
            co_await Engine::Wait::Seconds(0.05);
            co_await Engine::Wait::NextFrame();
        }
    }
};

void FrameWithComponentsAndRoutines(benchmark::State& state) {
    Engine::World world;
    const auto count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        auto& node = world.CreateNode("Node" + std::to_string(i));
        node.AddComponent<Ticker>();
        if (i % 4 == 0) node.AddComponent<Waiter>();
    }
    world.Step(1.0 / 60);
    for (auto _ : state) world.Step(1.0 / 60);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(FrameWithComponentsAndRoutines)->Arg(100)->Arg(1000)->Arg(5000);

void RaiseEventToEightHandlers(benchmark::State& state) {
    Engine::Event<int> event;
    int sum = 0;
    for (int i = 0; i < 8; ++i) event.Subscribe([&sum](int value) { sum += value; });
    for (auto _ : state) event.Raise(1);
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(RaiseEventToEightHandlers);

}  // namespace

BENCHMARK_MAIN();
