// A hands-free button: one marker must stay on the element for `activationTime` seconds while the
// progress event fills a ring; then the hold completes and the button acts (OnHoldComplete, bound in
// the scene; an engine Button beside it calls the same method, so the mouse works too). One holder
// at a time: other markers are not valid points while it holds.
//
// Scene fields: those of UITrackedPointInteractable, "activationTime" (seconds, default 1; 0 or less
// is taken as 1 with a warning), "invertProgressEvent", "allowMultipleHolds", "setToFullOnDisable"
// (default true), the events "OnHoldStarted", "OnHoldProgress" (float), "OnHoldCancelled",
// "OnHoldComplete", "OnTargetedHoldComplete". Main thread only.
#pragma once

#include "engine/object.h"
#include "engine/wired_event.h"
#include "ui/pointtracking/tracked_point_interactable.h"

namespace Kinetra::UI::PointTracking {

class UITrackedPointHoldInteractable : public UITrackedPointInteractable {
public:
    static constexpr float DefaultActivationTime = 1.0f;

    float activationTime = DefaultActivationTime;
    bool invertProgressEvent = false;
    bool allowMultipleHolds = false;
    bool setToFullOnDisable = true;
    float currentTime = 0;

    Engine::WiredEvent<> OnHoldStarted;
    Engine::WiredEvent<float> OnHoldProgress;
    Engine::WiredEvent<> OnHoldCancelled;
    Engine::WiredEvent<> OnHoldComplete;
    Engine::WiredEvent<TrackedPointMarker&> OnTargetedHoldComplete;

    // The marker holding the element, or null.
    TrackedPointMarker* CurrentPoint() const { return currentPoint.Get(); }
    bool IsComplete() const { return isComplete; }
    bool IsHeld() const { return isHeld; }
    // The progress reported when no hold runs: 1 when inverted, else 0.
    float RestingProgress() const { return invertProgressEvent ? 1.0f : 0.0f; }

    bool IsValidPoint(TrackedPointMarker& point) override;
    void OnValidPointEnter(TrackedPointMarker& point) override;
    void OnValidPointStay(TrackedPointMarker& point) override;
    void OnValidPointExit(TrackedPointMarker& point) override;

    void OnStart() override;
    void OnDisable() override;

    template <typename Builder> static void Reflect(Builder& type) {
        UITrackedPointInteractable::Reflect(type);
        type.Field("activationTime", &UITrackedPointHoldInteractable::activationTime)
            .Field("invertProgressEvent", &UITrackedPointHoldInteractable::invertProgressEvent)
            .Field("allowMultipleHolds", &UITrackedPointHoldInteractable::allowMultipleHolds)
            .Field("setToFullOnDisable", &UITrackedPointHoldInteractable::setToFullOnDisable)
            .Field("OnHoldStarted", &UITrackedPointHoldInteractable::OnHoldStarted)
            .Field("OnHoldProgress", &UITrackedPointHoldInteractable::OnHoldProgress)
            .Field("OnHoldCancelled", &UITrackedPointHoldInteractable::OnHoldCancelled)
            .Field("OnHoldComplete", &UITrackedPointHoldInteractable::OnHoldComplete)
            .Field("OnTargetedHoldComplete", &UITrackedPointHoldInteractable::OnTargetedHoldComplete);
    }

protected:
    void OnPointLost() override;

private:
    // The hold ends: time back to zero, cancelled, and the resting progress unless it had completed.
    void EndHold();

    Engine::Live<TrackedPointMarker> currentPoint;
    bool isComplete = false;
    bool isHeld = false;
};

}  // namespace Kinetra::UI::PointTracking
