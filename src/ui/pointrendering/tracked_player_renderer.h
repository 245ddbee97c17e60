// One player's markers: a marker per limb end and two hand selectors, made from templates under the
// camera-image rectangle on first use, shown by the player's rendering mode each frame.
//
// Scene fields: "pointRendererTemplate", "leftHandTemplate", "rightHandTemplate" (template names).
// Main thread only.
#pragma once

#include <array>
#include <string>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/render/raw_image.h"
#include "engine/render/rect_transform.h"
#include "players/player.h"
#include "ui/pointrendering/mono_ui_tracked_point.h"
#include "ui/pointrendering/rendering_modes.h"

namespace Kinetra::UI::PointRendering {

class TrackedPlayerRenderer : public Engine::Component {
public:
    std::string pointRendererTemplate = "LimbMarker";
    std::string leftHandTemplate = "HandSelectorLeft";
    std::string rightHandTemplate = "HandSelectorRight";

    Engine::Live<Engine::RectTransform> renderingRect;
    Engine::Live<Engine::RawImage> cameraImage;
    // Where the markers live (none: under renderingRect). It must cover exactly renderingRect (a
    // MirrorRectTransform of it), so markers can be drawn over screens laid over the camera image.
    Engine::Live<Engine::RectTransform> markerParent;
    PlayerRenderingMode currentRenderingMode = PlayerRenderingMode::AllPoints;
    HandRenderingMode currentHandRenderingMode = HandRenderingMode::BothHands;

    // Binds the renderer to a player (null: none, everything hidden). The player must outlive the
    // binding: the owner drops it when the players are made anew.
    void Configure(const Core::Player::Player* player);
    const Core::Player::Player* BoundPlayer() const { return player; }
    // Deactivates every marker and both selectors.
    void HideAll();

    MonoUITrackedPoint* Marker(Core::BodyTracking::UIPointType type) const;
    MonoUITrackedPoint* LeftHandSelector() const { return leftHandRenderer.Get(); }
    MonoUITrackedPoint* RightHandSelector() const { return rightHandRenderer.Get(); }

    void OnUpdate() override;
    void OnDisable() override;
    void OnTeardown() override;

    template <typename Builder> static void Reflect(Builder& type) {
        type.Field("pointRendererTemplate", &TrackedPlayerRenderer::pointRendererTemplate)
            .Field("leftHandTemplate", &TrackedPlayerRenderer::leftHandTemplate)
            .Field("rightHandTemplate", &TrackedPlayerRenderer::rightHandTemplate);
    }

private:
    void SetUpMarkers();
    MonoUITrackedPoint* MakeMarker(const std::string& templateName, const std::string& name);
    void ShowByMode();
    void ShowMarker(MonoUITrackedPoint* marker, Core::BodyTracking::UIPointType point);
    static void Hide(MonoUITrackedPoint* marker);

    const Core::Player::Player* player = nullptr;
    bool renderersConfigured = false;
    std::array<Engine::Live<MonoUITrackedPoint>, Core::Player::Player::LimbCount> renderersForPoints;
    Engine::Live<MonoUITrackedPoint> leftHandRenderer;
    Engine::Live<MonoUITrackedPoint> rightHandRenderer;
};

}  // namespace Kinetra::UI::PointRendering
