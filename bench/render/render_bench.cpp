// A typical gameplay frame: the 1280 x 720 camera image updated and drawn full screen, 40 images and
// rings with alpha, 10 text labels, one particle burst. Reports milliseconds per frame headless and,
// when a window system is reachable, windowed (vsync off, so the figure is the drawing cost).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/log.h"
#include "engine/node.h"
#include "engine/render/canvas.h"
#include "engine/render/display.h"
#include "engine/render/effects.h"
#include "engine/render/image.h"
#include "engine/render/raw_image.h"
#include "engine/render/rect_transform.h"
#include "engine/render/register.h"
#include "engine/render/render_loop.h"
#include "engine/render/text.h"
#include "engine/render/texture.h"
#include "engine/world.h"

namespace {

using namespace Engine;

struct GameplayFrame {
    explicit GameplayFrame(bool headless) {
        Log::SetStderrLevel(LogLevel::Error);
        RegisterRenderComponents();
        world = std::make_unique<World>();
        display = Display::Open({.headless = headless, .width = 1280, .height = 720, .title = "bench", .vsync = false});
        loop = std::make_unique<RenderLoop>(*world, *display);
        Node& canvasNode = world->CreateNode("Canvas");
        canvasNode.AddComponent<Canvas>();
        camera = std::make_shared<Texture>(PixelImage(1280, 720, Color{0.3f, 0.4f, 0.5f, 1}), true);
        camera->opaque = true;
        cameraPixels = PixelImage(1280, 720, Color{0.5f, 0.4f, 0.3f, 1});
        Node& cameraNode = world->CreateNode("Camera", &canvasNode);
        auto& cameraRect = cameraNode.AddComponent<RectTransform>();
        cameraRect.anchorMin = {0, 0};
        cameraRect.anchorMax = {1, 1};
        cameraRect.sizeDelta = {0, 0};
        cameraNode.AddComponent<RawImage>().SetTexture(camera);
        for (int index = 0; index < 40; ++index) {
            Node& node = world->CreateNode("Target" + std::to_string(index), &canvasNode);
            auto& rect = node.AddComponent<RectTransform>();
            rect.anchoredPosition = {static_cast<float>((index % 8) * 140 - 500), static_cast<float>((index / 8) * 120 - 250)};
            rect.sizeDelta = {90, 90};
            auto& image = node.AddComponent<Image>();
            image.color = Color{1, 0.5f, 0.2f, 0.7f};
            image.shape = index % 2 ? ImageShape::Ring : ImageShape::Circle;
            if (index % 4 == 3) {
                image.type = ImageType::Filled;
                image.fillAmount = 0.6f;
            }
        }
        for (int index = 0; index < 10; ++index) {
            Node& node = world->CreateNode("Label" + std::to_string(index), &canvasNode);
            auto& rect = node.AddComponent<RectTransform>();
            rect.anchoredPosition = {-400.0f + (index % 2) * 800.0f, 300.0f - (index / 2) * 50.0f};
            rect.sizeDelta = {300, 40};
            auto& text = node.AddComponent<Text>();
            text.text = index % 3 == 0 ? "النتيجة 1200" : "Score 1200 — Player " + std::to_string(index);
            text.fontSize = 28;
            labels.push_back(&text);
        }
        Node& burstNode = world->CreateNode("Burst", &canvasNode);
        burstNode.AddComponent<RectTransform>().sizeDelta = {10, 10};
        burst = &burstNode.AddComponent<ParticleBurst>();
        burst->count = 60;
        burst->lifetimeMin = burst->lifetimeMax = 1000;
    }

    void Step() {
        // The camera delivers a new image every frame.
        camera->Update(cameraPixels.rgba.data(), cameraPixels.width, cameraPixels.height, cameraPixels.width * 4);
        world->Step(1.0 / 60.0);
    }

