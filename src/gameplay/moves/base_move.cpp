/*
 * Runs a move from its lead-in to its removal: configuring places it on its player's grid, the
 * lead-in shrinks or grows its ring, and while it is alive each update takes time off its lifetime
 * until it is completed or fails. Both endings lead to OnDestroyMove, which schedules the node's
 * destruction once. A completion is scored at once, but a miss is raised only in OnTeardown, when
 * the node goes. MarkCleared cuts this path short, so that a cleared move neither scores nor
 * counts as missed.
 */
#include "gameplay/moves/base_move.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "core/game_manager.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/world.h"
#include "core/game_configuration.h"
#include "gameplay/grid/grid_manager.h"
#include "gameplay/moves/player_events.h"
#include "gameplay/moves/move_manager.h"
#include "tracking/webcam/webcam_texture_manager.h"

namespace Kinetra::Gameplay {
namespace {

using Core::GameManager;

}  // namespace

Engine::Image* BaseMove<void>::LeadInRenderer() {
    // The search is marked done only once leadInObject is set, so an early call does not fix a
    // null result. After that an object without an image is not searched again.
    if (!leadInLooked_ && leadInObject) {
        leadInRenderer_ = leadInObject->GetNode().GetComponent<Engine::Image>();
        leadInLooked_ = true;
    }
    return leadInRenderer_.Get();
}

float BaseMove<void>::FrameSeconds() const { return GetWorld().Time().deltaTime; }

Data::UIPointType BaseMove<void>::MirroredLimb(Data::UIPointType limb) {
    switch (limb) {
        case Data::UIPointType::LeftHand: return Data::UIPointType::RightHand;
        case Data::UIPointType::RightHand: return Data::UIPointType::LeftHand;
        case Data::UIPointType::LeftFoot: return Data::UIPointType::RightFoot;
        case Data::UIPointType::RightFoot: return Data::UIPointType::LeftFoot;
    }
    return limb;
}

void BaseMove<void>::FlipLimbAssignmentOnDevice() {
    // Shown mirrored, a chart's left is the player's own left; shown as captured, the sides swap.
    if (!moveRef || WebcamManagement::WebcamTextureManager::ShouldFlipHorizontally()) return;
    moveRef->limb = MirroredLimb(moveRef->limb);
}

// targetPlayerIndex must be set before this call, because the placement picks the grid by it.
// Throws when the data is missing or the cell cannot be found.
void BaseMove<void>::ConfigureBase(const std::shared_ptr<Data::MoveData>& data) {
    if (!data) throw std::invalid_argument("a move needs its data");
    moveState = MoveState::LEADIN;  // set directly: no sound for the first state
    moveRef = data;
    FlipLimbAssignmentOnDevice();
    remainingLifetime = data->lifespan;
    SetMovePosition(*data);
    parentObject = &GetNode();
    if (GameManager::CurrentGameState() == GameManager::GameState::Tutorial)
        if (auto* ring = LeadInRenderer()) ring->SetEnabled(false);
}

void BaseMove<void>::SetMovePosition(const Data::MoveData& data) {
    auto* own = GetNode().GetComponent<Engine::RectTransform>();
    if (!own || !PlaceOnGrid(*own, data.position))
        throw std::out_of_range("cell (" + std::to_string(data.position.x) + ", " + std::to_string(data.position.y) +
                                ") is not on player " + std::to_string(targetPlayerIndex + 1) + "'s grid");
}

// Returns false, with nothing moved, when the cell or the grid root is missing. It is this move's
// node that goes under the grid root, even if target is another rectangle.
bool BaseMove<void>::PlaceOnGrid(Engine::RectTransform& target, Data::GridPosition position) {
    Engine::RectTransform* cell = GridManager::GetCellAtPosition(targetPlayerIndex, position);
    Engine::RectTransform* grid = targetPlayerIndex == 0 ? GridManager::Player1Grid() : GridManager::Player2Grid();
    if (!cell || !grid) return false;
    if (GetNode().Parent() != &grid->GetNode()) GetNode().SetParent(&grid->GetNode(), true);
    // Both layouts are brought up to date first, since the cell's world pivot is read and the
    // target's position written right after.
    cell->ApplyLayoutUpwards();
    target.ApplyLayoutUpwards();
    target.SetWorldPosition(cell->WorldPivot());
    target.GetNode().SetRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    // Offsets into anchors: the move then follows its cell when the grid is resized or moved.
    if (const Engine::RectTransform* parent = target.ParentRect()) {
        const glm::vec2 parentSize = parent->Size();
        if (parentSize.x > 0 && parentSize.y > 0) {
            const glm::vec2 offsetMin = target.OffsetMin();
            const glm::vec2 offsetMax = target.OffsetMax();
            // Adding offset / parent size to the anchors keeps the rectangle where it is once the
            // offsets are zeroed. In a parent 600 wide, anchors at 0.5 with offsets -60 and 60
            // become anchors 0.4 and 0.6. A parent without size would mean a division by zero, so
            // the offsets then stay.
            target.anchorMin += offsetMin / parentSize;
            target.anchorMax += offsetMax / parentSize;
            target.anchoredPosition = glm::vec2(0.0f);
            target.sizeDelta = glm::vec2(0.0f);
        }
    }
    glm::vec3 local = target.GetNode().LocalPosition();
    local.z -= 0.01f;
    target.GetNode().SetLocalPosition(local);
    return true;
}

void BaseMove<void>::SetLeadInProgress(float progress) {
    Engine::Image* ring = LeadInRenderer();
    if (GameplayConfiguration::CurrentGameplayModifier() == GameplayModifier::CashGrab) {
        if (ring) ring->SetEnabled(false);
        return;
    }
    const float clamped = std::clamp(progress, 0.0f, 1.0f);
    if (leadInObject) {
        // Linear between the two sizes; the clamp keeps the ring within them when progress runs
        // below 0 or past 1.
        const float size = LeadInStartSize + (LeadInEndSize - LeadInStartSize) * clamped;
        leadInObject->SetSizeWithCurrentAnchors(Engine::Axis::Horizontal, size);
        leadInObject->SetSizeWithCurrentAnchors(Engine::Axis::Vertical, size);
    }
    // leadInComplete latches, so the ring is switched off here once, even if progress later falls
    // back.
    if (!leadInComplete && progress > LeadInCompleteAt) {
        leadInComplete = true;
        if (ring) ring->SetEnabled(false);
    }
}

// Setting the current state again raises nothing, so listeners hear real changes only. A move
// without data is reported as TOUCH.
void BaseMove<void>::SetMoveState(MoveState state) {
    if (state == moveState) return;
    moveState = state;
    MoveLifecycle::OnMoveStateChanged.Raise(moveRef ? moveRef->type : MoveType::TOUCH, state);
}

void BaseMove<void>::OnUpdate() {
    if (moveState == MoveState::ALIVE && !cleared_) StepAlive(FrameSeconds());
}

void BaseMove<void>::StepAlive(float deltaSeconds) {
    if (MoveManager::AutoCompleteMoves(targetPlayerIndex)) OnMoveCompleted();
    // The automatic completion above may have ended the move; without this test it would go on
    // losing lifetime in the same frame.
    if (moveState != MoveState::ALIVE) return;
    // The lifetime is in milliseconds: a frame of 0.02 seconds takes 20 off it.
    remainingLifetime -= deltaSeconds * 1000.0f;
    if (remainingLifetime <= 0) OnMoveFailed();
}

bool BaseMove<void>::IsValidPoint(Marker& point) {
    return moveCanBeStolen || point.PlayerIndex() == targetPlayerIndex;
}

void BaseMove<void>::OnMoveCompleted() {
    // Only a living move can complete, so a second call in the same frame cannot score twice.
    if (moveState != MoveState::ALIVE || cleared_) return;
    SetMoveState(MoveState::COMPLETED);
    MoveResults::playerScored.Raise(targetPlayerIndex, *this);
    onMoveCompleted.Raise(moveRef);
    StartRoutine(DestroyAfterEndOfFrame());
}

Engine::Routine BaseMove<void>::DestroyAfterEndOfFrame() {
    co_await Engine::Wait::EndOfFrame();
    OnDestroyMove();
}

void BaseMove<void>::OnMoveFailed() {
    if (moveState == MoveState::FAILED || cleared_) return;
    SetMoveState(MoveState::FAILED);
    OnDestroyMove();
}

// Completion and failure may both ask for removal; the flag keeps it to one Destroy, which is
// given deletionWaitTime as its delay.
void BaseMove<void>::OnDestroyMove() {
    if (removalScheduled_) return;
    removalScheduled_ = true;
    GetWorld().Destroy(GetNode(), deletionWaitTime);
}

void BaseMove<void>::RemoveFromActiveList() {
    MoveManager::RemoveActiveMove(GetNode());
    MoveResults::moveObjectRemoved.Raise(GetNode());
    // ConfigureBase makes the node its own parentObject; the test avoids removing and announcing
    // the same node twice.
    if (parentObject && parentObject.Get() != &GetNode()) {
        MoveManager::RemoveActiveMove(*parentObject);
        MoveResults::moveObjectRemoved.Raise(*parentObject);
    }
}

void BaseMove<void>::MarkCleared() {
    cleared_ = true;
    // Out of the hit test at once: nothing may complete it for the run that starts now.
    Deregister();
}

void BaseMove<void>::OnTeardown() {
    UITrackedPointInteractable::OnTeardown();
    // The lists' owners may be gone already (scene unload) and their lists emptied.
    RemoveFromActiveList();
    // Completed moves have already been scored and cleared ones belong to no result, so just the
    // failed ones go on to the miss.
    if (cleared_ || moveState != MoveState::FAILED) return;
    const auto state = GameManager::CurrentGameState();
    // A move failing just before a pause is removed while paused: its miss still counts.
    if (state == GameManager::GameState::Play || state == GameManager::GameState::Paused ||
        state == GameManager::GameState::Finished) {
        MoveResults::playerMissed.Raise(targetPlayerIndex, *this);
        return;
    }
    Engine::Log::Error("Error: request to destroy move while in ", Core::ToString(state));
}

}  // namespace Kinetra::Gameplay
