/*
 * Counts the time one point rests on a living move and raises the start, progress and completion
 * events of the hold. Enter takes the holder, stays add frame time, and exit frees the holder and
 * clears the time, so a broken hold starts again from zero.
 */
#include "gameplay/moves/base_hold_move.h"

#include <algorithm>

namespace Kinetra::Gameplay {

bool BaseHoldMove::IsValidPoint(Marker& point) {
    return BaseMove::IsValidPoint(point) && (!currentPoint || currentPoint.Get() == &point) &&
           (moveState == MoveState::ALIVE || moveState == MoveState::FAILED);
}

void BaseHoldMove::OnValidPointEnter(Marker& point) {
    if (moveState != MoveState::ALIVE) return;
    BaseMonoTrackedPointInteractable::OnValidPointEnter(point);
    currentPoint = &point;
    hasCompleted = false;
    OnHoldStarted.Raise();
}

void BaseHoldMove::OnValidPointStay(Marker& point) {
    if (moveState != MoveState::ALIVE) return;
    if (!currentPoint) {
        // Resting on the spot since before it turned alive: that hand takes it now.
        OnValidPointEnter(point);
        return;
    }
    if (currentPoint.Get() != &point) return;
    currentTime += FrameSeconds();
    // An activation time of zero cannot be divided by, so it reports full progress.
    OnHoldProgress.Raise(activationTime > 0 ? std::clamp(currentTime / activationTime, 0.0f, 1.0f) : 1.0f);
    // hasCompleted limits the event to one per hold; the next enter clears it.
    if (currentTime > activationTime && !hasCompleted) {
        hasCompleted = true;
        OnHoldComplete.Raise();
    }
}

void BaseHoldMove::OnValidPointExit(Marker& point) {
    if (moveState != MoveState::ALIVE) return;
    if (currentPoint && currentPoint.Get() != &point) return;
    BaseMonoTrackedPointInteractable::OnValidPointExit(point);
    currentPoint.Reset();
    currentTime = 0;
}

}  // namespace Kinetra::Gameplay
