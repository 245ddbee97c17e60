// The tracked-player view of a screen: one TrackedPlayerRenderer per player over the camera image,
// and the class-wide rendering modes each screen sets on entry (player 1, every other player, and
// which hand a selector follows).
//
// When the player manager makes its players anew (a mode set), the renderers drop the old players and
// every marker hides until the next players update binds the new ones; renderers beyond the player
// count stay hidden.
//
// Scene fields: "playerRendererTemplate" (template name, default "TrackedPlayerRenderer"),
// "rectProvider" (the scene's WebcamView; none: the first one found), "renderingModeOnStart" and
// "handRenderingModeOnStart" (mode names set for both players when the scene starts; empty: left as
// they are). Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/event.h"
#include "engine/object.h"
#include "players/player.h"
#include "players/player_manager.h"
#include "toolkit/memory/scene_singleton.h"
#include "tracking/webcam/webcam_view.h"
#include "ui/pointrendering/rendering_modes.h"
#include "ui/pointrendering/tracked_player_renderer.h"

namespace Kinetra::UI::PointRendering {

class RenderTrackedPlayers : public Orvo::CommonToolkit::MemoryManagement::SceneSingleton<RenderTrackedPlayers> {
public:
    static inline PlayerRenderingMode P1CurrentRenderingMode = PlayerRenderingMode::AllPoints;
    static inline PlayerRenderingMode P2CurrentRenderingMode = PlayerRenderingMode::AllPoints;
    static inline HandRenderingMode CurrentHandRenderingMode = HandRenderingMode::InsideHand;
    // Whether song selection is choosing a difficulty (player 2's selector shows only then); until song
    // selection exists nothing answers, which means "not choosing".
    static inline std::function<bool()> isSelectingDifficulty;

    std::string playerRendererTemplate = "TrackedPlayerRenderer";
    Engine::Live<WebcamView> rectProvider;
    // The layer the markers are made under (none: the camera view's rectangle); see TrackedPlayerRenderer.
    Engine::Live<Engine::RectTransform> markerParent;
    std::string renderingModeOnStart;
    std::string handRenderingModeOnStart;

    // playerIndex -1: both players, 0: player 1, 1: player 2 (None instead in Solo); others: nothing.
    static void SetRenderingMode(PlayerRenderingMode mode, int playerIndex);
    static void SetHandRenderingMode(HandRenderingMode mode);
    static PlayerRenderingMode GetRenderingModeToMatchBodyMode();
    static bool IsSelectingDifficulty() { return isSelectingDifficulty && isSelectingDifficulty(); }

    void OnTrackedPlayersUpdated(const Core::Player::PlayerManager::Players& players);
    // The players are made anew: drop them and hide everything until the next update.
    void OnPlayerCountChanged(int count);
    const std::vector<Engine::Live<TrackedPlayerRenderer>>& Renderers() const { return renderers; }

    void OnStart() override;
    void OnTeardown() override;

    template <typename Builder> static void Reflect(Builder& type) {
        type.Field("playerRendererTemplate", &RenderTrackedPlayers::playerRendererTemplate)
            .Field("rectProvider", &RenderTrackedPlayers::rectProvider)
            .Field("markerParent", &RenderTrackedPlayers::markerParent)
            .Field("renderingModeOnStart", &RenderTrackedPlayers::renderingModeOnStart)
            .Field("handRenderingModeOnStart", &RenderTrackedPlayers::handRenderingModeOnStart);
    }

private:
    WebcamView* View();

    std::vector<Engine::Live<TrackedPlayerRenderer>> renderers;
    Engine::EventToken pointsToken = 0;
    Engine::EventToken countToken = 0;
    bool subscribed = false;
};

}  // namespace Kinetra::UI::PointRendering
