// Cost of one 512-frame output block: the audio thread has 10.7 ms for it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/audio/mixer.h"

namespace Engine::Audio {
namespace {

// Interleaved stereo with the right channel as the negated left; the fixed factor 2 relies on
// ChannelCount being 2. At peak 0.05 and volume 0.5, even 32 voices in step add up to no more than
// 0.8.
std::shared_ptr<const AudioClip> Tone(double frequency, double seconds) {
    const auto frames = static_cast<std::size_t>(seconds * SampleRate);
    std::vector<float> samples(frames * ChannelCount);
    for (std::size_t frame = 0; frame < frames; ++frame) {
        const auto value = static_cast<float>(0.05 * std::sin(2.0 * M_PI * frequency * static_cast<double>(frame) / SampleRate));
        samples[frame * 2] = value;
        samples[frame * 2 + 1] = -value;
    }
    return AudioClip::FromSamples(std::move(samples));
}

void MixBlocks(benchmark::State& state) {
    const auto voices = static_cast<int>(state.range(0));
    const bool withTap = state.range(1) != 0;
    Mixer mixer;
    // One second of 440 Hz holds 440 whole cycles, so the looped clip joins without a jump.
    const auto clip = Tone(440.0, 1.0);
    for (int voice = 0; voice < voices; ++voice) {
        // Mixed pitches so that most voices resample; every bus in use.
        mixer.Play(clip, {.bus = static_cast<Bus>(voice % 3), .volume = 0.5F, .pitch = 0.75F + 0.05F * static_cast<float>(voice),
                          .looping = Looping::Yes});
    }
    auto tap = std::make_shared<MixTap>(8);
    if (withTap) mixer.AddTap(tap);
    std::vector<float> output(512 * ChannelCount);
    MixBlock drained;
    for (auto _ : state) {
        mixer.Mix(output);
        benchmark::DoNotOptimize(output.data());
        // Emptied inside the timed loop so blocks don't pile up in the tap; the popping is
        // therefore part of the measured time.
        while (tap->TryPop(drained)) {
        }
    }
    const double blockSeconds = 512.0 / SampleRate;
    // The inverted rate comes out as 100 * time per block / block duration: a block mixed in 0.107
    // ms of its 10.7 ms reads as 1 percent.
    state.counters["core%"] = benchmark::Counter(blockSeconds / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace
}  // namespace Engine::Audio

// The two 16-voice cases differ only in the tap, so their difference is its cost.
BENCHMARK(Engine::Audio::MixBlocks)->ArgNames({"voices", "tap"})->Args({16, 0})->Args({16, 1})->Args({32, 1});
BENCHMARK_MAIN();
