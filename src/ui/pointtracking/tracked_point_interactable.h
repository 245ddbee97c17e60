// On-screen elements that the players' limb markers touch: the interactable contract, the base
// component that raises scene-bound events for valid points, and the per-frame hit test.
//
// Every frame each marker calls CheckForCollisions once, after it has moved:
//   1. every registered gameplay move, in registration order, gets the distance test (centres at most
//      ValidPointDistance() play-canvas units apart);
//   2. every other registered element is sorted by centre distance (nearest first, ties in registration
//      order); the first one that accepts the marker gets the overlap test, every other one lets go of it.
// So a marker touches at most one element that is not a move.
//
// UI world space is screen pixels, so the overlap test compares world rectangles directly; an element's
// in-plane roll is left out of its corners (the test treats a rotated button as unrotated).
//
// Re-entrancy: handlers run inside the walk and may enable, disable or destroy elements (a completed
// hold hides its panel and shows the next). The walk goes over a snapshot, skips entries that left the
// registries meanwhile, and holds markers by Live handles.
//
// Scene fields: "overrideCollisionRectTransform" (a rectangle to test instead of the element's own),
// "ignoreInitiallyCollidingPoints", "stayMargin" (reference pixels; a marker already touching the
// element keeps it while it overlaps the element grown by this much, and the nearest-first sort counts
// that element this much nearer; 0 is the exact test), the events "onValidPointEnter",
// "onValidPointStay", "onValidPointExit" (wired calls get no argument). Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/object.h"
#include "engine/render/rect_transform.h"
#include "engine/render/screen.h"
#include "engine/wired_event.h"
#include "ui/pointtracking/tracked_point_marker.h"

namespace Kinetra::UI::PointTracking {

// World units of the play canvas per reference height of the canvas (after its scale factor): judging
// distances are given in these, so they keep their proportion to the grid whatever the window size.
inline constexpr float PlayCanvasUnitsPerReferenceHeight = 115.5f;

class ITrackedPointInteractable {
public:
    virtual ~ITrackedPointInteractable() = default;
    virtual bool IsValidPoint(TrackedPointMarker& point) = 0;
    virtual void OnPointEnter(TrackedPointMarker& point) = 0;
    virtual void OnPointStay(TrackedPointMarker& point) = 0;
    virtual void OnPointExit(TrackedPointMarker& point) = 0;
    virtual void OnValidPointEnter(TrackedPointMarker& point) = 0;
    virtual void OnValidPointStay(TrackedPointMarker& point) = 0;
    virtual void OnValidPointExit(TrackedPointMarker& point) = 0;
};

class BaseMonoTrackedPointInteractable : public Engine::Component, public ITrackedPointInteractable {
public:
    Engine::WiredEvent<TrackedPointMarker&> onValidPointEnter;
    Engine::WiredEvent<TrackedPointMarker&> onValidPointStay;
    Engine::WiredEvent<TrackedPointMarker&> onValidPointExit;

    // Forward to the matching OnValidPoint... when IsValidPoint.
    void OnPointEnter(TrackedPointMarker& point) final;
    void OnPointStay(TrackedPointMarker& point) final;
    void OnPointExit(TrackedPointMarker& point) final;

    bool IsValidPoint(TrackedPointMarker& point) override;
    // Raise the matching event.
    void OnValidPointEnter(TrackedPointMarker& point) override;
    void OnValidPointStay(TrackedPointMarker& point) override;
    void OnValidPointExit(TrackedPointMarker& point) override;

    template <typename Builder> static void Reflect(Builder& type) {
        type.Field("onValidPointEnter", &BaseMonoTrackedPointInteractable::onValidPointEnter)
            .Field("onValidPointStay", &BaseMonoTrackedPointInteractable::onValidPointStay)
            .Field("onValidPointExit", &BaseMonoTrackedPointInteractable::onValidPointExit);
    }
};

class UITrackedPointInteractable : public BaseMonoTrackedPointInteractable {
public:
    enum class CollisionMode { Distance, Overlap };

    // The distance test of moves, in play-canvas units (see PlayCanvasUnitsPerReferenceHeight).
    static constexpr float DefaultValidPointDistance = 9.0f;
    // Markers hidden longer than this let go of what they touch.
    static constexpr double HiddenMarkerReleaseSeconds = 0.3;

