/*
 * Computes UI rectangles from anchors, pivot, offset and size, and keeps the node's local position
 * in step with them. Sizes are worked out afresh on each call, going up through the parents, while
 * positions reach the node only through ApplyLayout. The world-space queries therefore run
 * ApplyLayoutUpwards before they read the node's matrix or position. The last position written is
 * remembered, so that a move made directly on the node can be told from a layout change.
 */
#include "engine/render/rect_transform.h"

#include <algorithm>

#include "engine/node.h"

namespace Engine {

// Looks at the direct parent only: a node without a RectTransform in between ends the chain, and
// the rectangle below it is laid out as a root.
RectTransform* RectTransform::ParentRect() const {
    Node* parent = GetNode().Parent();
    return parent ? parent->GetComponent<RectTransform>() : nullptr;
}

glm::vec2 RectTransform::ParentSize() const {
    const RectTransform* parent = ParentRect();
    return parent ? parent->Size() : glm::vec2(0.0f);
}

// With a parent 800 wide, anchors 0.25 to 0.75 and sizeDelta -20, the width is 400 - 20 = 380.
// Without a parent rectangle the size is sizeDelta alone.
glm::vec2 RectTransform::Size() const { return (anchorMax - anchorMin) * ParentSize() + sizeDelta; }

Rect RectTransform::GetRect() const {
    const glm::vec2 size = Size();
    return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

glm::vec2 RectTransform::AnchorReference() const {
    const RectTransform* parent = ParentRect();
    if (!parent) return glm::vec2(0.0f);
    const Rect parentRect = parent->GetRect();
    // The pivot picks a point within the anchors' span. For a centred parent 800 wide, anchors 0
    // to 0.5 and pivot 0.5 give 0.25, so the reference is -400 + 200 = -200.
    const glm::vec2 anchorAtPivot = anchorMin + (anchorMax - anchorMin) * pivot;
    return parentRect.Min() + anchorAtPivot * parentRect.Size();
}

void RectTransform::SetOffsetMin(glm::vec2 offset) {
    const glm::vec2 change = offset - OffsetMin();
    sizeDelta -= change;
    anchoredPosition += change * (glm::vec2(1.0f) - pivot);
}

void RectTransform::SetOffsetMax(glm::vec2 offset) {
    const glm::vec2 change = offset - OffsetMax();
    sizeDelta += change;
    anchoredPosition += change * pivot;
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    const int index = axis == Axis::Horizontal ? 0 : 1;
    const float parentSize = ParentSize()[index];
    // Takes off the part the anchors already span: size 600 in a parent of 800 with anchors 0 and
    // 1 needs a sizeDelta of -200.
    sizeDelta[index] = size - parentSize * (anchorMax[index] - anchorMin[index]);
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
    const int index = (edge == Edge::Left || edge == Edge::Right) ? 0 : 1;
    const bool fromEnd = edge == Edge::Right || edge == Edge::Top;
    const float anchor = fromEnd ? 1.0f : 0.0f;
    anchorMin[index] = anchor;
    anchorMax[index] = anchor;
    sizeDelta[index] = size;
    const float sign = fromEnd ? -1.0f : 1.0f;
    // Measured from the edge to the pivot. For the right edge, inset 10, size 100 and pivot 0.25
    // give -(10 + 75) = -85, which puts the right side at -10. The other axis is untouched.
    anchoredPosition[index] = sign * (inset + size * (fromEnd ? 1.0f - pivot[index] : pivot[index]));
}

void RectTransform::SetPivotKeepingPosition(glm::vec2 newPivot) {
    anchoredPosition += (newPivot - pivot) * Size();
    pivot = newPivot;
}

void RectTransform::ApplyLayout() const {
    Node& node = GetNode();
    glm::vec3 local = node.LocalPosition();
    // Compared with the last value written, not with the new layout, so a resized parent does not
    // count as a move. On the first call nothing has been written yet and the node's own x and y
    // are overwritten. The z coordinate is kept throughout.
    if (applied_ && (local.x != appliedLocal_.x || local.y != appliedLocal_.y)) {
        auto& self = const_cast<RectTransform&>(*this);
        self.anchoredPosition += glm::vec2(local.x, local.y) - appliedLocal_;
    }
    const glm::vec2 position = AnchorReference() + anchoredPosition;
    local.x = position.x;
    local.y = position.y;
    node.SetLocalPosition(local);
    appliedLocal_ = position;
    applied_ = true;
}

// Recursive rather than through a list: the hit test of the hands-free markers asks for corners
// many times a frame and must not allocate.
void RectTransform::ApplyLayoutUpwards() const {
    if (const RectTransform* parent = ParentRect()) parent->ApplyLayoutUpwards();
    ApplyLayout();
}

std::array<glm::vec3, 4> RectTransform::GetLocalCorners() const {
    const Rect rect = GetRect();
    return {glm::vec3(rect.x, rect.y, 0), glm::vec3(rect.x, rect.y + rect.height, 0),
            glm::vec3(rect.x + rect.width, rect.y + rect.height, 0), glm::vec3(rect.x + rect.width, rect.y, 0)};
}

std::array<glm::vec3, 4> RectTransform::GetWorldCorners() const {
    ApplyLayoutUpwards();
    std::array<glm::vec3, 4> corners = GetLocalCorners();
    const glm::mat4 toWorld = GetNode().LocalToWorld();
    for (glm::vec3& corner : corners) corner = glm::vec3(toWorld * glm::vec4(corner, 1.0f));
    return corners;
}

// For a rotated rectangle the bounds exceed its size: a square of side 100 turned by 45 degrees
// gives about 141.
Rect RectTransform::WorldRect() const {
    const auto corners = GetWorldCorners();
    glm::vec2 min(corners[0]);
    glm::vec2 max(corners[0]);
    for (const glm::vec3& corner : corners) {
        min = glm::min(min, glm::vec2(corner));
        max = glm::max(max, glm::vec2(corner));
    }
    return Rect::FromMinMax(min, max);
}

glm::vec3 RectTransform::WorldPivot() const {
    ApplyLayoutUpwards();
    return GetNode().Position();
}

void RectTransform::SetWorldPosition(glm::vec3 position) {
    // The first pass takes over any earlier move and brings the ancestors up to date; the pass
    // after SetPosition then turns the new move into anchoredPosition. Without that last pass the
    // field would stay outdated until the next layout.
    ApplyLayoutUpwards();
    Node& node = GetNode();
    node.SetPosition(position);
    ApplyLayout();
}

bool RectTransform::ScreenPointToLocalPoint(glm::vec2 screenPoint, glm::vec2& localPoint) const {
    ApplyLayoutUpwards();
    const glm::mat4 toWorld = GetNode().LocalToWorld();
    // A zero determinant means the x and y axes collapse on screen, so no single local point
    // matches. localPoint is then left unchanged.
    if (glm::determinant(glm::mat2(toWorld)) == 0.0f) return false;
    const glm::vec4 local = glm::inverse(toWorld) * glm::vec4(screenPoint, 0.0f, 1.0f);
    localPoint = glm::vec2(local);
    return true;
}

bool RectTransform::ContainsScreenPoint(glm::vec2 screenPoint) const {
    glm::vec2 local(0.0f);
    if (!ScreenPointToLocalPoint(screenPoint, local)) return false;
    const Rect rect = GetRect();
    // All four edges count as inside. A rectangle with a negative width or height contains no
    // point.
    return local.x >= rect.x && local.y >= rect.y && local.x <= rect.x + rect.width && local.y <= rect.y + rect.height;
}

}  // namespace Engine
