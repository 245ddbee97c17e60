/*
 * Builds a pose out of sub-spots and joining lines inside one container, then completes it when
 * its target player holds every spot with the right limb in the same frame. Configure fills two
 * parallel lists that the other methods rely on: one line for each neighbouring pair of sub-spots,
 * in payload order. Lead-in progress and state changes pass through here to the sub-spots and
 * decide when the lines show. Completion is polled in the late update, while failure and removal
 * come in as calls. The static list of active poses lets all lines be recomputed at once, so
 * teardown must take the pose off it.
 */
#include "gameplay/moves/pose.h"

#include <algorithm>
#include <stdexcept>

#include "engine/node.h"
#include "engine/world.h"
#include "gameplay/grid/grid_manager.h"
#include "gameplay/moves/swipe.h"
#include "gameplay/moves/touch.h"
#include "tracking/webcam/webcam_texture_manager.h"

namespace Kinetra::Gameplay::MoveTypes {
namespace {

using Display::SubspotController;

// Makes the node fill its parent: anchors on opposite corners with no extra size, so it follows
// when the parent is resized. A node without a RectTransform gets one.
void Stretch(Engine::Node& node) {
    auto* rect = node.GetComponent<Engine::RectTransform>();
    if (!rect) rect = &node.AddComponent<Engine::RectTransform>();
    rect->anchorMin = glm::vec2(0.0f);
    rect->anchorMax = glm::vec2(1.0f);
    rect->pivot = glm::vec2(0.5f);
    rect->anchoredPosition = glm::vec2(0.0f);
    rect->sizeDelta = glm::vec2(0.0f);
}

// Lays out the node and its ancestors before reading the pivot, because a rect placed earlier in
// the same frame may still hold an old position. A node without a rect gives its plain position.
glm::vec3 WorldCentre(const Engine::Node& node) {
    auto* rect = node.GetComponent<Engine::RectTransform>();
    if (!rect) return node.Position();
    rect->ApplyLayoutUpwards();
    return rect->WorldPivot();
}

}  // namespace

// Changes the payload entry in place, so it has to run before the limb is read for the colour, the
// limb list and the controller.
void Pose::FlipSubspotLimbAssignmentOnDevice(Data::PoseSubspotData& subspotData) const {
    if (WebcamManagement::WebcamTextureManager::ShouldFlipHorizontally()) return;
    subspotData.limb = MirroredLimb(subspotData.limb);
}

// Narrows the base rule to markers whose limb is named by at least one sub-spot; which spot that
// limb belongs to is not checked here.
bool Pose::IsValidPoint(Marker& point) {
    return BaseMove::IsValidPoint(point) &&
           std::find(subSpotLimbs.begin(), subSpotLimbs.end(), point.PointType()) != subSpotLimbs.end();
}

// Everything that can be checked up front throws before a node is created, so a refused pose
// leaves nothing behind on the grid. The base call comes first because it supplies the payload and
// the target player used below.
void Pose::Configure(const std::shared_ptr<Data::MoveData>& data) {
    BaseMove<PosePayload>::Configure(data);
    if (!payloadData) throw std::invalid_argument("a pose needs its payload (subSpots)");
    for (std::size_t index = 0; index < payloadData->subSpots.size(); ++index)
        CheckPayloadCell(("subSpots[" + std::to_string(index) + "].position").c_str(), payloadData->subSpots[index].position);
    Engine::RectTransform* grid = targetPlayerIndex == 0 ? GridManager::Player1Grid() : GridManager::Player2Grid();
    if (!grid) throw std::runtime_error("player " + std::to_string(targetPlayerIndex + 1) + " has no grid");
    // A pose without sub-spots needs no template, so the lookup and its error apply only when
    // there is something to instantiate.
    const Engine::Node* spotOriginal = payloadData->subSpots.empty() ? nullptr : GetWorld().Template(subSpotTemplate);
    if (!payloadData->subSpots.empty() && (!spotOriginal || !spotOriginal->GetComponent<SubspotController>()))
        throw std::runtime_error("template \"" + subSpotTemplate + "\" holds no sub-spot");

    Engine::Node& box = GetWorld().CreateNode("Pose Container", &grid->GetNode());
    container = &box;
    try {
        Stretch(box);
        if (auto* ring = LeadInRenderer()) ring->color = Touch::LimbColor(targetPlayerIndex, moveRef->limb);
        subSpotLimbs.clear();
        subSpotControllers.clear();
        connectionLines.clear();
        Engine::Color previousColor = Engine::Color::White();
        for (Data::PoseSubspotData& spot : payloadData->subSpots) {
            FlipSubspotLimbAssignmentOnDevice(spot);
            subSpotLimbs.push_back(spot.limb);
            const Engine::Color color = Touch::LimbColor(targetPlayerIndex, spot.limb);
            Engine::Node& made = GetWorld().Instantiate(*spotOriginal, &box);
            auto& controller = *made.GetComponent<SubspotController>();
            controller.Configure(color, std::string(ColorAReplacementPropertyId), spot.limb, targetPlayerIndex);
            if (auto* rect = made.GetComponent<Engine::RectTransform>()) PlaceOnGrid(*rect, spot.position);
            // From the second spot on, a line runs from the new spot back to the one before it.
            // Three spots give two lines: 1 to 0, then 2 to 1.
            if (!subSpotControllers.empty() && subSpotControllers.back()) {
                previousColor = subSpotControllers.back()->DotColor(std::string(ColorAReplacementPropertyId));
                InitializeSubspotConnectionLine(controller, *subSpotControllers.back(), color, previousColor);
            }
            subSpotControllers.emplace_back(&controller);
        }
        // Lines under the spots: drawn first.
        for (std::size_t index = 0; index < connectionLines.size(); ++index)
            if (connectionLines[index]) connectionLines[index]->GetNode().SetSiblingIndex(static_cast<int>(index));
        // Computes the end points again now that every spot is placed; the lines then stay hidden
        // until pop-in or until the pose turns alive.
        UpdateConnectionLines();
        SetConnectionLinesActive(false);
        GetNode().SetParent(&box, true);
        parentObject = &box;
        activePoses.emplace_back(this);
    } catch (...) {
        // The pose must leave the container before the container is destroyed, or it would go with
        // it while the caller still handles the exception.
        if (GetNode().Parent() == &box) GetNode().SetParent(&grid->GetNode(), true);
        GetWorld().DestroyImmediate(box);
        container.Reset();
        throw;
    }
}

// The first sub-spot is the newer one and gives point 0 and the start colour; the second gives
// point 1 and the end colour. Without a usable line template a bare node gets its own
// LineRenderer.
void Pose::InitializeSubspotConnectionLine(SubspotController& firstSubSpot, SubspotController& secondSubSpot,
                                           Engine::Color firstSubSpotColor, Engine::Color secondSubSpotColor) {
    Engine::Node* line = nullptr;
    if (const Engine::Node* original = connectionLineTemplate.empty() ? nullptr : GetWorld().Template(connectionLineTemplate))
        line = &GetWorld().Instantiate(*original, container.Get());
    else
        line = &GetWorld().CreateNode("ConnectionLine", container.Get());
    Stretch(*line);
    auto* renderer = line->GetComponent<Engine::LineRenderer>();
    if (!renderer) renderer = &line->AddComponent<Engine::LineRenderer>();
    renderer->startColor = firstSubSpotColor.WithAlpha(1);
    renderer->endColor = secondSubSpotColor.WithAlpha(1);
    renderer->points.assign(2, glm::vec2(0.0f));
    renderer->points[0] = glm::vec2(line->InverseTransformPoint(WorldCentre(firstSubSpot.GetNode())));
    renderer->points[1] = glm::vec2(line->InverseTransformPoint(WorldCentre(secondSubSpot.GetNode())));
    connectionLines.emplace_back(renderer);
}

// Line i joins spots i + 1 and i, and its points are in the line's own space, so they must be
// recomputed when the grid moves or changes size. A pair with a spot or line already gone is
// skipped and keeps its last points.
void Pose::UpdateConnectionLines() {
    for (std::size_t index = 0; index + 1 < subSpotControllers.size() && index < connectionLines.size(); ++index) {
        Engine::LineRenderer* line = connectionLines[index].Get();
        const SubspotController* newer = subSpotControllers[index + 1].Get();
        const SubspotController* older = subSpotControllers[index].Get();
        if (!line || !newer || !older) continue;
        const glm::vec3 from = line->GetNode().InverseTransformPoint(WorldCentre(newer->GetNode()));
        const glm::vec3 to = line->GetNode().InverseTransformPoint(WorldCentre(older->GetNode()));
        if (line->points.size() != 2) line->points.assign(2, glm::vec2(0.0f));
        line->points[0] = glm::vec2(from);
        line->points[1] = glm::vec2(to);
    }
}

void Pose::UpdateAllConnectionLines() {
    for (const auto& pose : activePoses)
        if (pose) pose->UpdateConnectionLines();
}

void Pose::SetConnectionLinesActive(bool active) {
    for (const auto& line : connectionLines)
        if (line) line->SetEnabled(active);
}

// All spots must pass in the same call: one that is released, not held long enough, or held by
// another player's marker or a wrong limb fails the whole pose. With no sub-spots nothing fails
// and the result is true.
bool Pose::AllPointsComplete() const {
    for (const auto& handle : subSpotControllers) {
        const SubspotController* spot = handle.Get();
        if (!spot || !spot->IsHeld() || !spot->IsComplete()) return false;
        const Marker* point = spot->CurrentPoint();
        if (!point || point->PlayerIndex() != targetPlayerIndex) return false;
        if (std::find(subSpotLimbs.begin(), subSpotLimbs.end(), point->PointType()) == subSpotLimbs.end()) return false;
        if (!spot->isOverlappingCorrectLimb) return false;
    }
    return true;
}

void Pose::OnUpdate() {
    BaseMove::OnUpdate();
}

void Pose::OnLateUpdate() {
    BaseMove::OnLateUpdate();
    // Judged late, after every marker's hit test of this frame has fed the sub-spots.
    if (WasCleared()) return;
    // Lead-in and failed poses get past this test too, but OnMoveCompleted turns them away because
    // it accepts only an alive move.
    if (moveState != MoveState::COMPLETED && moveState != MoveState::PAUSED && AllPointsComplete()) OnMoveCompleted();
}

void Pose::SetLeadInProgress(float progress) {
    BaseMove::SetLeadInProgress(progress);
    for (const auto& spot : subSpotControllers)
        if (spot) spot->SetLeadInProgress(progress);
    // The flag lets this run once: progress 0.79 leaves the lines hidden, 0.8 shows them, and
    // later calls change nothing.
    if (!popInAnimationTriggered && progress >= PopInAt) {
        popInAnimationTriggered = true;
        SetConnectionLinesActive(true);
    }
}

void Pose::SetMoveState(MoveState state) {
    // Covers a pose that turns alive without its lead-in ever reaching PopInAt. The comparison
    // needs the old state, so it stands before the base call.
    if (state == MoveState::ALIVE && moveState != MoveState::ALIVE) {
        SetConnectionLinesActive(true);
        for (const auto& spot : subSpotControllers)
            if (spot) spot->SetAliveRenderersActive(true);
    }
    BaseMove::SetMoveState(state);
}

void Pose::OnMoveCompleted() {
    // Stops a second completion, and one during lead-in or pause, before the base call can run.
    if (moveState != MoveState::ALIVE || WasCleared()) return;
    BaseMove::OnMoveCompleted();
    SetConnectionLinesActive(false);
    for (const auto& spot : subSpotControllers)
        if (spot) spot->OnMoveCompleted();
}

void Pose::OnMoveFailed() {
    if (WasCleared()) return;
    BaseMove<PosePayload>::OnMoveFailed();
    for (const auto& spot : subSpotControllers)
        if (spot) spot->OnMoveFailed(std::string(OutAnimName));
    SetConnectionLinesActive(false);
}

void Pose::OnDestroyMove() {
    // Off the active list in every game state (a pose may fail after the end), then the container
    // goes with the pose in it.
    RemoveFromActiveList();
    // A repeated call must not schedule a second destruction. If the container is already gone,
    // the pose's own node is destroyed instead.
    if (removalScheduled_) return;
    removalScheduled_ = true;
    GetWorld().Destroy(container ? *container : GetNode(), deletionWaitTime);
}

void Pose::OnTeardown() {
    // Drops handles of poses that no longer exist along with this one, so the static list does not
    // grow from scene to scene.
    std::erase_if(activePoses, [this](const Engine::Live<Pose>& pose) { return !pose || pose.Get() == this; });
    BaseMove<PosePayload>::OnTeardown();
}

}  // namespace Kinetra::Gameplay::MoveTypes
