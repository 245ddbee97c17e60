// What the hands-free hit test needs of an on-screen limb marker: its rectangle, its identity as a
// tracked point (player, limb end) and the two callbacks the hit test makes when the marker starts
// and stops touching an element. The limb markers of the tracked-player view derive from it; tests
// and tools may make their own. Main thread only.
//
// It also keeps the bookkeeping the hit test relies on: every live marker in one list, the frame of
// its last check (one check per marker per frame), and how long it has been hidden (a marker whose
// point lost tracking is hidden; one hidden for long lets go of what it touched).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/component.h"
#include "engine/render/rect_transform.h"
#include "tracking/bodytracking/tracked_point.h"

namespace Kinetra::UI::PointTracking {

class UITrackedPointInteractable;

class TrackedPointMarker : public Engine::Component, public Core::Player::ITrackedPoint {
public:
    // Every marker between its creation and its teardown, in creation order.
    static const std::vector<TrackedPointMarker*>& Instances() { return instances; }

    // The marker's own rectangle, looked up once (null when its node has none).
    Engine::RectTransform* RectTrans() const;

    // Called by the hit test when the marker starts or stops touching an element.
    virtual void OnBeginInteracting(UITrackedPointInteractable& interactable) { (void)interactable; }
    virtual void OnEndInteracting(UITrackedPointInteractable& interactable) { (void)interactable; }

    // Runs the hit test for this marker unless it already ran this frame; true when it ran.
    bool CheckForCollisionsOncePerFrame();

    // Seconds of game time since the marker was last hidden (disabled or deactivated); 0 while shown.
    double HiddenSeconds() const;
    // The serial number of this marker's latest check (see UITrackedPointInteractable).
    std::uint64_t LastCheckSerial() const { return lastCheckSerial; }
    std::uint64_t LastCheckFrame() const { return lastCheckFrame; }

    // Subclasses that override these call the base first.
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnTeardown() override;

private:
    friend class UITrackedPointInteractable;
    static inline std::vector<TrackedPointMarker*> instances;

    mutable Engine::Live<Engine::RectTransform> ownRect;
    mutable bool rectLooked = false;
    std::uint64_t lastCheckSerial = 0;
    std::uint64_t lastCheckFrame = 0;
    double hiddenSince = -1;
    bool listed = false;
};

}  // namespace Kinetra::UI::PointTracking
