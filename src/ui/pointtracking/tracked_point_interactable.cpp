/*
 * Decides which on-screen elements a marker touches and turns that into enter, stay and exit
 * calls. Elements put themselves into one of two registries when enabled; a marker's check walks
 * the moves with a distance test, then the other elements sorted by distance, of which one gets
 * the overlap test. Each element keeps the markers touching it in collidingPoints, and comparing
 * that list with the new test result selects the call to make. A global check counter orders
 * marker checks against element enables, so late update can tell when an element no longer counts
 * as just enabled.
 */
#include "ui/pointtracking/tracked_point_interactable.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include <glm/gtc/quaternion.hpp>

#include "engine/node.h"
#include "engine/render/canvas.h"
#include "engine/world.h"

namespace Kinetra::UI::PointTracking {

namespace {

// One candidate in the nearest-first walk. The target is a Live handle because a handler run for
// an earlier entry may destroy it.
struct SortEntry {
    float distance = 0;
    std::uint32_t order = 0;
    Engine::Live<UITrackedPointInteractable> target;
};

// Snapshots of the registries for one walk. A handler inside a walk may run another marker's check
// (a tool placing markers), so there is one set per nesting depth; each is reused frame after frame.
struct WalkBuffers {
    std::vector<Engine::Live<UITrackedPointInteractable>> moves;
    std::vector<SortEntry> others;
};
// Held by pointer so that a nested walk growing the pool does not move the buffers an outer walk
// is still iterating.
std::vector<std::unique_ptr<WalkBuffers>> walkPool;
int walkDepth = 0;
// Counts checks; a marker's latest and an element's enable are compared by it.
std::uint64_t checkSerial = 0;

// Claims the buffers of the current depth and gives them back on every way out of the walk, early
// returns included. Clearing drops the handles but keeps the vectors' capacity for the next walk.
class WalkScope {
public:
    WalkScope() {
        if (walkDepth >= static_cast<int>(walkPool.size())) walkPool.push_back(std::make_unique<WalkBuffers>());
        buffers = walkPool[static_cast<std::size_t>(walkDepth)].get();
        ++walkDepth;
    }
    ~WalkScope() {
        buffers->moves.clear();
        buffers->others.clear();
        --walkDepth;
    }
    WalkScope(const WalkScope&) = delete;
    WalkScope& operator=(const WalkScope&) = delete;
    WalkBuffers* buffers = nullptr;
};

bool Contains(const std::vector<Engine::Live<TrackedPointMarker>>& points, const TrackedPointMarker& marker) {
    // Handles are compared by the object they resolve to, so an entry whose marker is gone matches
    // no live marker.
    return std::any_of(points.begin(), points.end(), [&](const auto& point) { return point.Get() == &marker; });
}

// Returns whether the marker was listed; ClearCollisions relies on that to decide whether an exit
// is due.
bool Remove(std::vector<Engine::Live<TrackedPointMarker>>& points, const TrackedPointMarker& marker) {
    const auto found = std::find_if(points.begin(), points.end(), [&](const auto& point) { return point.Get() == &marker; });
    if (found == points.end()) return false;
    points.erase(found);
    return true;
}

// Without a world this gives 0, which GeometryNow treats as "do not reuse the cache".
std::uint64_t FrameNow() { return Engine::World::HasCurrent() ? Engine::World::Current().Time().frameCount : 0; }

}  // namespace

// ---- BaseMonoTrackedPointInteractable ----

void BaseMonoTrackedPointInteractable::OnPointEnter(TrackedPointMarker& point) {
    if (IsValidPoint(point)) OnValidPointEnter(point);
}
void BaseMonoTrackedPointInteractable::OnPointStay(TrackedPointMarker& point) {
    if (IsValidPoint(point)) OnValidPointStay(point);
}
void BaseMonoTrackedPointInteractable::OnPointExit(TrackedPointMarker& point) {
    if (IsValidPoint(point)) OnValidPointExit(point);
}
bool BaseMonoTrackedPointInteractable::IsValidPoint(TrackedPointMarker&) { return true; }
void BaseMonoTrackedPointInteractable::OnValidPointEnter(TrackedPointMarker& point) { onValidPointEnter.Invoke(point); }
void BaseMonoTrackedPointInteractable::OnValidPointStay(TrackedPointMarker& point) { onValidPointStay.Invoke(point); }
void BaseMonoTrackedPointInteractable::OnValidPointExit(TrackedPointMarker& point) { onValidPointExit.Invoke(point); }

// ---- geometry ----

Engine::Rect UITrackedPointInteractable::WorldRectWithoutRoll(const Engine::RectTransform& rect) {
    std::array<glm::vec3, 4> corners = rect.GetWorldCorners();
    const glm::quat rotation = rect.GetNode().Rotation();
    const float roll = glm::roll(rotation);
    // Without this step the box below would be that of the turned corners: a 200 by 50 button
    // rolled by 90 degrees would be tested as 50 by 200. Turning the corners back about the pivot
    // gives 200 by 50 again.
    if (roll != 0.0f) {
        const glm::vec3 pivot = rect.GetNode().Position();
        const glm::quat unroll = glm::angleAxis(-roll, glm::vec3(0, 0, 1));
        for (glm::vec3& corner : corners) corner = pivot + unroll * (corner - pivot);
    }
    glm::vec2 min(corners[0]);
    glm::vec2 max(corners[0]);
    for (const glm::vec3& corner : corners) {
        min = glm::min(min, glm::vec2(corner));
        max = glm::max(max, glm::vec2(corner));
    }
    return Engine::Rect::FromMinMax(min, max);
}

bool UITrackedPointInteractable::DoRectTransformsOverlap(const Engine::RectTransform& uiRect,
                                                         const TrackedPointMarker& marker, float margin) {
    const Engine::RectTransform* markerRect = marker.RectTrans();
    if (!markerRect) return false;
    const Engine::Rect element = WorldRectWithoutRoll(uiRect);
    // Min and max over all corners, so a mirrored marker (negative x scale) is the same box.
    const Engine::Rect point = markerRect->WorldRect();
    const glm::vec2 elementMin = element.Min() - glm::vec2(margin);
    const glm::vec2 elementMax = element.Max() + glm::vec2(margin);
    return elementMax.x >= point.Min().x && elementMax.y >= point.Min().y && point.Max().x >= elementMin.x &&
           point.Max().y >= elementMin.y;
}

namespace {

struct CanvasMetrics {
    float scale = 1;
    float pixelsPerUnit = 1;
};

// One walk up to the root canvas and one look at its scaler.
CanvasMetrics MetricsOf(const Engine::Node& node) {
    const Engine::Canvas* canvas = Engine::Canvas::RootCanvasOf(node);
    // No canvas means no scaling, and the screen height alone sets the unit: 1155 pixels high
    // gives 10 pixels per unit.
    if (!canvas) return {1.0f, static_cast<float>(Engine::Screen::Height()) / PlayCanvasUnitsPerReferenceHeight};
    const glm::vec2 screen(static_cast<float>(Engine::Screen::Width()), static_cast<float>(Engine::Screen::Height()));
    const auto* scaler = canvas->GetNode().GetComponent<Engine::CanvasScaler>();
    const bool scaled = scaler && scaler->Enabled();
    const float scale = scaled ? scaler->ScaleFactorFor(screen) : 1.0f;
    // Without a reference resolution the height is the screen's divided by the scale, so the scale
    // cancels out in the result. With one, a reference height of 1155 at scale 2 gives 20 pixels
    // per unit.
    const float referenceHeight = scaled && scaler->uiScaleMode == Engine::ScaleMode::ScaleWithScreenSize
                                      ? scaler->referenceResolution.y
                                      : screen.y / scale;
    return {scale, scale * referenceHeight / PlayCanvasUnitsPerReferenceHeight};
}

}  // namespace

float UITrackedPointInteractable::CanvasScale(const Engine::Node& node) { return MetricsOf(node).scale; }

float UITrackedPointInteractable::PixelsPerPlayCanvasUnit(const Engine::Node& node) { return MetricsOf(node).pixelsPerUnit; }

// ---- UITrackedPointInteractable ----

Engine::RectTransform* UITrackedPointInteractable::CollisionRect() const {
    if (Engine::RectTransform* overridden = overrideCollisionRectTransform.Get()) return overridden;
    // The element's own rectangle is looked up once, and finding none is remembered too. The
    // override is read on each call, so it can be set or changed at any time.
    if (!ownRectLooked) {
        ownRect = GetNode().GetComponent<Engine::RectTransform>();
        ownRectLooked = true;
    }
    return ownRect.Get();
}

const UITrackedPointInteractable::Geometry& UITrackedPointInteractable::GeometryNow() const {
    const std::uint64_t frame = FrameNow();
    // Reuse needs a matching non-zero frame number; writing 0 to geometry.frame is therefore how
    // other methods force a fresh calculation.
    if (geometry.frame == frame && frame != 0) return geometry;
    geometry.frame = frame;
    const Engine::RectTransform* rect = CollisionRect();
    // When there is no rectangle the other fields keep old values, so callers must test valid
    // before reading them.
    geometry.valid = rect != nullptr;
    if (rect) {
        geometry.rect = WorldRectWithoutRoll(*rect);
        const CanvasMetrics metrics = MetricsOf(rect->GetNode());
        geometry.pixelsPerUnit = metrics.pixelsPerUnit;
        geometry.canvasScale = metrics.scale;
    }
    return geometry;
}

bool UITrackedPointInteractable::IsColliding(const TrackedPointMarker& marker) const {
    return Contains(collidingPoints, marker);
}

bool UITrackedPointInteractable::IsIgnoring(const TrackedPointMarker& marker) const {
    return Contains(ignoredPoints, marker);
}

void UITrackedPointInteractable::CheckForCollisions(TrackedPointMarker& marker) {
    const Engine::RectTransform* markerRect = marker.RectTrans();
    // Stamped before any handler runs and before the early return. An element enabled by this very
    // check then records the same number, and a marker without a rectangle still counts as having
    // checked.
    marker.lastCheckSerial = ++checkSerial;
    marker.lastCheckFrame = FrameNow();
    if (!markerRect) return;
    const Engine::Live<TrackedPointMarker> self(marker);
    WalkScope scope;
    WalkBuffers& buffers = *scope.buffers;

    const Engine::Rect markerBox = markerRect->WorldRect();
    buffers.moves.assign(registeredBaseMoves.begin(), registeredBaseMoves.end());
    for (const auto& move : buffers.moves) {
        // A handler of the previous entry may have destroyed the marker; the reference must not be
        // used after that.
        if (!self) return;
        if (UITrackedPointInteractable* target = move.Get(); target && target->registered)
            target->CheckForCollision(marker, markerBox, CollisionMode::Distance);
    }

    const glm::vec2 markerCentre = markerBox.Center();
    std::uint32_t order = 0;
    // Going over the live registry is possible here because measuring raises no events; the
    // handlers run in the later loop over the snapshot.
    for (UITrackedPointInteractable* other : registeredOthersInteractables) {
        // An element without a rectangle sorts last but stays in the list, so it can still let go
        // of the marker.
        float distance = std::numeric_limits<float>::infinity();
        if (const Geometry& place = other->GeometryNow(); place.valid) {
            distance = glm::length(place.rect.Center() - markerCentre);
            // Keeps a marker between two neighbours from flipping back and forth. With a margin of
            // 8 at scale 2, a touched element 100 pixels away counts as 84 and stays ahead of one
            // at 90.
            if (other->stayMargin > 0 && other->IsColliding(marker)) distance -= other->stayMargin * place.canvasScale;
        }
        buffers.others.push_back(SortEntry{distance, order++, Engine::Live<UITrackedPointInteractable>(other)});
    }
    // std::stable_sort allocates; the registration order as a tie-break gives the same order.
    std::sort(buffers.others.begin(), buffers.others.end(), [](const SortEntry& left, const SortEntry& right) {
        return left.distance != right.distance ? left.distance < right.distance : left.order < right.order;
    });

    bool found = false;
    for (const SortEntry& entry : buffers.others) {
        if (!self) return;
        UITrackedPointInteractable* target = entry.target.Get();
        if (!target || !target->registered) continue;
        // The choice falls on the first element that accepts the marker, before the overlap is
        // known. If the marker misses that one, farther elements are not tried and only let go.
        if (!found && target->IsValidPoint(marker)) {
            found = true;
            target->CheckForCollision(marker, markerBox, CollisionMode::Overlap);
        } else {
            target->ClearCollisions(marker);
        }
    }
}

bool UITrackedPointInteractable::Touching(TrackedPointMarker& marker, const Engine::Rect& markerRect,
                                          CollisionMode mode) const {
    const Geometry& place = GeometryNow();
    if (!place.valid) return false;
    // Pixels are converted to play-canvas units first: at 10 pixels per unit the default distance
    // of 9 reaches 90 pixels. The stay margin plays no part in this mode.
    if (mode == CollisionMode::Distance)
        return glm::length(place.rect.Center() - markerRect.Center()) / place.pixelsPerUnit <= ValidPointDistance();
    // Only a marker already touching gets the larger box, so entering needs a real overlap while
    // leaving needs a clear gap: a margin of 8 at scale 2 adds 16 pixels on each side.
    const float margin = stayMargin > 0 && IsColliding(marker) ? stayMargin * place.canvasScale : 0.0f;
    const glm::vec2 elementMin = place.rect.Min() - glm::vec2(margin);
    const glm::vec2 elementMax = place.rect.Max() + glm::vec2(margin);
    return elementMax.x >= markerRect.Min().x && elementMax.y >= markerRect.Min().y && markerRect.Max().x >= elementMin.x &&
           markerRect.Max().y >= elementMin.y;
}

void UITrackedPointInteractable::CheckForCollision(TrackedPointMarker& marker, CollisionMode mode) {
    const Engine::RectTransform* markerRect = marker.RectTrans();
    if (!markerRect) return;
    geometry.frame = 0;  // asked from outside the walk: work the place out afresh
    CheckForCollision(marker, markerRect->WorldRect(), mode);
}

void UITrackedPointInteractable::CheckForCollision(TrackedPointMarker& marker, const Engine::Rect& markerRect,
                                                   CollisionMode mode) {
    // Both states are read before any list changes or handler runs; together they select enter,
    // stay, exit or nothing.
    const bool touching = Touching(marker, markerRect, mode);
    const bool colliding = IsColliding(marker);
    if (!touching) {
        if (colliding) ClearCollisions(marker);
        else Remove(ignoredPoints, marker);
        return;
    }
    if (!colliding) {
        // Listed before the handlers run, so a nested check or a ClearCollisions from a handler
        // already sees the marker as touching.
        collidingPoints.emplace_back(marker);
        if (enabledThisFrame && ignoreInitiallyCollidingPoints) {
            // The marker is now in both lists: it counts as colliding but gets neither enter nor
            // stay. It has to leave, which removes it from both, before a later touch can enter.
            ignoredPoints.emplace_back(marker);
            return;
        }
        OnPointEnter(marker);
        marker.OnBeginInteracting(*this);
        return;
    }
    if (!IsIgnoring(marker)) OnPointStay(marker);
}

void UITrackedPointInteractable::ClearCollisions(TrackedPointMarker& marker) {
    // An ignored marker was never entered, so it gets no exit either.
    const bool wasIgnored = Remove(ignoredPoints, marker);
    // The marker is off both lists before the handlers are called, so a nested call finds nothing
    // to remove and no second exit is raised.
    if (!Remove(collidingPoints, marker) || wasIgnored) return;
    OnPointExit(marker);
    marker.OnEndInteracting(*this);
}

void UITrackedPointInteractable::ReleaseLostMarkers() {
    bool lost = false;
    // Walked by index because entries are erased on the way and ClearCollisions runs handlers.
    // Starting over after a release still ends, since the released marker has left the list.
    for (std::size_t index = 0; index < collidingPoints.size();) {
        TrackedPointMarker* marker = collidingPoints[index].Get();
        if (!marker) {
            collidingPoints.erase(collidingPoints.begin() + static_cast<std::ptrdiff_t>(index));
            lost = true;
            continue;
        }
        // A marker hidden only briefly keeps its touch, so a short tracking gap does not break a
        // hold.
        if (!marker->IsActiveAndEnabled() && marker->HiddenSeconds() > HiddenMarkerReleaseSeconds) {
            ClearCollisions(*marker);
            index = 0;  // handlers may have changed the list
            continue;
        }
        ++index;
    }
    std::erase_if(ignoredPoints, [](const auto& point) { return !point; });
    // Raised once, after both lists are cleaned, however many markers were destroyed. Markers
    // released for being hidden went through the normal exit instead.
    if (lost) OnPointLost();
}

void UITrackedPointInteractable::Register() {
    // OnEnable and OnStart both come here; the flag keeps the element from being listed twice.
    if (registered) return;
    (IsGameplayMove() ? registeredBaseMoves : registeredOthersInteractables).push_back(this);
    registered = true;
}

void UITrackedPointInteractable::Deregister() {
    if (!registered) return;
    // IsGameplayMove must answer the same here as it did in Register, or the pointer stays behind
    // in the other registry.
    std::erase(IsGameplayMove() ? registeredBaseMoves : registeredOthersInteractables, this);
    // Cleared before the markers are told, so a walk in progress skips this element from now on.
    registered = false;
    // A copy: the markers' handlers may touch this element's lists.
    const std::vector<Engine::Live<TrackedPointMarker>> touching = collidingPoints;
    for (const auto& marker : touching)
        if (marker && !IsIgnoring(*marker)) marker->OnEndInteracting(*this);
}

void UITrackedPointInteractable::OnStart() { Register(); }

void UITrackedPointInteractable::OnEnable() {
    // The cached rectangle may date from before the element was hidden or moved.
    geometry.frame = 0;
    Register();
    enabledThisFrame = true;
    // Records the latest check so far; only checks with a higher number count as made after the
    // enable.
    enableSerial = checkSerial;
}

void UITrackedPointInteractable::OnLateUpdate() {
    ReleaseLostMarkers();
    if (!enabledThisFrame) return;
    // Cleared once every shown marker that is still checking has checked after the enable.
    const std::uint64_t frame = FrameNow();
    for (const TrackedPointMarker* marker : TrackedPointMarker::Instances()) {
        if (!marker->IsActiveAndEnabled() || marker->lastCheckSerial == 0) continue;
        // A marker that has stopped checking is passed over, otherwise it would keep the element
        // "just enabled" for good.
        if (frame - marker->lastCheckFrame > 1) continue;
        // For an enable during check 7, enableSerial is 7: a marker whose latest check is 7 keeps
        // the flag set, and its next check, numbered 8 or more, no longer does.
        if (marker->lastCheckSerial <= enableSerial) return;
    }
    enabledThisFrame = false;
}

void UITrackedPointInteractable::OnDisable() { Deregister(); }

// The registries hold raw pointers, so the element must be out of them before it is destroyed.
// After an OnDisable this does nothing.
void UITrackedPointInteractable::OnTeardown() { Deregister(); }

}  // namespace Kinetra::UI::PointTracking