    std::unique_ptr<World> world;
    std::unique_ptr<Display> display;
    std::unique_ptr<RenderLoop> loop;
    std::shared_ptr<Texture> camera;
    PixelImage cameraPixels;
    std::vector<Text*> labels;
    ParticleBurst* burst = nullptr;
};

void RunFrames(benchmark::State& state, bool headless) {
    if (!headless && !HasWindowSystem()) {
        state.SkipWithError("no window system (DISPLAY / WAYLAND_DISPLAY unset)");
        return;
    }
    GameplayFrame frame(headless);
    frame.Step();
    for (auto _ : state) frame.Step();
}

void BM_GameplayFrameHeadless(benchmark::State& state) { RunFrames(state, true); }
void BM_GameplayFrameWindowed(benchmark::State& state) { RunFrames(state, false); }

// The text share of a frame: unchanged labels (cached) against labels whose text changes every frame.
void BM_TextLabels(benchmark::State& state) {
    const bool changing = state.range(0) != 0;
    RegisterRenderComponents();
    World world;
    auto display = Display::Open({.headless = true, .width = 1280, .height = 720, .title = "bench"});
    RenderLoop loop(world, *display);
    Node& canvasNode = world.CreateNode("Canvas");
    canvasNode.AddComponent<Canvas>();
    std::vector<Text*> labels;
    for (int index = 0; index < 10; ++index) {
        Node& node = world.CreateNode("Label", &canvasNode);
        auto& rect = node.AddComponent<RectTransform>();
        rect.anchoredPosition = {0.0f, 300.0f - index * 60.0f};
        rect.sizeDelta = {400, 50};
        auto& text = node.AddComponent<Text>();
        text.text = "Score 0";
        labels.push_back(&text);
    }
    int counter = 0;
    for (auto _ : state) {
        if (changing)
            for (Text* text : labels) text->text = "Score " + std::to_string(++counter);
        world.Step(1.0 / 60.0);
    }
    state.SetLabel(changing ? "text changes every frame" : "unchanged text");
}

// The showcase scene (every widget, seven scripts, layout groups, a mask) drawn headless.
void BM_ShowcaseFrameHeadless(benchmark::State& state) {
    RegisterRenderComponents();
    World world;
    auto display = Display::Open({.headless = true, .width = 1280, .height = 720, .title = "bench"});
    RenderLoop loop(world, *display);
    world.LoadSceneAsync("Showcase");
    for (int frame = 0; frame < 3; ++frame) world.Step(1.0 / 60.0);
    for (auto _ : state) world.Step(1.0 / 60.0);
}

// A frame that shows a new mirrored 1280 x 720 camera image full screen on the software renderer, as
// the camera views do: the old way flips while drawing (SDL's flipped copy), the new way mirrors while
// the image is copied into the texture and draws it as it is. Upload, conversion and drawing included.
void BM_MirroredCameraFrame(benchmark::State& state) {
    // 0: flipped while drawing; 1: mirrored at upload; 2: not mirrored at all (the floor).
    const bool atUpload = state.range(0) == 1;
    const bool unmirrored = state.range(0) == 2;
    Log::SetStderrLevel(LogLevel::Error);
    RegisterRenderComponents();
    World world;
    auto display = Display::Open({.headless = true, .width = 1280, .height = 720, .title = "bench"});
    RenderLoop loop(world, *display);
    Node& canvasNode = world.CreateNode("Canvas");
    canvasNode.AddComponent<Canvas>();
    auto camera = std::make_shared<Texture>(PixelImage(), true);
    camera->opaque = true;
    const PixelImage pixels(1280, 720, Color{0.5f, 0.4f, 0.3f, 1});
    Node& cameraNode = world.CreateNode("Camera", &canvasNode);
    auto& rect = cameraNode.AddComponent<RectTransform>();
    rect.anchorMin = {0, 0};
    rect.anchorMax = {1, 1};
    rect.sizeDelta = {0, 0};
    auto& image = cameraNode.AddComponent<RawImage>();
    image.SetTexture(camera);
    image.flipX = !atUpload && !unmirrored;
    const TextureMirror mirror = atUpload ? TextureMirror::Horizontal : TextureMirror::None;
    const auto frame = [&] {
        camera->Update(pixels.rgba.data(), pixels.width, pixels.height, pixels.width * 4, mirror);
        world.Step(1.0 / 60.0);
    };
    frame();
    for (auto _ : state) frame();
    state.SetLabel(unmirrored ? "not mirrored (floor)" : atUpload ? "mirrored at upload, drawn unflipped" : "flipped while drawing");
}

}  // namespace

BENCHMARK(BM_MirroredCameraFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GameplayFrameHeadless)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GameplayFrameWindowed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextLabels)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowcaseFrameHeadless)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
