// The game executable: sets up paths, log, language, camera, sound and display, then runs the frame loop.
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <thread>

#include "game/core_systems.h"
#include "game/game_components.h"
#include "core/version_display.h"
#include "engine/audio/audio_system.h"
#include "gameplay/data/song_data.h"
#include "core/game_configuration.h"
#include "gameplay/song_preview.h"
#include "engine/camera/camera_source.h"
#include "engine/locale.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "engine/render/display.h"
#include "engine/render/input.h"
#include "engine/render/render_loop.h"
#include "engine/world.h"
#include "options.h"
#include "testing/debugview/debug_view_components.h"
#include "testing/simulation/simulated_camera.h"
#include "ui/ui_components.h"

namespace {

std::atomic<bool> quitRequested{false};

void OnSignal(int) { quitRequested.store(true); }

constexpr double FrameSeconds = 1.0 / 60.0;
// The demonstration stays on the menu for a moment, and never runs away if the menu is never reached.
constexpr long DemoFramesOnMenu = 60;
constexpr long DemoFrameLimit = 60 * 60;
// A headless run of another scene, with nothing else to stop it, ends after ten seconds of game time.
constexpr long HeadlessFrameLimit = 600;

}  // namespace

int main(int argc, char** argv) {
    using namespace Kinetra::App;
    Options options;
    try {
        options = ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::invalid_argument& error) {
        std::cerr << "kinetra: " << error.what() << "\n";
        return 2;
    }
    if (options.help) {
        std::cout << UsageText();
        return 0;
    }
    if (options.version) {
        Engine::Log::SetStderrLevel(Engine::LogLevel::Error);
        std::cout << "Kinetra " << Kinetra::UI::Utilities::VersionDisplay::CurrentText(false) << "\n";
        return 0;
    }
    std::vector<Engine::ScreenshotRequest> screenshots;
    for (const auto& text : options.screenshots) {
        auto request = Engine::ParseScreenshotRequest(text);
        if (!request) {
            std::cerr << "kinetra: --screenshot-at needs FRAME:PATH with FRAME from 1, not '" << text << "'\n";
            return 2;
        }
        screenshots.push_back(*request);
    }
    // Schemes count only once registered: before this, "sim:x.json" would read as a device path.
    Kinetra::Testing::Simulation::RegisterSimulatedCamera();
    try {
        Engine::CameraSettings::SetSource(Engine::CameraSource::Parse(options.camera));
    } catch (const std::invalid_argument& error) {
        std::cerr << "kinetra: --camera: " << error.what() << "\n";
        return 2;
    }
    // Headless runs step a fixed frame time, so a video source gives one frame per step.
    Engine::CameraSettings::SetPacing(options.headless ? Engine::CameraPacing::Stepped : Engine::CameraPacing::RealTime);

    if (!options.dataDir.empty()) Engine::Paths::SetPersistentDataPath(options.dataDir);
    std::error_code ignored;
    std::filesystem::create_directories(Engine::Paths::PersistentDataPath(), ignored);
    Engine::Log::SetFile((Engine::Paths::PersistentDataPath() / "kinetra.log").string());
    Engine::Locale::Set(options.language.empty() ? Engine::Locale::FromEnvironment() : options.language);

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    Engine::World world;
    if (options.silent) setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::optional<Engine::Audio::AudioSystem> audio;
    try {
        // Headless runs mix exactly the frames of each step and open no device, so sound keeps time
        // with the stepped game however fast it runs.
        audio.emplace(world, options.headless ? Engine::Audio::AudioClock::Stepped : Engine::Audio::AudioClock::Device);
    } catch (const std::exception& error) {
        Engine::Log::Error("No sound: ", error.what());
    }
    std::unique_ptr<Engine::Display> display;
    try {
        display = Engine::Display::Open({.headless = options.headless, .width = 1280, .height = 720, .title = "Kinetra"});
    } catch (const std::exception& error) {
        Engine::Log::Error("No display: ", error.what());
        return 1;
    }
    Engine::RenderLoop renderLoop(world, *display);
    std::size_t screenshotsLeft = screenshots.size();
    bool screenshotFailed = false;
    for (const auto& request : screenshots) renderLoop.RequestScreenshot(request);
    Engine::ScopedSubscription shots(renderLoop.ScreenshotTaken, [&](const std::filesystem::path& path, bool saved) {
        if (saved) std::printf("Screenshot saved: %s\n", path.string().c_str());
        else {
            Engine::Log::Error("Screenshot not saved: ", path.string());
            screenshotFailed = true;
        }
        if (screenshotsLeft > 0) --screenshotsLeft;
    });

    Kinetra::Core::RegisterGameComponents();
    Kinetra::Gameplay::RegisterGameplayComponents();
    Kinetra::Testing::DebugView::RegisterDebugViewComponents();
    Kinetra::UI::RegisterUIComponents();
    if (!options.song.empty()) {
        const auto* song = Kinetra::Gameplay::SongDataCollection::Shipped().Find(options.song);
        if (!song) {
            std::cerr << "kinetra: --song: no shipped song '" << options.song << "'\n";
            return 2;
        }
        Kinetra::Gameplay::GameplayConfiguration::currentSongID = song->guid;
    }
    std::string currentScene;
    Engine::ScopedSubscription watchLoads(world.SceneLoaded, [&](Engine::Scene& scene) { currentScene = scene.Name(); });
    Engine::Log::Info("Kinetra starting (", options.headless ? "headless" : "windowed", ", language ",
                      Engine::Locale::Current(), ", camera ", options.camera, ", data in ",
                      Engine::Paths::PersistentDataPath().string(), ")");

    // Escape (or Back) leaves a screen for the menu, and the menu for the desktop.
    bool backToDesktop = false;
    Engine::ScopedSubscription back(Engine::Input::OnBack(), [&] {
        if (currentScene == "Menu" || currentScene == "Startup") backToDesktop = true;
        else world.LoadSceneAsync("Menu");
    });

    // What ends a headless run that was given no frame count: its screenshots, the demonstration of
    // the start-up scene, or a fixed length.
    const bool headlessOpenEnded = options.headless && !options.frames;
    const bool demo = headlessOpenEnded && screenshots.empty() && options.scene == "Startup";
    // Every scene, --scene NAME included, runs on the managers and the tracking rig.
    Kinetra::Core::CoreSystems::PlaceInPersistentScene(world);
    auto load = world.LoadSceneAsync(options.scene);
    long frame = 0;
    long framesOnMenu = 0;
    auto next = std::chrono::steady_clock::now();
    while (!quitRequested.load() && !renderLoop.QuitRequested() && !backToDesktop) {
        if (options.frames && frame >= *options.frames) break;
        world.Step(FrameSeconds);
        ++frame;
        if (load && load->failed) {
            Engine::Log::Error("Could not load scene '", options.scene, "': ", load->error);
            return 1;
        }
        if (demo) {
            if (currentScene == "Menu") ++framesOnMenu;
            if (framesOnMenu >= DemoFramesOnMenu || frame >= DemoFrameLimit) break;
        } else if (headlessOpenEnded) {
            if (!screenshots.empty() ? screenshotsLeft == 0 : frame >= HeadlessFrameLimit) break;
        }
        if (!options.headless) {
            // Vsync paces a real display; this keeps 60 frames per second where it does not.
            next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(FrameSeconds));
            const auto now = std::chrono::steady_clock::now();
            if (next < now) next = now;
            std::this_thread::sleep_until(next);
        }
    }

    if (demo) {
        const bool reached = framesOnMenu >= DemoFramesOnMenu;
        std::printf("Demo finished: start-up %s \"Menu\" in %ld frames (%.2f s of game time)\n",
                    reached ? "reached" : "did not reach", frame, world.Time().time);
        if (!reached) return 1;
    } else if (headlessOpenEnded && screenshots.empty()) {
        std::printf("Ran scene \"%s\" headless for %ld frames\n", options.scene.c_str(), frame);
    }
    Engine::Log::Info("Kinetra stopped after ", frame, " frames", quitRequested.load() ? " (interrupted)" : "");
    return screenshotFailed ? 1 : 0;
}
