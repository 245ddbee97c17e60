/*
 * Connects a World to a Display through two hooks, one for input and one for rendering. Each frame
 * the input hook reads SDL events and offers them to the overlays before the widgets. The render
 * hook draws canvases, focus ring and overlays, saves the screenshots that are due and presents
 * the result.
 */
#include "engine/render/render_loop.h"

#include <algorithm>
#include <charconv>

#include "engine/log.h"
#include "engine/render/display.h"
#include "engine/render/event_system.h"
#include "engine/render/input.h"
#include "engine/render/ui_renderer.h"
#include "engine/world.h"

namespace Engine {

std::optional<ScreenshotRequest> ParseScreenshotRequest(std::string_view text) {
    const auto colon = text.find(':');
    // Only the first colon separates, so the path may contain more. An empty frame or path is
    // refused.
    if (colon == std::string_view::npos || colon == 0 || colon + 1 >= text.size()) return std::nullopt;
    std::uint64_t frame = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + colon, frame);
    // The number must fill the whole part before the colon: "3x:a.png", a minus sign or an
    // overflow gives nothing.
    if (error != std::errc() || end != text.data() + colon) return std::nullopt;
    return ScreenshotRequest{frame, std::filesystem::path(text.substr(colon + 1))};
}

RenderLoop::RenderLoop(World& world, Display& display) : world_(world), display_(display) {
    // The hooks capture this, so the loop cannot be copied and must remove them in its destructor;
    // the world has to outlive it.
    inputHook_ = world_.AddHook(FramePhase::Input, [this] { RunInput(); });
    renderHook_ = world_.AddHook(FramePhase::Render, [this] { RunRender(); });
}

RenderLoop::~RenderLoop() {
    world_.RemoveHook(FramePhase::Input, inputHook_);
    world_.RemoveHook(FramePhase::Render, renderHook_);
}

void RenderLoop::RequestScreenshot(ScreenshotRequest request) { screenshots_.push_back(std::move(request)); }

bool RenderLoop::QuitRequested() const { return Input::QuitRequested(); }

// Null and repeated overlays are ignored. The order of adding is the order of OnInput and OnDraw,
// so a later overlay is drawn on top.
void RenderLoop::AddOverlay(RenderOverlay* overlay) {
    if (overlay && std::find(overlays_.begin(), overlays_.end(), overlay) == overlays_.end()) overlays_.push_back(overlay);
}

void RenderLoop::RemoveOverlay(RenderOverlay* overlay) { std::erase(overlays_, overlay); }

void RenderLoop::RunInput() {
    Input::BeginFrame();
    Input::PollSdlEvents();
    for (RenderOverlay* overlay : overlays_) overlay->OnInput();
    EventSystem::Process(world_);
}

void RenderLoop::RunRender() {
    display_.BeginFrame(clearColor);
    RenderCanvases(world_, display_);
    EventSystem::DrawFocusRing(world_, display_);
    for (RenderOverlay* overlay : overlays_) overlay->OnDraw(display_);
    const std::uint64_t frame = world_.Time().frameCount;
    for (auto it = screenshots_.begin(); it != screenshots_.end();) {
        // A request for a later frame stays queued; one for frame 30 made at frame 45 is served
        // now.
        if (it->frame > frame) {
            ++it;
            continue;
        }
        const bool saved = display_.SaveScreenshot(it->path);
        if (saved) Log::Info("Screenshot of frame ", frame, " written to ", it->path.string());
        // Copied because erasing the request destroys its path, which the event still needs. A
        // failed save is dropped too, not retried.
        const std::filesystem::path path = it->path;
        it = screenshots_.erase(it);
        ScreenshotTaken.Raise(path, saved);
    }
    // Comes last, so screenshots are taken from the finished frame before it is handed to the
    // window.
    display_.Present();
}

}  // namespace Engine
