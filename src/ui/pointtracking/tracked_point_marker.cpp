/*
 * Keeps the shared list of markers and the per-marker times and frame numbers that the hit test
 * works from. A marker joins the list once when it is created and leaves it at teardown, while
 * disabling stamps the time and enabling clears it. Without a current world, both the time and the
 * frame count read as 0.
 */
#include "ui/pointtracking/tracked_point_marker.h"

#include <algorithm>

#include "engine/node.h"
#include "engine/world.h"
#include "ui/pointtracking/tracked_point_interactable.h"

namespace Kinetra::UI::PointTracking {

namespace {
double Now() { return Engine::World::HasCurrent() ? Engine::World::Current().Time().time : 0.0; }
std::uint64_t FrameNow() { return Engine::World::HasCurrent() ? Engine::World::Current().Time().frameCount : 0; }
}  // namespace

Engine::RectTransform* TrackedPointMarker::RectTrans() const {
    if (!rectLooked) {
        ownRect = GetNode().GetComponent<Engine::RectTransform>();
        rectLooked = true;
    }
    return ownRect.Get();
}

bool TrackedPointMarker::CheckForCollisionsOncePerFrame() {
    const std::uint64_t frame = FrameNow();
    // The frame field starts at 0, which can also be the current frame, so a serial still at 0
    // lets the very first check run.
    if (lastCheckFrame == frame && lastCheckSerial != 0) return false;
    UITrackedPointInteractable::CheckForCollisions(*this);
    return true;
}

double TrackedPointMarker::HiddenSeconds() const {
    if (hiddenSince < 0) return 0.0;
    return std::max(0.0, Now() - hiddenSince);
}

void TrackedPointMarker::OnCreate() {
    if (!listed) {
        instances.push_back(this);
        listed = true;
    }
}

void TrackedPointMarker::OnEnable() { hiddenSince = -1; }

void TrackedPointMarker::OnDisable() { hiddenSince = Now(); }

void TrackedPointMarker::OnTeardown() {
    if (listed) std::erase(instances, this);
    listed = false;
}

}  // namespace Kinetra::UI::PointTracking
