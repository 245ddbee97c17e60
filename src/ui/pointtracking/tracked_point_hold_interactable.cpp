/*
 * Turns a marker's touch into a timed hold by overriding the base element's enter, stay and exit
 * steps. Entering takes the single holder slot, each stay adds frame time and reports progress,
 * and passing the activation time raises the completion events once. Exit, or the loss of the
 * holder, goes through EndHold, which clears the state for the next hold.
 */
#include "ui/pointtracking/tracked_point_hold_interactable.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/node.h"
#include "engine/render/event_system.h"
#include "engine/render/rect_transform.h"
#include "engine/render/selectable.h"
#include "engine/world.h"

namespace Kinetra::UI::PointTracking {

void UITrackedPointHoldInteractable::OnStart() {
    UITrackedPointInteractable::OnStart();
    // Written as a negated comparison so that a NaN is replaced as well as zero and negative
    // values.
    if (!(activationTime > 0)) {
        Engine::Log::Warning("Hold button '", GetNode().Path(), "' has activationTime ", activationTime, "; using ",
                             DefaultActivationTime, " s");
        activationTime = DefaultActivationTime;
    }
}

bool UITrackedPointHoldInteractable::IsValidPoint(TrackedPointMarker& point) {
    const TrackedPointMarker* holder = currentPoint.Get();
    if (holder && holder != &point) return false;
    // A hold button presses its engine button: a disabled one, or one an overlay covers, takes no hold.
    if (const auto* button = GetNode().GetComponent<Engine::Selectable>()) {
        if (!button->IsInteractable()) return false;
        const auto* rect = GetNode().GetComponent<Engine::RectTransform>();
        if (rect && !Engine::EventSystem::IsReachable(GetNode().GetWorld(), GetNode(), rect->WorldRect().Center())) return false;
    }
    return true;
}

void UITrackedPointHoldInteractable::OnValidPointEnter(TrackedPointMarker& point) {
    // A hold in progress is never restarted by a second enter; currentPoint must be free first.
    if (currentPoint) return;
    UITrackedPointInteractable::OnValidPointEnter(point);
    currentPoint = &point;
    // A holder that vanished (destroyed, not exited) leaves its time behind: the new hold starts at 0.
    currentTime = 0;
    isComplete = false;
    isHeld = true;
    OnHoldStarted.Invoke();
}

void UITrackedPointHoldInteractable::OnValidPointStay(TrackedPointMarker& point) {
    if (currentPoint.Get() != &point) {
        // A marker that was already touching while another held the button gets stays, not a new
        // enter, so its hold starts here once the slot is free.
        if (!currentPoint) OnValidPointEnter(point);
        return;
    }
    const float time = activationTime > 0 ? activationTime : DefaultActivationTime;
    currentTime += Engine::World::HasCurrent() ? Engine::World::Current().Time().deltaTime : 0.0f;
    float progress = currentTime / time;
    if (invertProgressEvent) progress = 1.0f - progress;
    OnHoldProgress.Invoke(std::clamp(progress, 0.0f, 1.0f));
    // The comparison is strict: with 1 s and frames of 0.25 s, the fourth stay reports full
    // progress and the fifth completes.
    if (currentTime > time && !isComplete) {
        isComplete = true;
        OnHoldComplete.Invoke();
        OnTargetedHoldComplete.Invoke(point);
        // A handler may have hidden the button or handed the hold on: restart only a hold still ours.
        if (allowMultipleHolds && IsActiveAndEnabled() && currentPoint.Get() == &point) {
            // Exit runs while isComplete is still true, so OnHoldCancelled fires but no resting
            // progress is sent; enter then starts again from 0.
            OnValidPointExit(point);
            OnValidPointEnter(point);
        }
    }
}

void UITrackedPointHoldInteractable::OnValidPointExit(TrackedPointMarker& point) {
    if (!currentPoint || currentPoint.Get() != &point) return;
    UITrackedPointInteractable::OnValidPointExit(point);
    EndHold();
}

void UITrackedPointHoldInteractable::OnPointLost() {
    // A destroyed holder leaves currentPoint null while isHeld stays true, which tells a lost
    // holder from no hold.
    if (isHeld && !currentPoint) EndHold();
}

void UITrackedPointHoldInteractable::EndHold() {
    currentTime = 0;
    currentPoint.Reset();
    isHeld = false;
    OnHoldCancelled.Invoke();
    if (!isComplete) OnHoldProgress.Invoke(RestingProgress());
    isComplete = false;
}

void UITrackedPointHoldInteractable::OnDisable() {
    UITrackedPointInteractable::OnDisable();
    if (setToFullOnDisable) OnHoldProgress.Invoke(RestingProgress());
}

}  // namespace Kinetra::UI::PointTracking
