// The debug panel over a real screen: a click on ShowMoveGrid in the panel shows the move grid in the
// next picture (a song played from its countdown, no camera).
#include <cmath>
#include <filesystem>

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/camera/camera_source.h"
#include "engine/render/debug_panel.h"
#include "engine/render/display.h"
#include "engine/render/render_loop.h"
#include "engine/render/texture.h"
#include "engine/world.h"
#include "game/core_systems.h"
#include "game/game_components.h"
#include "gameplay/grid/grid_manager.h"
#include "gameplay/run/play_driver.h"
#include "gameplay/song_preview.h"
#include "support/temporary_folder.h"
#include "testing/debug/debug_options.h"
#include "testing/debugview/debug_view_components.h"

namespace Kinetra::Testing::Debug {
namespace {

constexpr int Width = 1280;
constexpr int Height = 720;

// Takes a point with y counted up from the bottom, as the panel's rectangles give it, while SDL
// counts down from the top: y 700 on the 720 high screen becomes 20.
void PushMouse(Uint32 type, glm::vec2 screen) {
    SDL_Event event{};
    event.type = type;
    const int x = static_cast<int>(screen.x);
    const int y = static_cast<int>(static_cast<float>(Height) - screen.y);
    // Motion and button data are different members of the SDL_Event union, so only the one that
    // belongs to the type is filled.
    if (type == SDL_MOUSEMOTION) {
        event.motion.x = x;
        event.motion.y = y;
    } else {
        event.button.button = SDL_BUTTON_LEFT;
        event.button.x = x;
        event.button.y = y;
    }
    SDL_PushEvent(&event);
}

// Mean difference per channel between two pictures, right of the panel.
double DifferenceRightOfPanel(const Engine::PixelImage& first, const Engine::PixelImage& second) {
    double sum = 0;
    long count = 0;
    // The bounds come from the first picture, so the second must be at least as large, and a width
    // of 400 or less would leave count at 0 for the division. At 1280 × 720 this compares 880 ×
    // 720 × 3 = 1,900,800 values.
    for (int y = 0; y < first.height; ++y)
        for (int x = 400; x < first.width; ++x) {
            for (int channel = 0; channel < 3; ++channel) sum += std::abs(first.Pixel(x, y)[channel] - second.Pixel(x, y)[channel]);
            count += 3;
        }
    return sum / static_cast<double>(count);
}

TEST(DebugPanelScene, AClickOnShowMoveGridShowsTheGridInTheNextPicture) {
    Engine::CameraSettings::SetSource(Engine::CameraSource::Parse("none"));
    Engine::CameraSettings::SetPacing(Engine::CameraPacing::Stepped);
    Core::RegisterGameComponents();
    Gameplay::RegisterGameplayComponents();
    DebugView::RegisterDebugViewComponents();
    // The flag is static, and the click flips it: it has to start off for the first picture to
    // lack the grid and the click to turn it on.
    Gameplay::GridManager::SetMoveGridVisibility(false);

    KinetraTesting::TemporaryFolder folder("debug-panel-scene");
    Engine::World world;
    auto display = Engine::Display::Open({.headless = true, .width = Width, .height = Height, .title = "test"});
    Engine::RenderLoop loop(world, *display);
    Engine::DebugPanel panel(loop);
    DebugOptions::CreateAtAppLoad();
    ASSERT_TRUE(panel.Open());
    Core::CoreSystems::PlaceInPersistentScene(world);
    // Set before the load starts, so the request is already there when the scene comes up.
    Gameplay::PlayDriver::request = Gameplay::PlayRequest{.song = "neon-step"};
    auto load = world.LoadSceneAsync("Gameplay");
    // Sixty steps make one second of game time for the asynchronous load and the start of the
    // song.
    for (int frame = 0; frame < 60; ++frame) world.Step(1.0 / 60.0);
    ASSERT_FALSE(load->failed) << load->error;
    const auto before = folder / "before.png";
    const auto after = folder / "after.png";
    // The request names the coming frame, so it is made before the step that draws it: at
    // frameCount 61 it asks for 62.
    loop.RequestScreenshot({world.Time().frameCount + 1, before});
    world.Step(1.0 / 60.0);

    const auto rect = panel.ItemRect("ShowMoveGrid");
    ASSERT_TRUE(rect);
    const glm::vec2 at{rect->x + 10.0f, rect->Center().y};
    // Move, press and release each get a frame of their own, so the panel sees the pointer over
    // the item before the button goes down, and the button down before it comes up.
    PushMouse(SDL_MOUSEMOTION, at);
    world.Step(1.0 / 60.0);
    PushMouse(SDL_MOUSEBUTTONDOWN, at);
    world.Step(1.0 / 60.0);
    PushMouse(SDL_MOUSEBUTTONUP, at);
    world.Step(1.0 / 60.0);
    EXPECT_TRUE(Gameplay::GridManager::MoveGridVisible);
    EXPECT_TRUE(DebugOptions::Current()->showMoveGrid);
    loop.RequestScreenshot({world.Time().frameCount + 1, after});
    world.Step(1.0 / 60.0);

    const auto first = Engine::Texture::Load(before);
    const auto second = Engine::Texture::Load(after);
    ASSERT_TRUE(first && second);
    // The cells drew over the picture beside the panel.
    EXPECT_GT(DifferenceRightOfPanel(first->Pixels(), second->Pixels()), 1.0);
    // Copied out here because the temporary folder goes when the test ends. The target folder must
    // already exist, since copy_file throws otherwise; pictures from an earlier run are
    // overwritten.
    if (const char* keep = std::getenv("KINETRA_KEEP_SCREENSHOTS")) {
        std::filesystem::copy_file(before, std::filesystem::path(keep) / "panel-before.png", std::filesystem::copy_options::overwrite_existing);
        std::filesystem::copy_file(after, std::filesystem::path(keep) / "panel-after.png", std::filesystem::copy_options::overwrite_existing);
    }
    // Switched off again because the static flag outlives this test's world.
    Gameplay::GridManager::SetMoveGridVisibility(false);
}

}  // namespace
}  // namespace Kinetra::Testing::Debug
