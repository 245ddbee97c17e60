/*
 * Lets one marker drag a handle along a straight or curved row of chevrons and completes the move
 * when the handle gets close enough to the end. Configure builds a container over the grid with
 * the path, chevrons and effects, and keeps them hidden until pop-in. Positions are worked out in
 * path units, which do not change when the grid is resized; a mapping cached per frame converts
 * them to and from world space. On each alive update the handle either follows the held marker or
 * creeps back within its current segment, and the chevrons are then redrawn to match. Completion,
 * failure and removal act on the whole container.
 */
#include "gameplay/moves/swipe.h"

#include <cmath>
#include <set>
#include <stdexcept>

#include "core/game_manager.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/render/material.h"
#include "engine/world.h"
#include "gameplay/display/chevron_orientation_controller.h"
#include "gameplay/grid/grid_manager.h"
#include "gameplay/grid/move_grid_controller.h"
#include "gameplay/moves/move_manager.h"
#include "gameplay/moves/touch.h"

namespace Kinetra::Gameplay::MoveTypes {
namespace {

using Display::ChevronOrientationController;
using Display::RightAxisAlong;

std::string CellText(Data::GridPosition cell) {
    return "(" + std::to_string(cell.x) + ", " + std::to_string(cell.y) + ")";
}

// Alpha is scaled along with the colour, so a factor of 0.5 gives a colour that is both darker and
// half as opaque.
Engine::Color Scaled(Engine::Color color, float factor) {
    return {color.r * factor, color.g * factor, color.b * factor, color.a * factor};
}

void TintParticles(Engine::ParticleBurst* burst, Engine::Color color) {
    if (!burst) return;
    burst->MaterialInstance().SetColor("_EmissionColor", color);
    burst->MaterialInstance().SetColor("_BaseColor", color);
}

// Fills the parent with the pivot at the centre. The centred pivot matters: path units are
// measured from the middle of the container.
Engine::RectTransform& StretchedRect(Engine::Node& node) {
    auto* rect = node.GetComponent<Engine::RectTransform>();
    if (!rect) rect = &node.AddComponent<Engine::RectTransform>();
    rect->anchorMin = glm::vec2(0.0f);
    rect->anchorMax = glm::vec2(1.0f);
    rect->pivot = glm::vec2(0.5f);
    rect->anchoredPosition = glm::vec2(0.0f);
    rect->sizeDelta = glm::vec2(0.0f);
    return *rect;
}

}  // namespace

// The grid is square, so Columns bounds both axes: (5, 5) passes, while (6, 0) and (0, -1) throw.
// The field name goes into the message so that a bad payload entry can be found. The pose uses
// this check for its sub-spots too.
void CheckPayloadCell(const char* field, Data::GridPosition cell) {
    if (cell.x < 0 || cell.x >= MoveGridController::Columns || cell.y < 0 || cell.y >= MoveGridController::Columns)
        throw std::out_of_range(std::string(field) + " " + CellText(cell) + " is off the grid (columns and rows 0 to 5)");
}

// Recomputes the conversion at most once per frame, since laying out the ancestors and inverting
// the matrix for each point would be wasteful. It needs containerSize_ and unitScale_ to be set.
// If the container's rect is gone, the last mapping stays in use.
void Swipe::CacheMapping() const {
    const std::uint64_t frame = GetWorld().Time().frameCount;
    if (mapped_ && frame == mappedFrame_) return;
    Engine::RectTransform* rect = containerRect_.Get();
    if (!rect) return;
    rect->ApplyLayoutUpwards();
    const glm::vec2 size = rect->Size();
    toWorld_ = container->LocalToWorld();
    toLocal_ = glm::inverse(toWorld_);
    // Path units were fixed at configuration; a resized grid stretches them with it.
    localPerUnit_ = unitScale_ / containerSize_ * size;
    mappedFrame_ = frame;
    mapped_ = true;
}

// Takes the point into the container's local space, then divides by the current scale on each
// axis. Without a container the result is the origin.
glm::vec2 Swipe::ToPathUnits(glm::vec3 worldPoint) const {
    if (!container) return glm::vec2(0.0f);
    CacheMapping();
    const glm::vec4 local = toLocal_ * glm::vec4(worldPoint, 1.0f);
    return glm::vec2(local) / localPerUnit_;
}

// The inverse of ToPathUnits, using the same cached mapping, so a point converted both ways within
// a frame comes back to its place on the container's plane.
glm::vec3 Swipe::FromPathUnits(glm::vec2 units) const {
    if (!container) return glm::vec3(0.0f);
    CacheMapping();
    return glm::vec3(toWorld_ * glm::vec4(units * localPerUnit_, 0.0f, 1.0f));
}

// With 2 local units per path unit on a container 400 wide, x = 50 lands at 0.5 + 50 * 2 / 400 =
// 0.75 of the width. The distance between the anchors is kept, so a point anchor stays a point.
// The rect must already be a child of the container.
void Swipe::PlaceInContainer(Engine::RectTransform& rect, glm::vec2 units) {
    // Anchored by fractions of the container, so the path follows the grid when it is resized.
    const glm::vec2 target = glm::vec2(0.5f) + units * unitScale_ / containerSize_;
    const glm::vec2 half = (rect.anchorMax - rect.anchorMin) * 0.5f;
    rect.anchorMin = target - half;
    rect.anchorMax = target + half;
    rect.anchoredPosition = glm::vec2(0.0f);
}

// handle_ is the position the path calculations use; the rect only shows it. It is kept in path
// units so that a resize does not shift the handle along the path.
void Swipe::MoveHandleTo(glm::vec2 units) {
    handle_ = units;
    if (auto* rect = ownRect_.Get()) PlaceInContainer(*rect, units);
}

bool Swipe::IsValidPoint(Marker& point) {
    // Never the other player's, even when the move may be stolen; one holder at a time.
    return BaseMove::IsValidPoint(point) && !currentTrackedPoint && moveRef && point.PointType() == moveRef->limb &&
           point.PlayerIndex() == targetPlayerIndex;
}

void Swipe::OnValidPointEnter(Marker& point) {
    // While paused the holder is frozen: no marker can take the handle, and the matching test on
    // exit keeps the current one from losing it.
    if (moveState == MoveState::PAUSED) return;
    BaseMonoTrackedPointInteractable::OnValidPointEnter(point);
    currentTrackedPoint = &point;
}

void Swipe::OnValidPointExit(Marker& point) {
    if (moveState == MoveState::PAUSED) return;
    BaseMonoTrackedPointInteractable::OnValidPointExit(point);
    currentTrackedPoint.Reset();
}

// Checks the payload, cells and chevron template before anything is built, then works in a fixed
// order: colour, hide lists, container and its scale, path, chevrons, effects, and last the move's
// own place in the container. Later steps use the measures of earlier ones, so the order matters.
void Swipe::Configure(const std::shared_ptr<Data::MoveData>& data) {
    BaseMove<Data::SwipePayload>::Configure(data);
    if (!payloadData) throw std::invalid_argument("a swipe needs its payload (endPosition)");
    const Data::GridPosition endCell = payloadData->endPosition;
    CheckPayloadCell("endPosition", endCell);
    // Equal start and end cells would leave a path of no length, with no direction for the
    // chevrons to point in.
    if (endCell.x == data->position.x && endCell.y == data->position.y)
        throw std::invalid_argument("endPosition " + CellText(endCell) + " is the swipe's own start cell: no path");
    Engine::RectTransform* endRect = GridManager::GetCellAtPosition(targetPlayerIndex, endCell);
    Engine::RectTransform* grid = targetPlayerIndex == 0 ? GridManager::Player1Grid() : GridManager::Player2Grid();
    if (!endRect || !grid) throw std::out_of_range("endPosition " + CellText(endCell) + " has no cell on the grid");
    const Engine::Node* chevronOriginal = GetWorld().Template(chevronTemplate);
    if (!chevronOriginal || !chevronOriginal->GetComponent<ChevronOrientationController>())
        throw std::runtime_error("template \"" + chevronTemplate + "\" holds no chevron");

    // 1. The colour of the band on the (mirrored) limb.
    ColorToSet = flatColorToSet = Touch::LimbColor(targetPlayerIndex, moveRef->limb);
    if (auto* body = handleRenderer.Get()) body->MaterialInstance().SetColor(ColorAReplacementPropertyId, ColorToSet);
    TintParticles(chevronExplosionParticles.Get(), ColorToSet);
    TintParticles(trailParticle.Get(), ColorToSet);
    if (auto* dot = completedDotParticle.Get()) {
        dot->startColorMin = Scaled(ColorToSet, 128.0f / 255.0f);
        dot->startColorMax = ColorToSet;
    }
    // 2. The handle is hidden until pop-in.
    if (handleAnimator) animatorsToPauseBeforeAlive.emplace_back(handleAnimator.Get());
    if (handleRenderer) renderersToHideBeforeAlive.emplace_back(handleRenderer.Get());
    if (chevronRenderer)
        // White on the coloured handle: it reads best there.
        for (Engine::Image* image : chevronRenderer->GetComponentsInChildren<Engine::Image>(Engine::IncludeInactive::Yes))
            renderersToHideBeforeAlive.emplace_back(image);

    // 3. The container over the whole grid.
    Engine::Node& box = GetWorld().CreateNode("Swipe Container", &grid->GetNode());
    container = &box;
    try {
        Engine::RectTransform& boxRect = StretchedRect(box);
        containerRect_ = &boxRect;
        // A mapping cached before this point would not match the new container. Clearing the flag
        // makes the ToPathUnits calls below compute it afresh.
        mapped_ = false;
        boxRect.ApplyLayoutUpwards();
        containerSize_ = boxRect.Size();
        // Written as a negated test so that a NaN size is refused as well; the size is a divisor
        // in every later placement.
        if (!(containerSize_.x > 0 && containerSize_.y > 0)) throw std::runtime_error("the grid has no size");
        const float lossy = std::abs(box.LossyScale().x);
        // Divides out the container's world scale to get local units per path unit: 3 pixels per
        // unit at a scale of 1.5 gives 2. A scale of zero counts as 1 to avoid dividing by it.
        unitScale_ = PixelsPerPlayCanvasUnit(box) / (lossy > 0 ? lossy : 1.0f);

        auto* own = GetNode().GetComponent<Engine::RectTransform>();
        ownRect_ = own;
        own->ApplyLayoutUpwards();
        endRect->ApplyLayoutUpwards();
        const glm::vec2 start = ToPathUnits(own->WorldPivot());
        const glm::vec2 end = ToPathUnits(endRect->WorldPivot());

        // 4-5. The chevrons on the one path.
        if (payloadData->isCurvedSwipe) path_.InitChevronsCurved(start, end, payloadData->isCounterClockwise);
        else path_.InitChevronsLinear(start, end);
        chevronCount = path_.ChevronCount();

        // The drawn path first, so it lies under the chevrons.
        Engine::Node& line = GetWorld().CreateNode("Swipe Path", &box);
        StretchedRect(line);
        auto& lineRenderer = line.AddComponent<Engine::LineRenderer>();
        std::vector<glm::vec2> samples;
        path_.SampleDrawnPath(samples, ArcSegments);
        // The renderer takes points in its node's local space, so the samples are turned from path
        // units into local units here.
        for (glm::vec2& point : samples) point = point * unitScale_;
        lineRenderer.points = std::move(samples);
        lineRenderer.width = PathWidth * unitScale_;
        lineRenderer.color = ColorToSet.WithAlpha(ColorToSet.a * PathAlpha);
        lineRenderer.raycastTarget = false;
        pathRenderer = &lineRenderer;
        renderersToHideBeforeAlive.emplace_back(&lineRenderer);

        chevrons.clear();
        chevronAnimators.clear();
        for (int index = 0; index < chevronCount; ++index) chevrons.emplace_back(&AddChevron(*chevronOriginal, path_.Chevron(index)));
        for (int index = 0; index < chevronCount; ++index) {
            auto* orientation = chevrons[static_cast<std::size_t>(index)]->GetComponent<ChevronOrientationController>();
            // The last chevron has no successor and takes the direction of the segment leading to
            // it. With four chevrons, number 3 points from 2 to 3; on a curve number 1 points from
            // 1 to 2, and on a straight path numbers 0 to 2 share the direction from 0 to 3.
            const int from = index == chevronCount - 1 ? index - 1 : index;
            const glm::vec2 direction = path_.IsCurved() || index == chevronCount - 1
                                            ? path_.Chevron(from + 1) - path_.Chevron(from)
                                            : path_.Chevron(chevronCount - 1) - path_.Chevron(0);
            if (orientation) orientation->PointAlong(direction);
        }
        chevrons.back()->SetLocalScale(glm::vec3(twoThirdsScale));

        // 6-7. Effects at the middle, their right axis from the first chevron to the last.
        const glm::vec2 middle = (path_.Chevron(0) + path_.Chevron(chevronCount - 1)) * 0.5f;
        const glm::quat across = RightAxisAlong(path_.Chevron(chevronCount - 1) - path_.Chevron(0));
        for (Engine::ParticleBurst* burst : {chevronExplosionParticles.Get(), completedDotParticle.Get()}) {
            if (!burst) continue;
            // Under the container the bursts stay at the middle of the path instead of travelling
            // with the handle, and they are removed together with the container.
            burst->GetNode().SetParent(&box, true);
            if (auto* rect = burst->GetNode().GetComponent<Engine::RectTransform>()) {
                // Both anchors are brought to one point first, because PlaceInContainer keeps
                // whatever distance lies between them.
                rect->anchorMin = rect->anchorMax = glm::vec2(0.5f);
                PlaceInContainer(*rect, middle);
            }
            burst->GetNode().SetRotation(across);
        }
        const std::string& effectName = payloadData->isCurvedSwipe ? curvedSwipeExplosionTemplate : straightSwipeExplosionTemplate;
        if (const Engine::Node* effect = effectName.empty() ? nullptr : GetWorld().Template(effectName)) {
            Engine::Node& explosion = GetWorld().Instantiate(*effect, &box);
            if (auto* rect = explosion.GetComponent<Engine::RectTransform>()) {
                rect->anchorMin = rect->anchorMax = glm::vec2(0.5f);
                PlaceInContainer(*rect, middle);
            }
            explosion.SetRotation(across);
            // Stays inactive until OnMoveCompleted switches it on.
            explosion.SetActive(false);
            explosionGo = &explosion;
            if (auto* renderer = explosion.GetComponentInChildren<Engine::Image>(Engine::IncludeInactive::Yes)) {
                explosionRenderer = renderer;
                renderer->MaterialInstance().SetColor(ColorAReplacementPropertyId, ColorToSet);
                renderer->MaterialInstance().SetColor(ColorBReplacementPropertyId, Scaled(ColorToSet, 0.9f));
            }
        } else {
            static std::set<std::string> reported;  // once per name, not once per swipe
            if (reported.insert(effectName).second)
                Engine::Log::Error("Swipe: no completion effect \"", effectName, "\"; swipes complete without one");
        }

        // 8. The chevron under the handle is off.
        chevrons.front()->SetActive(false);

        // 9. Into the container, hidden until pop-in; the container is what the move manager lists.
        GetNode().SetParent(&box, true);
        // Anchors are fractions of the parent, so the handle is placed only after it has moved
        // into the container. As last sibling it is then drawn over the path and the chevrons.
        MoveHandleTo(start);
        GetNode().SetAsLastSibling();
        SetLifecycleRendererComponentsActive(false);
        parentObject = &box;
        if (auto* ring = LeadInRenderer()) ring->color = ColorToSet;
        currentSegmentChevronStartIndex = 0;
        currentSegmentChevronEndIndex = 1;
    } catch (...) {
        // The swipe leaves the container before the container is destroyed, so the move object
        // survives for the caller that catches the exception.
        if (GetNode().Parent() == &box) GetNode().SetParent(&grid->GetNode(), true);
        GetWorld().DestroyImmediate(box);
        container.Reset();
        throw;
    }
}

// Places a chevron at a point in path units and enters its images and animator in the lists that
// pop-in switches on. Call it in path order: UpdateUI finds a chevron's animator by the chevron's
// index, which is why a missing animator still takes a slot.
Engine::Node& Swipe::AddChevron(const Engine::Node& original, glm::vec2 at) {
    Engine::Node& chevron = GetWorld().Instantiate(original, container.Get());
    auto* rect = chevron.GetComponent<Engine::RectTransform>();
    if (!rect) rect = &chevron.AddComponent<Engine::RectTransform>();
    rect->anchorMin = rect->anchorMax = glm::vec2(0.5f);
    PlaceInContainer(*rect, at);
    const auto images = chevron.GetComponentsInChildren<Engine::Image>(Engine::IncludeInactive::Yes);
    for (std::size_t index = 0; index < images.size(); ++index) {
        // The first carries the path's colour faintly; the arrow shows it in full.
        images[index]->MaterialInstance().SetColor("_BaseColor", index == 0 ? ColorToSet.WithAlpha(EndChevronAlpha) : ColorToSet);
        renderersToHideBeforeAlive.emplace_back(images[index]);
    }
    auto* animator = chevron.GetComponent<Engine::Animator>();
    chevronAnimators.emplace_back(animator);  // one per chevron, in path order (null without one)
    if (animator) animatorsToPauseBeforeAlive.emplace_back(animator);
    return chevron;
}

// One pair of lists serves both hiding and showing, so anything that should appear at pop-in must
// be added before Configure makes its call here. Parts destroyed since then are skipped.
void Swipe::SetLifecycleRendererComponentsActive(bool active) {
    for (const auto& renderer : renderersToHideBeforeAlive)
        if (renderer) renderer->SetEnabled(active);
    for (const auto& animator : animatorsToPauseBeforeAlive)
        if (animator) animator->SetEnabled(active);
}

void Swipe::PopIn() {
    popInAnimationTriggered = true;
    SetLifecycleRendererComponentsActive(true);
}

void Swipe::SetLeadInProgress(float value) {
    // Pop-in happens once, on the first progress value at or past PopInAt, even if the value jumps
    // well beyond it.
    if (!popInAnimationTriggered && value >= PopInAt) PopIn();
    BaseMove::SetLeadInProgress(value);
}

void Swipe::SetMoveState(MoveState state) {
    // A move can turn alive without its lead-in having reached PopInAt, for example when its span
    // was already over at the first call. Without this it would be playable but invisible.
    if (state == MoveState::ALIVE && !popInAnimationTriggered) PopIn();
    BaseMove::SetMoveState(state);
}

// Moves the handle first and redraws after, so the chevrons show this frame's position. During
// lead-in and after the end only the drawing part runs.
void Swipe::OnUpdate() {
    if (WasCleared() || moveState == MoveState::PAUSED) return;
    BaseMove::OnUpdate();
    if (moveState == MoveState::ALIVE) {
        if (currentTrackedPoint) TrackPoint();
        else MoveBackToLastClearedChevron(FrameSeconds());
    }
    UpdateUI();
}

// Projects the marker onto the path and puts the handle there, so a hand slightly off the line
// still drags it. The segment found here is stored because both the creep back and the drawing
// depend on it.
void Swipe::TrackPoint() {
    Marker* point = currentTrackedPoint.Get();
    if (!point || !point->RectTrans() || chevronCount < 2) return;
    const glm::vec2 at = ToPathUnits(point->RectTrans()->WorldPivot());
    int start = 0;
    int end = 1;
    const glm::vec2 closest = path_.GetClosestPositionOnSwipe(at, start, end);
    // The distance is in path units, so the tolerance grows and shrinks with the grid. Letting go
    // leaves the handle where it was; it starts to creep back on the next alive update without a
    // holder.
    if (glm::length(at - closest) >= swipeBreakDistance) {
        OnValidPointExit(*point);
        return;
    }
    MoveHandleTo(closest);
    progress = path_.GetSwipeProgress(closest, start, end);
    currentSegmentChevronStartIndex = start;
    currentSegmentChevronEndIndex = end;
    TriggerSfxProgress(progress);
    // With a completionCloseEnoughValue of 0.05, progress 0.96 completes the swipe (0.04 is left)
    // and 0.94 does not.
    if (1.0f - progress < completionCloseEnoughValue) OnMoveCompleted();
}

// Lowers the progress at a steady rate and puts the handle at the matching place. From 0.5 with a
// speed of 0.4 per second, a step of 0.1 seconds gives 0.46. The segment indices are left alone,
// so the calculation stays on the segment where the hold was lost.
void Swipe::MoveBackToLastClearedChevron(float deltaSeconds) {
    if (chevronCount < 2) return;
    const float value = std::clamp(
        path_.GetSwipeProgress(handle_, currentSegmentChevronStartIndex, currentSegmentChevronEndIndex) -
            deltaSeconds * brokenSwipeResetSpeed,
        0.0f, 1.0f);
    MoveHandleTo(path_.GetPositionForProgress(value, currentSegmentChevronStartIndex, currentSegmentChevronEndIndex));
    progress = value;
    // Forgets the last sound, so that a new hold can raise the same step again.
    lastCompletedSfxProgressSegment = -1;
}

void Swipe::UpdateUI() {
    if (chevronCount < 2) return;
    const glm::vec2 ahead = path_.Chevron(currentSegmentChevronEndIndex) - handle_;
    // A handle exactly on the chevron ahead gives a zero vector with no direction; the arrow then
    // keeps its last rotation.
    if (chevronRenderer && (ahead.x != 0 || ahead.y != 0)) chevronRenderer->SetRotation(RightAxisAlong(ahead));
    for (int index = 0; index < chevronCount; ++index) {
        Engine::Node* chevron = chevrons[static_cast<std::size_t>(index)].Get();
        if (!chevron) continue;
        // Chevrons before the current segment count as passed and spin. The state name is compared
        // first because playing the animation on every frame would keep restarting it.
        if (index < currentSegmentChevronStartIndex) {
            Engine::Animator* animator = chevronAnimators[static_cast<std::size_t>(index)].Get();
            if (chevron->ActiveInHierarchy() && animator && animator->CurrentStateName() != SpinAnimName)
                animator->Play(std::string(SpinAnimName));
        } else {
            // A handle that crept back past a spinning chevron brings it back.
            Engine::Animator* animator = chevronAnimators[static_cast<std::size_t>(index)].Get();
            if (animator && animator->CurrentStateName() == SpinAnimName && animator->controller.is_object()) {
                const auto resting = animator->controller.find("defaultState");
                if (resting != animator->controller.end() && resting->is_string()) animator->Play(resting->get<std::string>());
            }
            chevron->SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        }
    }
}

// Maps progress to a sound step. With 5 sounds, 0.1 gives 0.5 and no step, 0.45 gives 2.25 and
// step 1, and from 0.9 on it is the last step, 4. A count of zero gives -1 and raises nothing.
void Swipe::TriggerSfxProgress(float value) {
    const int count = MoveSounds::swipeHoverSoundCount;
    const float scaled = static_cast<float>(count) * value;
    const int index = scaled >= 0.9f * static_cast<float>(count) ? count - 1 : static_cast<int>(std::floor(scaled)) - 1;
    // The same step is not raised twice in a row, so a hand resting on the path does not repeat
    // the sound each frame.
    if (index < 0 || index >= count || index == lastCompletedSfxProgressSegment) return;
    lastCompletedSfxProgressSegment = index;
    MoveSounds::OnSwipeProgress.Raise(index);
}

void Swipe::OnMoveCompleted() {
    // TrackPoint may ask for completion; only an alive swipe that has not been cleared gets
    // through, so the effects start once.
    if (moveState != MoveState::ALIVE || WasCleared()) return;
    BaseMove::OnMoveCompleted();
    if (handleRenderer) handleRenderer->SetEnabled(false);
    if (handleAnimator) handleAnimator->SetEnabled(false);
    if (chevronRenderer) chevronRenderer->SetActive(false);
    for (const auto& chevron : chevrons)
        if (chevron) chevron->SetActive(false);
    if (pathRenderer) pathRenderer->SetEnabled(false);
    if (explosionGo) {
        explosionGo->SetActive(true);
        // The material gets the current game time as its start time, set at the moment the effect
        // is switched on.
        if (explosionRenderer)
            explosionRenderer->MaterialInstance().SetFloat(StartTimePropertyId, static_cast<float>(GetWorld().Time().time));
        if (auto* animator = explosionGo->GetComponentInChildren<Engine::Animator>()) animator->Play(std::string(InAnimName));
    }
    // The bursts were moved out of the handle at configuration, so hiding the handle and chevrons
    // does not hide them.
    if (auto* burst = chevronExplosionParticles.Get()) burst->Play();
    if (auto* dot = completedDotParticle.Get()) dot->Play();
}

void Swipe::OnMoveFailed() {
    if (WasCleared()) return;
    BaseMove::OnMoveFailed();
    if (handleAnimator) handleAnimator->Play(std::string(OutAnimName));
    // Inactive chevrons, such as the first one under the handle, are passed over. The path has no
    // animation of its own here and is switched off directly.
    for (const auto& animator : chevronAnimators)
        if (animator && animator->GetNode().ActiveInHierarchy()) animator->Play(std::string(OutAnimName));
    if (pathRenderer) pathRenderer->SetEnabled(false);
}

void Swipe::OnDestroyMove() {
    // Off the active list in every game state (a pause may have come since it ended), then the
    // container goes with the swipe in it.
    RemoveFromActiveList();
    // Only the first call schedules the destruction. The delay of deletionWaitTime keeps the
    // container in place for the effects meanwhile; without a container the swipe's own node goes.
    if (removalScheduled_) return;
    removalScheduled_ = true;
    GetWorld().Destroy(container ? *container : GetNode(), deletionWaitTime);
}

}  // namespace Kinetra::Gameplay::MoveTypes
