/*
 * Keeps one registered canvas that switches overlay nodes on and off and tells listeners what
 * opened or closed. A button goes through OpenGlobalOverlay::Open to the static ShowOverlay, which
 * finds the canvas and calls Show. Outside the Idle and Paused states, opening also changes how
 * the tracked players are drawn, and closing puts the saved look back.
 */
#include "ui/menus/global_overlay_canvas.h"

#include "core/game_manager.h"
#include "engine/log.h"
#include "engine/world.h"
#include "media/sfx/ui_sfx_manager.h"

namespace Kinetra::UI::Scenes::Overlay {
namespace {

// The slot is a function-local static, built on first use, so it does not depend on the order in
// which files initialise their statics.
Engine::Live<GlobalOverlayCanvas>& Live() {
    static Engine::Live<GlobalOverlayCanvas> instance;
    return instance;
}

bool CameraIsLive() {
    const auto state = Core::GameManager::CurrentGameState();
    return state != Core::GameManager::GameState::Idle && state != Core::GameManager::GameState::Paused;
}

}  // namespace

std::string_view ToString(GlobalOverlayCanvas::Overlays overlay) {
    switch (overlay) {
        case GlobalOverlayCanvas::Overlays::None: return "None";
        case GlobalOverlayCanvas::Overlays::FAQ: return "FAQ";
        case GlobalOverlayCanvas::Overlays::ArmsOnlyModal: return "ArmsOnlyModal";
        case GlobalOverlayCanvas::Overlays::AppUpdateAvailable: return "AppUpdateAvailable";
    }
    return "unknown";
}

GlobalOverlayCanvas* GlobalOverlayCanvas::Instance() { return Live().Get(); }

GlobalOverlayCanvas::Overlays GlobalOverlayCanvas::ActiveOverlay() {
    const GlobalOverlayCanvas* canvas = Instance();
    return canvas ? canvas->active : Overlays::None;
}

void GlobalOverlayCanvas::OnCreate() {
    // A second canvas returns here before it registers itself or touches its overlays.
    if (Live() && Live().Get() != this) {
        GetNode().GetWorld().Destroy(GetNode());
        return;
    }
    Live() = Engine::Live<GlobalOverlayCanvas>(this);
    for (auto& overlay : overlays)
        if (overlay) overlay->SetActive(false);
    if (sharedBackground) sharedBackground->SetActive(false);
}

void GlobalOverlayCanvas::OnTeardown() {
    // The check keeps a duplicate's teardown from clearing the slot that the first canvas holds.
    if (Live().Get() == this) Live() = Engine::Live<GlobalOverlayCanvas>();
}

void GlobalOverlayCanvas::ShowOverlay(Overlays overlay) {
    GlobalOverlayCanvas* canvas = Instance();
    if (!canvas) {
        Engine::Log::Error("GlobalOverlayCanvas instance is null!");
        return;
    }
    canvas->Show(overlay);
}

void GlobalOverlayCanvas::Show(Overlays overlay) {
    const int index = static_cast<int>(overlay);
    // None is -1 and matches no position, so it switches every overlay off; ArmsOnlyModal is 1 and
    // leaves only overlays[1] on.
    for (std::size_t at = 0; at < overlays.size(); ++at)
        if (Engine::Node* node = overlays[at].Get()) node->SetActive(static_cast<int>(at) == index);
    if (Engine::Node* background = sharedBackground.Get()) background->SetActive(overlay != Overlays::None);
    // Must be read before active is overwritten: it tells a first opening from a switch between
    // two overlays.
    const bool wasOpen = active != Overlays::None;
    active = overlay;
    using PointRendering::RenderTrackedPlayers;
    // Over a live camera the hands stay shown as selectors, so a held hand can close the overlay; closing
    // gives back the look the screen had (song selection keeps its hand selectors).
    if (CameraIsLive()) {
        // Only the first opening saves the look. Going from FAQ to ArmsOnlyModal would otherwise
        // save HandSelection, and closing would restore that.
        if (overlay != Overlays::None && !wasOpen) {
            savedRendering = true;
            savedP1 = RenderTrackedPlayers::P1CurrentRenderingMode;
            savedP2 = RenderTrackedPlayers::P2CurrentRenderingMode;
            RenderTrackedPlayers::SetRenderingMode(PointRendering::PlayerRenderingMode::HandSelection, -1);
        }
    }
    // Stands outside the CameraIsLive check, so a saved look comes back even if the state became
    // Paused while the overlay was open.
    if (overlay == Overlays::None && savedRendering) {
        savedRendering = false;
        RenderTrackedPlayers::SetRenderingMode(savedP1, 0);
        RenderTrackedPlayers::SetRenderingMode(savedP2, 1);
    }
    if (overlay == Overlays::None) allOverlaysClosed.Raise();
    else overlayOpened.Raise(overlay);
}

}  // namespace Kinetra::UI::Scenes::Overlay

namespace Kinetra::UI::Utilities {

void OpenGlobalOverlay::Open() {
    using Scenes::Overlay::GlobalOverlayCanvas;
    const auto wanted = static_cast<GlobalOverlayCanvas::Overlays>(overlay);
    // A repeated press stops here, so it neither replays the sound nor raises overlayOpened again.
    if (GlobalOverlayCanvas::ActiveOverlay() == wanted) {
        Engine::Log::Warning("Overlay ", Scenes::Overlay::ToString(wanted), " already open.");
        return;
    }
    if (SFX::UiSfxManager::HasInstance()) SFX::UiSfxManager::Instance()->PlayUiSound(sound);
    GlobalOverlayCanvas::ShowOverlay(wanted);
}

}  // namespace Kinetra::UI::Utilities
