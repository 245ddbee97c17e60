// Loads a scene, runs it for a number of frames and writes a screenshot: the end-to-end check of the
// rendering layer without the game.
//   kinetra_render_scene [--window] [--size WxH] SCENE FRAMES OUT.png
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/log.h"
#include "engine/render/display.h"
#include "engine/render/register.h"
#include "engine/render/render_loop.h"
#include "engine/world.h"

// Exits with 2 on bad usage, 1 when the scene fails or no screenshot was saved, and 0 only when
// one was saved, so a script can rely on the exit code.
int main(int argc, char** argv) {
    bool headless = true;
    int width = 1280;
    int height = 720;
    int argument = 1;
    for (; argument < argc && argv[argument][0] == '-'; ++argument) {
        const std::string option = argv[argument];
        // A value that does not parse leaves the default in place: "640" alone changes the width
        // and keeps the height at 720.
        if (option == "--window") headless = false;
        else if (option == "--size" && argument + 1 < argc) std::sscanf(argv[++argument], "%dx%d", &width, &height);
    }
    if (argc - argument != 3) {
        std::fprintf(stderr, "usage: %s [--window] [--size WxH] SCENE FRAMES OUT.png\n", argv[0]);
        return 2;
    }
    const std::string scene = argv[argument];
    const auto frames = std::strtoull(argv[argument + 1], nullptr, 10);
    const std::string output = argv[argument + 2];

    // Scene loading rejects a component type missing from the registry, so registration comes
    // before the load.
    Engine::RegisterRenderComponents();
    Engine::World world;
    auto display = Engine::Display::Open({.headless = headless, .width = width, .height = height, .title = "Kinetra render check"});
    Engine::RenderLoop loop(world, *display);
    loop.clearColor = Engine::Color::FromBytes(24, 26, 36);
    loop.RequestScreenshot({frames, output});
    bool written = false;
    loop.ScreenshotTaken.Subscribe([&](const std::filesystem::path&, bool saved) { written = saved; });
    auto load = world.LoadSceneAsync(scene);
    // The ten extra frames are a limit, not a target: with FRAMES 60 the loop gives up after 70
    // steps if the screenshot is still pending, and `written` stays false.
    for (std::uint64_t frame = 0; loop.HasPendingScreenshots() && !loop.QuitRequested() && frame < frames + 10; ++frame) {
        // A fixed step makes simulated time depend on the frame number alone, not on the speed of
        // the machine.
        world.Step(1.0 / 60.0);
        if (load->failed) {
            Engine::Log::Error("Scene ", scene, " failed: ", load->error);
            return 1;
        }
    }
    return written ? 0 : 1;
}
