// The overlays that live across scenes (help, the arms-only notice, the update notice) on one canvas
// drawn above every scene. One instance: it is placed with the persistent start-up objects, and a
// second one removes itself. Each overlay covers the screen with a click blocker, so nothing beneath
// takes a press, a hold or the keyboard focus while it shows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/node.h"
#include "engine/object.h"
#include "media/sfx/ui_sound_type.h"
#include "ui/pointrendering/render_tracked_players.h"

namespace Kinetra::UI::Scenes::Overlay {

class GlobalOverlayCanvas : public Engine::Component {
public:
    enum class Overlays : std::int32_t { None = -1, FAQ = 0, ArmsOnlyModal = 1, AppUpdateAvailable = 2 };

    // Indexed by the Overlays values.
    std::vector<Engine::Live<Engine::Node>> overlays;
    Engine::Live<Engine::Node> sharedBackground;

    static GlobalOverlayCanvas* Instance();
    // Shows exactly that overlay (None: none); logs "GlobalOverlayCanvas instance is null!" without one.
    static void ShowOverlay(Overlays overlay);
    static Overlays ActiveOverlay();
    static inline Engine::Event<Overlays> overlayOpened;
    static inline Engine::Event<> allOverlaysClosed;

    void ShowOverlayIndex(int index) { ShowOverlay(static_cast<Overlays>(index)); }
    void CloseAll() { ShowOverlay(Overlays::None); }

    void OnCreate() override;
    void OnTeardown() override;

    template <typename Builder> static void Reflect(Builder& type) {
        type.Field("overlays", &GlobalOverlayCanvas::overlays)
            .Field("sharedBackground", &GlobalOverlayCanvas::sharedBackground)
            .Method("ShowOverlay", &GlobalOverlayCanvas::ShowOverlayIndex)
            .Method("CloseAll", &GlobalOverlayCanvas::CloseAll);
    }

private:
    void Show(Overlays overlay);

    Overlays active = Overlays::None;
    // The markers' look before an overlay opened over a live camera; restored on closing.
    bool savedRendering = false;
    PointRendering::PlayerRenderingMode savedP1{};
    PointRendering::PlayerRenderingMode savedP2{};
};

std::string_view ToString(GlobalOverlayCanvas::Overlays overlay);

}  // namespace Kinetra::UI::Scenes::Overlay

namespace Kinetra::UI::Utilities {

// A button action: opens its overlay with its sound, unless that overlay already shows.
class OpenGlobalOverlay : public Engine::Component {
public:
    std::int32_t overlay = 0;
    SFX::UiSoundType sound = SFX::UiSoundType::GesturalBuildOn;
    void Open();

    template <typename Builder> static void Reflect(Builder& type) {
        type.Field("overlay", &OpenGlobalOverlay::overlay).Field("sound", &OpenGlobalOverlay::sound).Method("Open", &OpenGlobalOverlay::Open);
    }
};

}  // namespace Kinetra::UI::Utilities