    static inline std::vector<UITrackedPointInteractable*> registeredBaseMoves;
    static inline std::vector<UITrackedPointInteractable*> registeredOthersInteractables;

    Engine::Live<Engine::RectTransform> overrideCollisionRectTransform;
    bool ignoreInitiallyCollidingPoints = false;
    float stayMargin = 8.0f;

    std::vector<Engine::Live<TrackedPointMarker>> collidingPoints;
    std::vector<Engine::Live<TrackedPointMarker>> ignoredPoints;
    bool registered = false;
    // From enable until every shown marker has checked once since (so a marker whose check enabled the
    // element, or that checked earlier in that frame, still sees it as just enabled).
    bool enabledThisFrame = false;

    // The one entry into the hit test (see the file comment).
    static void CheckForCollisions(TrackedPointMarker& marker);
    // The screen-space overlap of an element's rectangle (roll left out, grown by `margin` pixels on
    // each side) and a marker's; touching edges count.
    static bool DoRectTransformsOverlap(const Engine::RectTransform& uiRect, const TrackedPointMarker& marker,
                                        float margin = 0.0f);
    // The world rectangle of `rect` as if its in-plane roll were zero (turned about its pivot).
    static Engine::Rect WorldRectWithoutRoll(const Engine::RectTransform& rect);
    // Screen pixels per play-canvas unit for an element on `node`'s canvas.
    static float PixelsPerPlayCanvasUnit(const Engine::Node& node);
    // Pixels per reference pixel of `node`'s canvas (its scale factor; 1 without a canvas).
    static float CanvasScale(const Engine::Node& node);

    virtual float ValidPointDistance() const { return DefaultValidPointDistance; }
    // Gameplay moves answer true; they go to the move registry.
    virtual bool IsGameplayMove() const { return false; }

    // The rectangle the hit test uses (the override if set); null without one.
    Engine::RectTransform* CollisionRect() const;
    bool IsColliding(const TrackedPointMarker& marker) const;
    bool IsIgnoring(const TrackedPointMarker& marker) const;
    // One check of one marker (step 3 of the hit test).
    void CheckForCollision(TrackedPointMarker& marker, CollisionMode mode);
    // Lets go of the marker: exit when it was touching, then forgets it.
    void ClearCollisions(TrackedPointMarker& marker);

    void OnStart() override;
    void OnLateUpdate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnTeardown() override;

    template <typename Builder> static void Reflect(Builder& type) {
        BaseMonoTrackedPointInteractable::Reflect(type);
        type.Field("overrideCollisionRectTransform", &UITrackedPointInteractable::overrideCollisionRectTransform)
            .Field("ignoreInitiallyCollidingPoints", &UITrackedPointInteractable::ignoreInitiallyCollidingPoints)
            .Field("stayMargin", &UITrackedPointInteractable::stayMargin);
    }

protected:
    void Register();
    void Deregister();
    // A point that touched or held this element is gone (destroyed, or hidden too long) and cannot be
    // named any more; the hold interactable ends its hold here.
    virtual void OnPointLost() {}

private:
    // What the hit test needs of the element's rectangle, worked out once per frame: markers check one
    // after another, and working it out is most of a check. (An element moved by a handler during the
    // markers' checks is seen at its new place from the next frame on.)
    struct Geometry {
        std::uint64_t frame = 0;
        bool valid = false;
        Engine::Rect rect;
        float pixelsPerUnit = 1;
        float canvasScale = 1;
    };
    const Geometry& GeometryNow() const;
    bool Touching(TrackedPointMarker& marker, const Engine::Rect& markerRect, CollisionMode mode) const;
    void CheckForCollision(TrackedPointMarker& marker, const Engine::Rect& markerRect, CollisionMode mode);
    // Drops entries whose marker was destroyed or stayed hidden too long.
    void ReleaseLostMarkers();

    mutable Geometry geometry;
    mutable Engine::Live<Engine::RectTransform> ownRect;
    mutable bool ownRectLooked = false;
    std::uint64_t enableSerial = 0;
};

}  // namespace Kinetra::UI::PointTracking
