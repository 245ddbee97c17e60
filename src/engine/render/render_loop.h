// What the application adds to its world to show it: the input hook (SDL events, widget routing,
// Escape/Back) and the render hook (layout, canvases, screenshots, present).
//
//   Engine::RegisterRenderComponents();
//   auto display = Engine::Display::Open({.headless = headless, .width = 1280, .height = 720, .title = "Kinetra"});
//   Engine::RenderLoop loop(world, *display);
//   if (auto shot = Engine::ParseScreenshotRequest("30:out.png")) loop.RequestScreenshot(*shot);
//   while (!loop.QuitRequested()) world.Step(seconds);
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/event.h"
#include "engine/render/color.h"

namespace Engine {

class Display;
class World;

// Drawn over everything the canvases draw (the debug panel). OnInput runs after this frame's events
// were read and before widgets get them, so an overlay can take them (Input::Swallow*).
class RenderOverlay {
public:
    virtual ~RenderOverlay() = default;
    virtual void OnInput() = 0;
    virtual void OnDraw(Display& display) = 0;
};

struct ScreenshotRequest {
    std::uint64_t frame = 0;  // the World's frame count (the first frame is 1)
    std::filesystem::path path;
};

// "FRAME:PATH" ("30:out.png"); nothing when malformed.
std::optional<ScreenshotRequest> ParseScreenshotRequest(std::string_view text);

class RenderLoop {
public:
    RenderLoop(World& world, Display& display);
    ~RenderLoop();
    RenderLoop(const RenderLoop&) = delete;
    RenderLoop& operator=(const RenderLoop&) = delete;

    Color clearColor = Color::Black();

    // Writes a PNG of that frame once it is drawn (or of the next drawn frame if it has passed).
    void RequestScreenshot(ScreenshotRequest request);
    bool HasPendingScreenshots() const { return !screenshots_.empty(); }
    // The window was closed (or SDL_QUIT arrived).
    bool QuitRequested() const;
    // The overlay must outlive the loop or be removed first.
    void AddOverlay(RenderOverlay* overlay);
    void RemoveOverlay(RenderOverlay* overlay);
    // Raised after each screenshot with its path and whether it was written.
    Event<const std::filesystem::path&, bool> ScreenshotTaken;

private:
    void RunInput();
    void RunRender();

    World& world_;
    Display& display_;
    EventToken inputHook_ = 0;
    EventToken renderHook_ = 0;
    std::vector<ScreenshotRequest> screenshots_;
    std::vector<RenderOverlay*> overlays_;
};

}  // namespace Engine
