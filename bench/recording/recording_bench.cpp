// What a recorded frame costs: the encoder thread per 720p frame (libx264 superfast, one thread, plus
// the BGRA to yuv420p conversion), and the main thread's off-screen pass (draw, read back, re-layout)
// beside the ordinary screen pass.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <future>
#include <random>

#include <unistd.h>

#include "engine/recording/video_encoder.h"
#include "engine/render/canvas.h"
#include "engine/render/display.h"
#include "engine/render/image.h"
#include "engine/render/rect_transform.h"
#include "engine/render/ui_renderer.h"
#include "engine/world.h"

namespace {

// Measures the two sides of recording separately: encoding 720p frames on the encoder's thread,
// and the main thread's drawing and read-back. The encoder case feeds synthetic pictures to a
// video encoder through its frame pool and then waits for it to finish. The drawing cases each
// build the same scene of 40 translucent images, so the screen pass, the recorded pass and the
// bare read-back can be compared with one another.
std::filesystem::path BenchFile() {
    const char* shm = "/dev/shm";
    // On Linux this folder is held in memory, which keeps disk speed out of the encoder's time.
    const std::filesystem::path folder = std::filesystem::exists(shm) ? shm : std::filesystem::temp_directory_path();
    return folder / ("kinetra-bench-clip-" + std::to_string(::getpid()) + ".mp4");
}

// Encoder throughput: the pool is small and the main side waits, so the time per frame is the encoder's.
void BM_EncoderThread720p(benchmark::State& state) {
    const auto path = BenchFile();
    std::filesystem::remove(path);
    Engine::Recording::EncoderSettings settings;
    settings.threads = 1;
    // A larger pool would let the first iterations run ahead of the encoder and make the average
    // look too low.
    settings.pooledFrames = 2;
    settings.waitForFreeFrame = true;
    auto encoder = std::make_unique<Engine::Recording::VideoEncoder>(path, settings);
    // The fixed seed gives the same noise on every run. The mask keeps bytes within 0 to 63, so
    // the band of 200 stands out.
    std::mt19937 random(7);
    std::vector<std::uint8_t> picture(1280 * 720 * 4);
    for (auto& byte : picture) byte = static_cast<std::uint8_t>(random() & 0x3F);
    std::int64_t pts = 0;
    for (auto _ : state) {
        auto* frame = encoder->AcquireFrame();
        // A moving band over the noise, as game content moves.
        const std::size_t offset = static_cast<std::size_t>(pts % 600) * 1280 * 4;
        // Copying the whole picture wipes out whatever band the buffer held from an earlier use.
        std::copy(picture.begin(), picture.end(), frame->pixels.begin());
        // The band is 60 rows high and starts one row lower each frame. The start wraps at 600, so
        // the lowest band covers rows 599 to 658 and stays inside the 720 rows.
        std::fill(frame->pixels.begin() + static_cast<std::ptrdiff_t>(offset),
                  frame->pixels.begin() + static_cast<std::ptrdiff_t>(offset + 1280 * 4 * 60), std::uint8_t{200});
        encoder->SubmitFrame(frame, pts++);
    }
    // The result arrives through a callback, so the promise turns it into a wait. This happens
    // after the loop and is not timed.
    std::promise<Engine::Recording::EncoderResult> done;
    encoder->Finish([&done](Engine::Recording::EncoderResult result) { done.set_value(std::move(result)); });
    const auto result = done.get_future().get();
    state.counters["dropped"] = static_cast<double>(result.framesDropped);
    state.counters["poolBuffers"] = static_cast<double>(encoder->AllocatedFrames());
    // The encoder is destroyed before its file is removed, and after the counter above has read
    // from it.
    encoder.reset();
    std::filesystem::remove(path);
}
// Wall time is needed because the encoding runs on another thread, which the main thread's CPU
// time would miss.
BENCHMARK(BM_EncoderThread720p)->Unit(benchmark::kMillisecond)->Iterations(150)->UseRealTime();

struct Scene {
    Scene() {
        display = Engine::Display::Open({.headless = true, .width = 1280, .height = 720});
        Engine::Node& canvasNode = world.CreateNode("Canvas", world.ActiveScene());
        canvasNode.AddComponent<Engine::Canvas>();
        for (int i = 0; i < 40; ++i) {
            Engine::Node& node = world.CreateNode("Item", &canvasNode);
            auto& rect = node.AddComponent<Engine::RectTransform>();
            // Eight columns by five rows, with x from -500 to 480 and y from -250 to 230. Items of
            // 120 by 100 leave gaps of 20, so none overlap.
            rect.anchoredPosition = {static_cast<float>((i % 8) * 140 - 500), static_cast<float>((i / 8) * 120 - 250)};
            rect.sizeDelta = {120, 100};
            node.AddComponent<Engine::Image>().color = Engine::Color(0.2F + 0.02F * static_cast<float>(i), 0.5F, 0.8F, 0.9F);
        }
        // Four bytes per pixel, matching the row length of 1280 * 4 given to each read-back.
        buffer.resize(1280 * 720 * 4);
    }
    // Declared before the world, so it is destroyed after it.
    std::unique_ptr<Engine::Display> display;
    Engine::World world;
    std::vector<std::uint8_t> buffer;
};

// The baseline: what a frame costs when nothing is recorded.
void BM_ScreenPass(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) {
        scene.display->BeginFrame(Engine::Color::Black());
        Engine::RenderCanvases(scene.world, *scene.display);
        scene.display->Present();
    }
}
BENCHMARK(BM_ScreenPass)->Unit(benchmark::kMillisecond);

// The recorded frame's main-thread work: the second render off-screen, the read-back and the layout after.
void BM_RecordedFramePass(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) {
        scene.display->BeginOffscreen(1280, 720, Engine::Color::Black());
        Engine::RenderCanvases(scene.world, *scene.display);
        scene.display->ReadOffscreen(scene.buffer.data(), 1280 * 4);
        scene.display->EndOffscreen();
        Engine::LayoutCanvases(scene.world);
        benchmark::DoNotOptimize(scene.buffer.data());
    }
}
BENCHMARK(BM_RecordedFramePass)->Unit(benchmark::kMillisecond);

// The off-screen pass is opened once outside the loop and nothing is drawn into it, so only the
// copy back to memory is timed.
void BM_ReadBackOnly(benchmark::State& state) {
    Scene scene;
    scene.display->BeginOffscreen(1280, 720, Engine::Color::Black());
    for (auto _ : state) scene.display->ReadOffscreen(scene.buffer.data(), 1280 * 4);
    scene.display->EndOffscreen();
}
BENCHMARK(BM_ReadBackOnly)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
