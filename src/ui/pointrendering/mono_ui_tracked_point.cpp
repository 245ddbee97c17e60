/*
 * Each update places the marker, sets its mirroring and tint, then checks collisions, and does
 * none of this while the point lacks tracking. The point is held as a plain pointer and read
 * afresh each time, so it must outlive its binding. Begin and end notices keep a list of touched
 * interactables; going from none to one, or back to none, starts the size tween and fires the
 * matching event. OnCreate must run first, as it records the sizes the rest is computed from.
 */
#include "ui/pointrendering/mono_ui_tracked_point.h"

#include <algorithm>
#include <string>

#include "bands/colors/band_colors.h"
#include "engine/node.h"
#include "engine/render/material.h"
#include "engine/world.h"
#include "toolkit/sequencing/easing.h"
#include "tracking/webcam/camera_image_mapping.h"
#include "tracking/webcam/webcam_texture_manager.h"
#include "ui/pointtracking/tracked_point_interactable.h"

namespace Kinetra::UI::PointRendering {

using Core::BodyTracking::UIPointType;

// Records the starting size and x scale. Later hover sizes and flips are computed from these and
// not from current values, so repeating them never accumulates: a width of 100 always grows to
// 135.
void MonoUITrackedPoint::OnCreate() {
    TrackedPointMarker::OnCreate();
    if (Engine::RectTransform* rect = RectTrans()) startingScale = rect->sizeDelta;
    hoverScale = startingScale * HoverScaleFactor;
    startingAxisScaleX = GetNode().LocalScale().x;
}

void MonoUITrackedPoint::OnEnable() {
    TrackedPointMarker::OnEnable();
    // The tween is stopped before the size is reset; otherwise its next step would overwrite the
    // starting size.
    StopRoutine(scaleTween);
    if (Engine::RectTransform* rect = RectTrans()) rect->sizeDelta = startingScale;
}

void MonoUITrackedPoint::OnUpdate() {
    if (!point || !point->HasTracking()) return;
    UpdatePosition();
    ApplyScale();
    ApplyColor();
    CheckForCollisionsOncePerFrame();
}

void MonoUITrackedPoint::SetRenderingRect(Engine::RectTransform* rect, const Engine::RawImage* image) {
    renderingRect = rect;
    // The cast only fits the handle's non-const type; the image is used here just to build the
    // mapping.
    cameraImage = const_cast<Engine::RawImage*>(image);
}

void MonoUITrackedPoint::Configure(const Core::Player::ITrackedPoint* configured) {
    point = configured;
    const bool tracked = point && point->HasTracking();
    // OnUpdate skips an untracked point without hiding the node, so visibility follows tracking
    // through calls to Configure.
    if (GetNode().ActiveSelf() != tracked) GetNode().SetActive(tracked);
    if (!tracked) return;
    ApplyScale();
    UpdatePosition();
    ApplyColor();
    if (Engine::Text* number = playerNumberIndicator.Get()) {
        // Player indices start at 0, so index 0 is shown as "1".
        const std::string label = std::to_string(point->PlayerIndex() + 1);
        if (number->text != label) number->text = label;
    }
}

void MonoUITrackedPoint::UpdatePosition() {
    if (!point || !point->HasTracking()) return;
    Engine::RectTransform* rect = RectTrans();
    Engine::RectTransform* area = renderingRect.Get();
    if (!rect || !area) return;
    const Engine::Rect bounds = area->GetRect();
    const WebcamManagement::CameraImageMapping mapping(bounds, cameraImage.Get());
    const glm::vec2 local = mapping.ToLocal(point->NormalizedPosition());
    // anchoredPosition is measured from the anchors' reference point inside the parent's rectangle.
    const glm::vec2 anchorAtPivot = rect->anchorMin + (rect->anchorMax - rect->anchorMin) * rect->pivot;
    // The rendering rectangle stands in for the parent's, so the two must match. With bounds from
    // (-960, -540) sized 1920 by 1080, centred anchors give a reference of (0, 0) and local passes
    // unchanged; anchors at (0, 0) turn local (0, 0) into (960, 540).
    rect->anchoredPosition = local - (bounds.Min() + anchorAtPivot * bounds.Size());
    glm::vec3 position = GetNode().LocalPosition();
    if (position.z != 0.0f) GetNode().SetLocalPosition({position.x, position.y, 0.0f});
}

void MonoUITrackedPoint::UpdateAllPositions() {
    // The list holds the base marker type, so the cast passes over other kinds of marker.
    for (TrackedPointMarker* marker : Instances())
        if (auto* limb = dynamic_cast<MonoUITrackedPoint*>(marker); limb && limb->IsActiveAndEnabled()) limb->UpdatePosition();
}

void MonoUITrackedPoint::ApplyScale() {
    const bool mirrored = WebcamManagement::WebcamTextureManager::ShouldFlipHorizontally();
    // Flips only when the camera is not mirrored: with a starting scale of 1 and flipXScale set, x
    // is -1 unmirrored and 1 mirrored.
    const float x = !mirrored && flipXScale ? -startingAxisScaleX : startingAxisScaleX;
    glm::vec3 scale = GetNode().LocalScale();
    if (scale.x != x) {
        scale.x = x;
        GetNode().SetLocalScale(scale);
    }
}

void MonoUITrackedPoint::ApplyColor() {
    Engine::Color color = Engine::Color::White();
    if (point && point->HasColorAssignment()) {
        const glm::vec4 band = Core::Colors::BandColors::Instance().GetUIColorFromCombinedIndex(static_cast<int>(point->ColorName()));
        color = {band.r, band.g, band.b, band.a};
    }
    // Until the first pass has run, an equal colour is not enough to skip: pointColor starts
    // white, so a white point would otherwise never reach the graphics.
    if (materialCopied && color.r == pointColor.r && color.g == pointColor.g && color.b == pointColor.b && color.a == pointColor.a)
        return;
    pointColor = color;
    for (Engine::Graphic* graphic : {background.Get(), innerRing.Get(), outerRing.Get()})
        if (graphic) graphic->color = {color.r, color.g, color.b, graphic->color.a};
    // Unlike the graphics above, the material also receives the band colour's alpha.
    if (Engine::Graphic* graphic = colorableGraphic.Get()) graphic->MaterialInstance().SetColor(ReplacementColorProperty, color);
    materialCopied = true;
}

glm::vec2 MonoUITrackedPoint::NormalizedPosition() const { return point ? point->NormalizedPosition() : glm::vec2(0.5f); }
UIPointType MonoUITrackedPoint::PointType() const { return point ? point->PointType() : UIPointType::LeftHand; }
Core::Colors::ColorName MonoUITrackedPoint::ColorName() const {
    return point ? point->ColorName() : Core::Colors::ColorName::White;
}
// -1 marks an unbound marker, as 0 is already the first player.
int MonoUITrackedPoint::PlayerIndex() const { return point ? point->PlayerIndex() : -1; }
bool MonoUITrackedPoint::HasTracking() const { return point && point->HasTracking(); }
bool MonoUITrackedPoint::HasColorAssignment() const { return point && point->HasColorAssignment(); }

void MonoUITrackedPoint::OnBeginInteracting(PointTracking::UITrackedPointInteractable& interactable) {
    // A move that does not take this limb is not hovered.
    if (interactable.IsGameplayMove() && !interactable.IsValidPoint(*this)) return;
    const bool known = std::any_of(currentInteractions.begin(), currentInteractions.end(),
                                   [&](const auto& entry) { return entry.Get() == &interactable; });
    if (known) return;
    // Interactables that died without an end notice are dropped before counting. If the list held
    // just one of those, the new entry makes the size 1 and the hover starts.
    std::erase_if(currentInteractions, [](const auto& entry) { return !entry; });
    currentInteractions.emplace_back(&interactable);
    if (currentInteractions.size() != 1) return;
    AnimateSize(hoverScale);
    OnFirstInteractionStarted.Invoke();
}

void MonoUITrackedPoint::OnEndInteracting(PointTracking::UITrackedPointInteractable& interactable) {
    const bool hadAny = !currentInteractions.empty();
    std::erase_if(currentInteractions, [&](const auto& entry) { return !entry || entry.Get() == &interactable; });
    // An end notice can arrive for a move that OnBeginInteracting turned away. The list was then
    // empty beforehand, and hadAny keeps the ended event from firing without a start.
    if (!hadAny || !currentInteractions.empty()) return;
    AnimateSize(startingScale);
    OnAllInteractionsEnded.Invoke();
}

void MonoUITrackedPoint::AnimateSize(glm::vec2 target) {
    // Only one tween may write the size. The next one starts from the current size, so a reversal
    // halfway does not jump.
    StopRoutine(scaleTween);
    Engine::RectTransform* rect = RectTrans();
    if (!rect) return;
    // SizeTween never enters its loop for zero seconds, so the target is written here directly.
    if (!IsActiveAndEnabled() || hoverScaleTime <= 0) {
        rect->sizeDelta = target;
        return;
    }
    scaleTween = StartRoutine(SizeTween(rect->sizeDelta, target, hoverScaleTime));
}

Engine::Routine MonoUITrackedPoint::SizeTween(glm::vec2 from, glm::vec2 to, float seconds) {
    float elapsed = 0;
    while (elapsed < seconds) {
        co_await Engine::Wait::NextFrame();
        elapsed += GetWorld().Time().unscaledDeltaTime;
        // Growing from 100 to 135 over 0.2 seconds, the halfway point eases to about 0.866, a
        // width near 130. The clamp makes the last step land on the target even when a long frame
        // overshoots.
        const float eased = Orvo::CommonToolkit::Sequencing::Easing::OutCirc(std::min(elapsed / seconds, 1.0f));
        if (Engine::RectTransform* rect = RectTrans()) rect->sizeDelta = from + (to - from) * eased;
    }
}

}  // namespace Kinetra::UI::PointRendering
