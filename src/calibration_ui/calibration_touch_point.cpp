/*
 * Adds player ownership, colours and a freeze to the hold interactable it derives from. The base
 * class runs the hold itself; the overrides here filter which points count, switch the outline on
 * and off, and drop point events once the position calibration is complete. OnUpdate then turns
 * the hold's state into the ring's alpha.
 */
#include "calibration_ui/calibration_touch_point.h"

#include "engine/node.h"
#include "ui/video/video_modal.h"

namespace Kinetra::Core::Calibration {

namespace {
bool SameColor(const Engine::Color& a, const Engine::Color& b) {
    // Compares squares, so channels count as equal when they differ by less than 0.00001.
    const auto close = [](float x, float y) { return (x - y) * (x - y) < 1e-10f; };
    return close(a.r, b.r) && close(a.g, b.g) && close(a.b, b.b) && close(a.a, b.a);
}
}  // namespace

Engine::Color CalibrationTouchPoint::DotColor() const { return dot ? dot->color : Engine::Color::White(); }
void CalibrationTouchPoint::SetDotColor(const Engine::Color& color) {
    if (dot) dot->color = color;
}
Engine::Color CalibrationTouchPoint::OutlineColor() const { return outline ? outline->color : Engine::Color::White(); }
void CalibrationTouchPoint::SetOutlineColor(const Engine::Color& color) {
    if (outline) outline->color = color;
}

bool CalibrationTouchPoint::IsCorrectColor() const {
    const Engine::Color dotColor = DotColor();
    // White is also what the getters answer for a missing image, so without this second test two
    // missing images would pass as a match.
    return SameColor(dotColor, OutlineColor()) && !SameColor(dotColor, Engine::Color::White());
}

bool CalibrationTouchPoint::IsValidPoint(UI::PointTracking::TrackedPointMarker& point) {
    // An open video covers the targets: a hand reaching for its buttons holds none of them.
    return UITrackedPointHoldInteractable::IsValidPoint(point) && point.PlayerIndex() == playerIndex && !UI::General::VideoModal::OpenModal();
}

void CalibrationTouchPoint::OnValidPointEnter(UI::PointTracking::TrackedPointMarker& point) {
    // Returning before the base class is called keeps its hold state untouched, not just the
    // outline.
    if (Frozen()) return;
    UITrackedPointHoldInteractable::OnValidPointEnter(point);
    if (outline) outline->GetNode().SetActive(true);
}

void CalibrationTouchPoint::OnValidPointStay(UI::PointTracking::TrackedPointMarker& point) {
    if (Frozen()) return;
    UITrackedPointHoldInteractable::OnValidPointStay(point);
}

void CalibrationTouchPoint::OnValidPointExit(UI::PointTracking::TrackedPointMarker& point) {
    if (Frozen()) return;
    UITrackedPointHoldInteractable::OnValidPointExit(point);
    if (outline) outline->GetNode().SetActive(false);
    SetAlpha(0);
}

void CalibrationTouchPoint::OnCreate() {
    UITrackedPointHoldInteractable::OnCreate();
    if (outline) outline->GetNode().SetActive(false);
    SetAlpha(0);
}

// Progress is time over duration: 1.5 s into a 2 s hold gives 0.75. An activationTime of 0 gives 0
// instead of a division by zero.
void CalibrationTouchPoint::OnUpdate() {
    // The lit ring follows the hold: 0 when none runs, its progress while it fills, 1 once held.
    if (IsComplete()) SetAlpha(1);
    else if (IsHeld()) SetAlpha(activationTime > 0 ? currentTime / activationTime : 0);
    else SetAlpha(0);
}

void CalibrationTouchPoint::SetAlpha(float alpha) {
    if (canvasGroup) canvasGroup->alpha = alpha;
}

}  // namespace Kinetra::Core::Calibration
