// Per-frame costs of the toolkit pieces that tweens and widgets call every frame: curve and easing
// evaluation, key-source lookups, the bounded queue.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "toolkit/collections/fixed_size_queue.h"
#include "toolkit/memory/key_source_dictionary.h"
#include "toolkit/collections/string_extensions.h"
#include "toolkit/sequencing/animation_curve.h"
#include "toolkit/sequencing/easing.h"

namespace {

using namespace Orvo::CommonToolkit;

// Keys sit at times 0, 1, 2 and so on, with values cycling through 0, 1, 2, so neighbouring keys
// always differ and no segment joins two equal values.
void CurveEvaluate(benchmark::State& state) {
    std::vector<Sequencing::Keyframe> keys;
    const int count = static_cast<int>(state.range(0));
    for (int index = 0; index < count; ++index) {
        keys.push_back({static_cast<float>(index), static_cast<float>(index % 3), 0.5f, -0.5f});
    }
    const Sequencing::AnimationCurve curve(keys);
    float time = 0.0f;
    // About 997 evaluations cross the range from 0 to count, whatever the number of keys. The last
    // key is at count - 1, so the end of each sweep lies past it: with 2 keys that is times 1 to
    // 2, half the sweep, with 256 keys only 1/256 of it.
    const float step = static_cast<float>(count) / 997.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(curve.Evaluate(time));
        time += step;
        if (time > static_cast<float>(count)) time = 0.0f;
    }
}
BENCHMARK(CurveEvaluate)->Arg(2)->Arg(16)->Arg(256);

void EasingEvaluate(benchmark::State& state) {
    const auto type = static_cast<Sequencing::EaseType>(state.range(0));
    float progress = 0.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Sequencing::Easing::Evaluate(type, progress));
        // Steps of 0.001 take about a thousand iterations from 0 to 1, then start again, so the
        // figure averages over the whole easing.
        progress += 0.001f;
        if (progress > 1.0f) progress = 0.0f;
    }
    state.SetLabel(std::string(Sequencing::Easing::ToString(type)));
}
BENCHMARK(EasingEvaluate)
    ->Arg(static_cast<int>(Sequencing::EaseType::OutQuint))
    ->Arg(static_cast<int>(Sequencing::EaseType::OutExpo))
    ->Arg(static_cast<int>(Sequencing::EaseType::OutElastic))
    ->Arg(static_cast<int>(Sequencing::EaseType::OutCirc));

// Looks up the key added last, for example binding15 with 16 entries. The key string is built
// before the loop so its cost stays out; count must be at least 1, or the key would never have
// been added.
void KeySourceLookup(benchmark::State& state) {
    CollectionManagement::KeySourceDictionary<std::string, float> dictionary;
    const int count = static_cast<int>(state.range(0));
    for (int index = 0; index < count; ++index) {
        dictionary.Add("binding" + std::to_string(index), MemoryManagement::SourceReference<float>(static_cast<float>(index)));
    }
    const std::string last = "binding" + std::to_string(count - 1);
    for (auto _ : state) benchmark::DoNotOptimize(dictionary.At(last).value);
}
BENCHMARK(KeySourceLookup)->Arg(4)->Arg(16);

// With a capacity of 30 the queue fills within the first 30 iterations, so nearly all of the
// measured calls enqueue into a full queue.
void FixedSizeQueueEnqueue(benchmark::State& state) {
    CollectionManagement::FixedSizeQueue<int> queue(static_cast<int>(state.range(0)));
    int item = 0;
    for (auto _ : state) queue.Enqueue(item++);
}
BENCHMARK(FixedSizeQueueEnqueue)->Arg(30);

void ListString(benchmark::State& state) {
    const std::vector<std::string> items(static_cast<std::size_t>(state.range(0)), "item");
    for (auto _ : state) {
        benchmark::DoNotOptimize(StringManipulation::StringExtensions::ToListString(items, ", ", "[", "]"));
    }
}
BENCHMARK(ListString)->Arg(8);

}  // namespace

BENCHMARK_MAIN();
