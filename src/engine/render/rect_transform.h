// UI rectangles. A RectTransform places its node inside the parent's rectangle:
//   anchorMin/anchorMax  where the rectangle's corners hang in the parent (0..1 of the parent's size)
//   pivot                the point of the rectangle (0..1 of its size) that the position refers to
//   anchoredPosition     the pivot's offset from the anchor reference point
//   sizeDelta            the size beyond the anchors' span (the full size when both anchors meet)
// The node's local position (x, y) follows from these and the parent's rectangle; it is written
// whenever the layout is applied. A move of the node itself (SetPosition, reparenting) is taken
// over into anchoredPosition at the next application, so either way of moving a UI node works.
// (A "position" given to a UI node in a scene file is therefore ignored: use anchoredPosition.)
// Coordinates are UI world space: pixels, y up, as Screen describes. Main thread only.
#pragma once

#include <array>

#include <glm/glm.hpp>

#include "engine/component.h"
#include "engine/render/json_types.h"
#include "engine/render/screen.h"

namespace Engine {

enum class Axis { Horizontal, Vertical };
enum class Edge { Left, Right, Top, Bottom };

class RectTransform : public Component {
public:
    glm::vec2 anchorMin{0.5f, 0.5f};
    glm::vec2 anchorMax{0.5f, 0.5f};
    glm::vec2 pivot{0.5f, 0.5f};
    glm::vec2 anchoredPosition{0.0f, 0.0f};
    glm::vec2 sizeDelta{100.0f, 100.0f};

    // The RectTransform of the parent node, if it has one.
    RectTransform* ParentRect() const;
    // The rectangle in the node's own space: x, y = -pivot * size.
    Rect GetRect() const;
    glm::vec2 Size() const;
    // Lower-left and upper-right corners relative to the anchors.
    glm::vec2 OffsetMin() const { return anchoredPosition - sizeDelta * pivot; }
    glm::vec2 OffsetMax() const { return anchoredPosition + sizeDelta * (glm::vec2(1.0f) - pivot); }
    void SetOffsetMin(glm::vec2 offset);
    void SetOffsetMax(glm::vec2 offset);
    // Sets the size along one axis, keeping the anchors and the pivot's place.
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // Hangs the rectangle at one edge of the parent with an inset, keeping the pivot's meaning.
    void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);
    // Keeps the world position of the rectangle while changing the pivot.
    void SetPivotKeepingPosition(glm::vec2 newPivot);

    // Corners in world space: bottom-left, top-left, top-right, bottom-right.
    std::array<glm::vec3, 4> GetWorldCorners() const;
    std::array<glm::vec3, 4> GetLocalCorners() const;
    // The axis-aligned bounds of the world corners.
    Rect WorldRect() const;
    // The pivot's world position.
    glm::vec3 WorldPivot() const;
    // Moves the pivot to a world position (through anchoredPosition).
    void SetWorldPosition(glm::vec3 position);

    // Screen point (pixels, y up) to the rectangle's own space; false when the rectangle's plane is
    // degenerate (zero scale).
    bool ScreenPointToLocalPoint(glm::vec2 screenPoint, glm::vec2& localPoint) const;
    bool ContainsScreenPoint(glm::vec2 screenPoint) const;

    // Writes the node's local position from the fields (taking over outside moves first).
    void ApplyLayout() const;
    // Applies the layout of every ancestor from the top, then this one: the world values are then current.
    void ApplyLayoutUpwards() const;

    template <typename Builder>
    static void Reflect(Builder& type) {
        type.Field("anchorMin", &RectTransform::anchorMin)
            .Field("anchorMax", &RectTransform::anchorMax)
            .Field("pivot", &RectTransform::pivot)
            .Field("anchoredPosition", &RectTransform::anchoredPosition)
            .Field("sizeDelta", &RectTransform::sizeDelta);
    }

private:
    glm::vec2 ParentSize() const;
    // The pivot's position in the parent's space when anchoredPosition is zero.
    glm::vec2 AnchorReference() const;

    mutable glm::vec2 appliedLocal_{0.0f};
    mutable bool applied_ = false;
};

}  // namespace Engine
