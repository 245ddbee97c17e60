/*
 * Keeps a pool of renderers, one per tracked player, and on every points update hands each live
 * one its player, the camera rectangle, the marker layer and the current modes. The modes are
 * class-wide, so a mode that is set reaches a renderer at the next points update, not at once. A
 * count change unbinds the renderers first, so that none keeps a pointer to a replaced player, and
 * the following points update binds them again by index. OnStart and OnTeardown pair the two
 * subscriptions, whose callbacks capture this.
 */
#include "ui/pointrendering/render_tracked_players.h"

#include <nlohmann/json.hpp>

#include "core/game_manager.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/world.h"

namespace Kinetra::UI::PointRendering {

using Core::GameManager;
using Core::Player::PlayerManager;

void RenderTrackedPlayers::SetRenderingMode(PlayerRenderingMode mode, int playerIndex) {
    // The game mode is read at the time of the call and only the result is stored. In Solo,
    // HandSelection with index -1 stores HandSelection for player 1 and None for player 2, and a
    // later change of game mode does not alter that.
    const PlayerRenderingMode second = GameManager::CurrentGameMode() == GameManager::GameMode::Solo ? PlayerRenderingMode::None : mode;
    if (playerIndex == -1) {
        P1CurrentRenderingMode = mode;
        P2CurrentRenderingMode = second;
    } else if (playerIndex == 0) {
        P1CurrentRenderingMode = mode;
    } else if (playerIndex == 1) {
        P2CurrentRenderingMode = second;
    }
}

void RenderTrackedPlayers::SetHandRenderingMode(HandRenderingMode mode) { CurrentHandRenderingMode = mode; }

PlayerRenderingMode RenderTrackedPlayers::GetRenderingModeToMatchBodyMode() {
    return GameManager::CurrentBodyMode() == GameManager::BodyMode::ArmsOnly ? PlayerRenderingMode::HandsOnlyGameplay
                                                                             : PlayerRenderingMode::AllPoints;
}

WebcamView* RenderTrackedPlayers::View() {
    if (!rectProvider) rectProvider = GetWorld().FindFirst<WebcamView>();
    return rectProvider.Get();
}

void RenderTrackedPlayers::OnStart() {
    // Names were checked when the scene loaded (the fields below are parsed strictly there too).
    if (!renderingModeOnStart.empty()) SetRenderingMode(nlohmann::json(renderingModeOnStart).get<PlayerRenderingMode>(), -1);
    if (!handRenderingModeOnStart.empty())
        SetHandRenderingMode(nlohmann::json(handRenderingModeOnStart).get<HandRenderingMode>());
    // A second start sets the modes again but must not subscribe again: the new tokens would
    // overwrite the old ones, and OnTeardown could no longer remove the first handlers.
    if (subscribed) return;
    subscribed = true;
    pointsToken = PlayerManager::OnPlayerPointsChanged.Subscribe(
        [this](const PlayerManager::Players& players) { OnTrackedPlayersUpdated(players); });
    countToken = PlayerManager::OnPlayerCountChanged.Subscribe([this](int count) { OnPlayerCountChanged(count); });
}

void RenderTrackedPlayers::OnTeardown() {
    if (!subscribed) return;
    PlayerManager::OnPlayerPointsChanged.Unsubscribe(pointsToken);
    PlayerManager::OnPlayerCountChanged.Unsubscribe(countToken);
    subscribed = false;
}

void RenderTrackedPlayers::OnPlayerCountChanged(int) {
    for (const auto& renderer : renderers)
        if (renderer) renderer->Configure(nullptr);
}

void RenderTrackedPlayers::OnTrackedPlayersUpdated(const PlayerManager::Players& players) {
    WebcamView* view = View();
    Engine::RectTransform* area = view ? view->Get() : nullptr;
    while (renderers.size() < players.size()) {
        const Engine::Node* original = GetWorld().Template(playerRendererTemplate);
        if (!original) return;
        Engine::Node& copy = GetWorld().Instantiate(*original, &GetNode());
        copy.SetLocalPosition(glm::vec3(0.0f));
        copy.SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        auto* renderer = copy.GetComponent<TrackedPlayerRenderer>();
        if (!renderer) {
            Engine::Log::Error("Template '", playerRendererTemplate, "' has no TrackedPlayerRenderer");
            // The copy is not in the list yet, so the next update makes another one; without this,
            // a copy would pile up on each update.
            GetWorld().Destroy(copy);
            return;
        }
        renderers.emplace_back(renderer);
    }
    for (std::size_t index = 0; index < renderers.size(); ++index) {
        TrackedPlayerRenderer* renderer = renderers[index].Get();
        if (!renderer) continue;
        // These fields go in before Configure, which builds missing markers from the rectangle and
        // image and reads the rendering mode.
        renderer->renderingRect = area;
        renderer->markerParent = markerParent;
        renderer->cameraImage = view ? view->rawImage.Get() : nullptr;
        renderer->currentRenderingMode = index == 0 ? P1CurrentRenderingMode : P2CurrentRenderingMode;
        renderer->currentHandRenderingMode = CurrentHandRenderingMode;
        // The pool never shrinks. With two renderers and one player, index 1 gets null and hides
        // its markers but keeps them for later.
        renderer->Configure(index < players.size() ? players[index].get() : nullptr);
    }
}

}  // namespace Kinetra::UI::PointRendering
