// Rendering simulated camera frames: the whole frame with two people (target 5 ms on one core at
// 640 x 480), and the parts that make it up.
#include <benchmark/benchmark.h>

#include <vector>

#include "testing/simulation/figure_painter.h"
#include "testing/simulation/frame_renderer.h"
#include "testing/simulation/shape_painter.h"

namespace {

using namespace Kinetra::Testing::Simulation;

// The figures stand side by side at x 190 and 450, so both fit into a 640-wide frame. Only the
// first gets arm angles of its own; the second keeps the default pose.
std::vector<PersonAppearance> TwoPeople() {
    BodyAngles waving;
    waving[Limb::LeftArm] = {100.0f, 160.0f};
    return {
        {PoseFromAngles({{190.0f, 450.0f}, 300.0f}, waving), DefaultLook(0), DefaultBands(0)},
        {PoseFromAngles({{450.0f, 450.0f}, 295.0f}), DefaultLook(1), DefaultBands(1)},
    };
}

void TwoPeopleFrame(benchmark::State& state) {
    const std::vector<PersonAppearance> people = TwoPeople();
    // The noise strength is the benchmark argument, 0 or 2, and the fixed seed keeps runs
    // comparable. The frame number still rises with each iteration.
    const FrameEffects effects{.noise = static_cast<float>(state.range(0)), .seed = 1};
    FrameRenderer renderer;
    RgbaImage image;
    std::uint64_t frame = 0;
    for (auto _ : state) {
        renderer.Render(people, effects, frame++, image);
        benchmark::DoNotOptimize(image.pixels.data());
    }
}
BENCHMARK(TwoPeopleFrame)->ArgName("noise")->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

// The room is painted once before timing and the figure is then painted over itself, so only
// PaintFigure is measured.
void OneFigure(benchmark::State& state) {
    const std::vector<PersonAppearance> people = TwoPeople();
    RgbaImage image;
    image.Resize(640, 480);
    PaintRoom(image);
    for (auto _ : state) {
        PaintFigure(image, people[0].pose, people[0].look, people[0].bands);
        benchmark::DoNotOptimize(image.pixels.data());
    }
}
BENCHMARK(OneFigure)->Unit(benchmark::kMillisecond);

void Blur(benchmark::State& state) {
    RgbaImage image;
    image.Resize(640, 480);
    PaintRoom(image);
    // The scratch image lives outside the loop so its storage can be reused from one call to the
    // next. The room is not repainted between iterations either, which keeps PaintRoom out of the
    // figure.
    RgbaImage scratch;
    for (auto _ : state) {
        BlurSlightly(image, scratch);
        benchmark::DoNotOptimize(image.pixels.data());
    }
}
BENCHMARK(Blur)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
