// What a language costs. BM_LanguageSwitch: a scene with every node shown (0: the tutorial, 1: the
// gameplay scene, the most bound texts of any scene: song wheel, pause menu, results) switching
// en -> ar -> ja -> en, each switch and the frame that draws it, on one thread; the target is 50 ms a
// switch (BM_SceneFrame is the frame without one). BM_SteadyFrameWith60BoundTexts: a frame of 60 bound texts after a
// switch has settled; the targets are no string lookup and no allocation on the frame's thread.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench_support/allocation_counter.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/render/canvas.h"
#include "engine/render/display.h"
#include "engine/render/rect_transform.h"
#include "engine/render/render_loop.h"
#include "engine/render/text.h"
#include "engine/world.h"
#include "game/game_components.h"
#include "localization/localized_text.h"
#include "localization/string_tables.h"
#include "testing/debugview/debug_view_components.h"

namespace {

using Kinetra::Localization::StringTables;
constexpr double FrameSeconds = 1.0 / 60.0;

struct Screen {
    Screen() {
        Engine::Log::SetStderrLevel(Engine::LogLevel::Error);
        display = Engine::Display::Open({.headless = true, .width = 1280, .height = 720, .title = "bench"});
        loop = std::make_unique<Engine::RenderLoop>(world, *display);
        Kinetra::Core::RegisterGameComponents();
        Kinetra::Testing::DebugView::RegisterDebugViewComponents();
        StringTables::SetLanguage("en");
    }
    ~Screen() {
        StringTables::SetLanguage("en");
        loop.reset();
    }
    void Steps(int frames) {
        for (int frame = 0; frame < frames; ++frame) world.Step(FrameSeconds);
    }
    static void ShowAll(Engine::Node& node) {
        node.SetActive(true);
        for (Engine::Node* child : node.Children()) ShowAll(*child);
    }

    Engine::World world;
    std::unique_ptr<Engine::Display> display;
    std::unique_ptr<Engine::RenderLoop> loop;
};

const char* const Scenes[] = {"Tutorial", "Gameplay"};

// The scene of the benchmark's argument loaded as the game loads it, every node shown.
void ShowScene(Screen& screen, benchmark::State& state) {
    state.SetLabel(Scenes[state.range(0)]);
    auto load = screen.world.LoadSceneAsync(Scenes[state.range(0)]);
    screen.Steps(3);
    if (load->failed) return state.SkipWithError(load->error.c_str());
    for (Engine::Scene* scene : screen.world.LoadedScenes())
        for (Engine::Node* root : scene->RootNodes()) Screen::ShowAll(*root);
    screen.Steps(2);
}

void BM_LanguageSwitch(benchmark::State& state) {
    Screen screen;
    ShowScene(screen, state);
    const std::vector<std::string> languages = {"ar", "ja", "en"};
    std::size_t next = 0;
    const auto bound = screen.world.FindAll<Kinetra::Localization::LocalizedText>().size();
    for (auto _ : state) {
        StringTables::SetLanguage(languages[next++ % languages.size()]);
        screen.world.Step(FrameSeconds);
    }
    state.counters["bound_texts"] = static_cast<double>(bound);
}
// The same frame without a switch: what the switch itself adds is the difference.
void BM_SceneFrame(benchmark::State& state) {
    Screen screen;
    ShowScene(screen, state);
    for (auto _ : state) screen.world.Step(FrameSeconds);
}
BENCHMARK(BM_SceneFrame)->Arg(0)->Arg(1)->Iterations(30)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LanguageSwitch)->Arg(0)->Arg(1)->Iterations(30)->Unit(benchmark::kMillisecond);

void BM_SteadyFrameWith60BoundTexts(benchmark::State& state) {
    Screen screen;
    Engine::Scene& scene = screen.world.CreateScene("Texts");
    Engine::Node& canvas = screen.world.CreateNode("Canvas", scene);
    canvas.AddComponent<Engine::Canvas>();
    const std::vector<std::string> keys = StringTables::Keys();
    for (int index = 0; index < 60; ++index) {
        Engine::Node& node = screen.world.CreateNode("Text" + std::to_string(index), &canvas);
        auto& rect = node.AddComponent<Engine::RectTransform>();
        rect.anchorMin = rect.anchorMax = glm::vec2(0.0f);
        rect.anchoredPosition = {110.0f + static_cast<float>(index % 5) * 250.0f, 30.0f + static_cast<float>(index / 5) * 58.0f};
        rect.sizeDelta = {240, 50};
        node.AddComponent<Engine::Text>().fontSize = 20;
        node.AddComponent<Kinetra::Localization::LocalizedText>().key = keys[static_cast<std::size_t>(index) % keys.size()];
    }
    screen.Steps(3);
    StringTables::SetLanguage("ar");
    screen.Steps(3);
    const long long lookupsBefore = StringTables::LookupCount();
    const long long allocationsBefore = Kinetra::Bench::AllocationCount();
    for (auto _ : state) screen.world.Step(FrameSeconds);
    const auto frames = static_cast<double>(state.iterations());
    state.counters["lookups"] = static_cast<double>(StringTables::LookupCount() - lookupsBefore) / frames;
    state.counters["allocs"] = static_cast<double>(Kinetra::Bench::AllocationCount() - allocationsBefore) / frames;
}
BENCHMARK(BM_SteadyFrameWith60BoundTexts)->Iterations(300)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
