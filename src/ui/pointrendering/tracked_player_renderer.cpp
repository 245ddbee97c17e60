/*
 * Shows one bound player through limb markers and two hand selectors. Configure binds the player
 * and builds missing markers; OnUpdate then decides each frame, by the current mode, which markers
 * follow the player and which hide. The rectangle, image and modes must be filled in before
 * Configure, since the markers are built from them. The player is not owned, so the owner has to
 * unbind it before it goes away. Hidden markers are kept for reuse until OnTeardown.
 */
#include "ui/pointrendering/tracked_player_renderer.h"

#include "engine/errors.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/world.h"
#include "tracking/webcam/webcam_texture_manager.h"
#include "ui/pointrendering/render_tracked_players.h"

namespace Kinetra::UI::PointRendering {

using Core::BodyTracking::UIPointType;

namespace {
// SetUpMarkers uses one index for the name and the marker slot, and that slot is looked up by
// UIPointType, so the order must match the enum.
constexpr std::array<const char*, 4> PointNames{"LeftHand", "RightHand", "LeftFoot", "RightFoot"};
}

// Null until SetUpMarkers has filled the slot. The type's value must lie within the array, as the
// index is not checked.
MonoUITrackedPoint* TrackedPlayerRenderer::Marker(UIPointType type) const {
    return renderersForPoints[static_cast<std::size_t>(type)].Get();
}

MonoUITrackedPoint* TrackedPlayerRenderer::MakeMarker(const std::string& templateName, const std::string& name) {
    Engine::RectTransform* area = renderingRect.Get();
    const Engine::Node* original = GetWorld().Template(templateName);
    if (!area || !original) return nullptr;
    Engine::RectTransform* parent = markerParent ? markerParent.Get() : area;
    Engine::Node& copy = GetWorld().Instantiate(*original, &parent->GetNode());
    copy.SetName(name);
    copy.SetLocalPosition(glm::vec3(0.0f));
    copy.SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    auto* marker = copy.GetComponent<MonoUITrackedPoint>();
    if (!marker) {
        Engine::Log::Error("Template '", templateName, "' has no MonoUITrackedPoint; ", name, " is not drawn");
        // The caller gets only null, so the copy would otherwise stay in the scene with nobody to
        // destroy it.
        GetWorld().Destroy(copy);
        return nullptr;
    }
    marker->SetRenderingRect(area, cameraImage.Get());
    // Starts inactive, so that it is not drawn at the template's place before ShowMarker gives it
    // a point.
    copy.SetActive(false);
    return marker;
}

void TrackedPlayerRenderer::SetUpMarkers() {
    const int index = player ? player->PlayerIndex() : 0;
    // Each slot is checked on its own at every bind, so an empty one is tried again while the
    // others are kept. Names use the zero-based index, as in Player0_LeftHand, and are not changed
    // when another player is bound later.
    for (std::size_t point = 0; point < renderersForPoints.size(); ++point)
        if (!renderersForPoints[point])
            renderersForPoints[point] = MakeMarker(pointRendererTemplate, "Player" + std::to_string(index) + "_" + PointNames[point]);
    if (renderersConfigured) return;
    renderersConfigured = true;
    leftHandRenderer = MakeMarker(leftHandTemplate, "Player" + std::to_string(index) + "_LeftHandSelector");
    rightHandRenderer = MakeMarker(rightHandTemplate, "Player" + std::to_string(index) + "_RightHandSelector");
}

void TrackedPlayerRenderer::Configure(const Core::Player::Player* configured) {
    player = configured;
    // Comes before the hide test, so the markers exist even if the player is hidden at the moment
    // of binding.
    if (player) SetUpMarkers();
    if (!IsActiveAndEnabled() || !player || player->ShouldHide()) {
        HideAll();
        return;
    }
    // AllPoints appears within this call; the other modes wait for the next OnUpdate.
    if (currentRenderingMode == PlayerRenderingMode::AllPoints)
        for (std::size_t point = 0; point < renderersForPoints.size(); ++point)
            ShowMarker(renderersForPoints[point].Get(), static_cast<UIPointType>(point));
}

void TrackedPlayerRenderer::Hide(MonoUITrackedPoint* marker) {
    if (!marker) return;
    marker->Configure(nullptr);
}

void TrackedPlayerRenderer::HideAll() {
    for (const auto& marker : renderersForPoints) Hide(marker.Get());
    Hide(leftHandRenderer.Get());
    Hide(rightHandRenderer.Get());
}

void TrackedPlayerRenderer::ShowMarker(MonoUITrackedPoint* marker, UIPointType point) {
    if (!marker || !player) return;
    // Set again on every show, because the owner may have replaced the rectangle or image since
    // the marker was made.
    marker->SetRenderingRect(renderingRect.Get(), cameraImage.Get());
    marker->Configure(&player->Point(point));
}

void TrackedPlayerRenderer::OnUpdate() {
    // ShowByMode reads the player without a null check, so this test has to come first. ShouldHide
    // is asked each frame because the answer can change between binds.
    if (!player || player->ShouldHide()) {
        HideAll();
        return;
    }
    ShowByMode();
}

void TrackedPlayerRenderer::ShowByMode() {
    switch (currentRenderingMode) {
    case PlayerRenderingMode::AllPoints:
        for (std::size_t point = 0; point < renderersForPoints.size(); ++point)
            ShowMarker(renderersForPoints[point].Get(), static_cast<UIPointType>(point));
        Hide(leftHandRenderer.Get());
        Hide(rightHandRenderer.Get());
        return;
    case PlayerRenderingMode::HandsOnlyGameplay:
        ShowMarker(Marker(UIPointType::LeftHand), UIPointType::LeftHand);
        ShowMarker(Marker(UIPointType::RightHand), UIPointType::RightHand);
        Hide(Marker(UIPointType::LeftFoot));
        Hide(Marker(UIPointType::RightFoot));
        Hide(leftHandRenderer.Get());
        Hide(rightHandRenderer.Get());
        return;
    case PlayerRenderingMode::HandSelection: {
        for (const auto& marker : renderersForPoints) Hide(marker.Get());
        if (player->PlayerIndex() != 0 && !RenderTrackedPlayers::IsSelectingDifficulty()) {
            Hide(leftHandRenderer.Get());
            Hide(rightHandRenderer.Get());
            return;
        }
        // Before any swap, InsideHand means the left hand, OutsideHand the right, and BothHands
        // both.
        bool showLeft = currentHandRenderingMode != HandRenderingMode::OutsideHand;
        bool showRight = currentHandRenderingMode != HandRenderingMode::InsideHand;
        // Player 2 stands on the other side; a mirrored image swaps sides again.
        const bool swap = (player->PlayerIndex() == 1) != WebcamManagement::WebcamTextureManager::ShouldFlipHorizontally();
        // With InsideHand and no mirroring, index 0 keeps the left hand and index 1 gets the
        // right. With mirroring, index 0 gets the right, while for index 1 the two swaps cancel
        // out and the left stays.
        if (swap && currentHandRenderingMode != HandRenderingMode::BothHands) std::swap(showLeft, showRight);
        if (showLeft) ShowMarker(leftHandRenderer.Get(), UIPointType::LeftHand);
        else Hide(leftHandRenderer.Get());
        if (showRight) ShowMarker(rightHandRenderer.Get(), UIPointType::RightHand);
        else Hide(rightHandRenderer.Get());
        return;
    }
    case PlayerRenderingMode::None: HideAll(); return;
    }
    // Every enumerator returns above, so only a value from outside the enum gets here. ToString is
    // empty for it, and the message carries the number instead, such as "7 in
    // TrackedPlayerRenderer."
    throw Engine::NotImplementedError(std::string(ToString(currentRenderingMode)).empty()
                                          ? std::to_string(static_cast<int>(currentRenderingMode)) + " in TrackedPlayerRenderer."
                                          : std::string(ToString(currentRenderingMode)) + " in TrackedPlayerRenderer.");
}

// The markers are made under the camera rectangle or markerParent, not under this node, so they
// have to be hidden explicitly.
void TrackedPlayerRenderer::OnDisable() { HideAll(); }

// For the same reason the markers are destroyed one by one here; handles that are already empty
// are skipped.
void TrackedPlayerRenderer::OnTeardown() {
    for (auto& marker : renderersForPoints)
        if (marker) GetWorld().Destroy(marker->GetNode());
    for (auto* selector : {&leftHandRenderer, &rightHandRenderer})
        if (*selector) GetWorld().Destroy((*selector)->GetNode());
}

}  // namespace Kinetra::UI::PointRendering
