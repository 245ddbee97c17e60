/*
 * Measures and places UI rectangles in two passes over a node tree. Fitters run from the leaves
 * up, because a parent's content size can depend on its children's sizes; groups then run from the
 * root down, because each divides a rectangle that its own parent may just have set. Size queries
 * recurse: PreferredSizeOf asks a node's group, and a row or column group that controls its
 * children asks each child the same question. Axis 0 is x and 1 is y throughout, and padding holds
 * left, right, top, bottom in x, y, z, w. The scratch vectors are refilled on each use and carry
 * nothing between calls.
 */
#include "engine/render/layout.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/errors.h"
#include "engine/node.h"
#include "engine/render/graphic.h"
#include "engine/render/rect_transform.h"

namespace Engine {
namespace {

// Only a child's own active flag is tested, not its ancestors'. A disabled LayoutElement cannot
// opt its node out, and nodes without a RectTransform are skipped, so the list may be shorter than
// the child count.
void CollectLaidOutChildren(const Node& parent, std::vector<RectTransform*>& children) {
    children.clear();
    for (std::size_t index = 0; index < parent.ChildCount(); ++index) {
        const Node& child = parent.Child(index);
        if (!child.ActiveSelf() || child.IsPendingDestroy()) continue;
        const LayoutElement* element = child.GetComponent<LayoutElement>();
        if (element && element->Enabled() && element->ignoreLayout) continue;
        if (auto* rect = child.GetComponent<RectTransform>()) children.push_back(rect);
    }
}

// Gives Measure a list of its own, since that method is const and cannot write the group's
// childScratch_.
std::vector<RectTransform*> LaidOutChildren(const Node& parent) {
    std::vector<RectTransform*> children;
    CollectLaidOutChildren(parent, children);
    return children;
}

float PaddingAlong(const glm::vec4& padding, int axis) { return axis == 0 ? padding.x + padding.y : padding.z + padding.w; }

const LayoutGroup* GroupOf(const Node& node) {
    const LayoutGroup* group = node.GetComponent<LayoutGroup>();
    return group && group->Enabled() ? group : nullptr;
}

// Places a child by its top-left inset within the parent.
void Place(RectTransform& child, float left, float top, float width, float height) {
    child.SetInsetAndSizeFromParentEdge(Edge::Left, left, width);
    child.SetInsetAndSizeFromParentEdge(Edge::Top, top, height);
}

}  // namespace

glm::vec2 AnchorFraction(TextAnchor anchor) {
    switch (anchor) {
    case TextAnchor::UpperLeft: return {0.0f, 1.0f};
    case TextAnchor::UpperCenter: return {0.5f, 1.0f};
    case TextAnchor::UpperRight: return {1.0f, 1.0f};
    case TextAnchor::MiddleLeft: return {0.0f, 0.5f};
    case TextAnchor::MiddleCenter: return {0.5f, 0.5f};
    case TextAnchor::MiddleRight: return {1.0f, 0.5f};
    case TextAnchor::LowerLeft: return {0.0f, 0.0f};
    case TextAnchor::LowerCenter: return {0.5f, 0.0f};
    case TextAnchor::LowerRight: return {1.0f, 0.0f};
    }
    throw NotImplementedError::For(anchor);
}

// The first source with an answer wins. A negative value in the layout element falls through to
// the next source, while an enabled group always ends the search, even if the node also has a
// Graphic.
float PreferredSizeOf(const Node& node, int axis) {
    if (const LayoutElement* element = node.GetComponent<LayoutElement>(); element && element->Enabled()) {
        const float preferred = axis == 0 ? element->preferredWidth : element->preferredHeight;
        if (preferred >= 0) return preferred;
    }
    if (const LayoutGroup* group = GroupOf(node)) return group->PreferredSize(axis);
    for (const Graphic* graphic : node.GetComponents<Graphic>()) {
        const glm::vec2 preferred = graphic->PreferredSize();
        if (preferred[axis] >= 0) return preferred[axis];
    }
    // Nothing to say: a driven child without content shrinks to nothing, as it asked for nothing.
    return 0.0f;
}

// Graphics are not asked here, so a node with only a text or image has a minimum of 0 unless a
// LayoutElement sets one.
float MinSizeOf(const Node& node, int axis) {
    if (const LayoutElement* element = node.GetComponent<LayoutElement>(); element && element->Enabled()) {
        const float minimum = axis == 0 ? element->minWidth : element->minHeight;
        if (minimum >= 0) return minimum;
    }
    if (const LayoutGroup* group = GroupOf(node)) return group->MinSize(axis);
    return 0.0f;
}

// Only a LayoutElement can make a node flexible; a nested group does not pass on the flexibility
// of its children.
float FlexibleSizeOf(const Node& node, int axis) {
    if (const LayoutElement* element = node.GetComponent<LayoutElement>(); element && element->Enabled()) {
        const float flexible = axis == 0 ? element->flexibleWidth : element->flexibleHeight;
        if (flexible >= 0) return flexible;
    }
    return 0.0f;
}

// Sums sizes along the main axis and takes the largest across it. A row with children 30 and 50
// wide, spacing 10 and padding 5 on both sides measures 10 + 80 + 10 = 100; if they are 20 and 40
// high, its height is 40 plus the vertical padding.
float HorizontalOrVerticalLayoutGroup::Measure(int axis, bool minimum) const {
    const auto children = LaidOutChildren(GetNode());
    const bool controlled = axis == 0 ? childControlWidth : childControlHeight;
    float total = 0;
    float largest = 0;
    for (const RectTransform* child : children) {
        const Node& node = child->GetNode();
        // An uncontrolled child counts with its current size, for the minimum as well, because
        // Arrange will leave that size as it is.
        const float size = controlled ? (minimum ? MinSizeOf(node, axis) : PreferredSizeOf(node, axis)) : child->Size()[axis];
        total += size;
        largest = std::max(largest, size);
    }
    if (axis == mainAxis_) {
        // The count is unsigned, so without the check an empty group would wrap to a huge number
        // of gaps.
        if (!children.empty()) total += spacing * static_cast<float>(children.size() - 1);
        return PaddingAlong(padding, axis) + total;
    }
    return PaddingAlong(padding, axis) + largest;
}

float HorizontalOrVerticalLayoutGroup::PreferredSize(int axis) const { return Measure(axis, false); }
float HorizontalOrVerticalLayoutGroup::MinSize(int axis) const { return Measure(axis, true); }

void HorizontalOrVerticalLayoutGroup::Arrange() {
    const RectTransform* self = GetNode().GetComponent<RectTransform>();
    if (!self) return;
    // Reused buffers: carousels arrange their rows every time an item wraps.
    std::vector<RectTransform*>& children = childScratch_;
    CollectLaidOutChildren(GetNode(), children);
    // Leaving here also keeps the unsigned gap count below from wrapping.
    if (children.empty()) return;
    if (reverseArrangement) std::reverse(children.begin(), children.end());
    const glm::vec2 size = self->Size();
    const int crossAxis = 1 - mainAxis_;
    const glm::vec2 inner(size.x - padding.x - padding.y, size.y - padding.z - padding.w);
    const bool controlMain = mainAxis_ == 0 ? childControlWidth : childControlHeight;
    const bool controlCross = crossAxis == 0 ? childControlWidth : childControlHeight;
    const bool expandMain = mainAxis_ == 0 ? childForceExpandWidth : childForceExpandHeight;
    const bool expandCross = crossAxis == 0 ? childForceExpandWidth : childForceExpandHeight;

    std::vector<float>& mainSizes = mainSizeScratch_;
    std::vector<float>& flexibles = flexibleScratch_;
    mainSizes.clear();
    flexibles.clear();
    float used = spacing * static_cast<float>(children.size() - 1);
    float flexibleTotal = 0;
    for (const RectTransform* child : children) {
        const Node& node = child->GetNode();
        mainSizes.push_back(controlMain ? PreferredSizeOf(node, mainAxis_) : child->Size()[mainAxis_]);
        // Force-expand gives every child a weight of at least 1; a child that asks for 3 keeps 3
        // and gets three times the share.
        const float flexible = std::max(FlexibleSizeOf(node, mainAxis_), expandMain ? 1.0f : 0.0f);
        flexibles.push_back(flexible);
        flexibleTotal += flexible;
        used += mainSizes.back();
    }
    const float spare = inner[mainAxis_] - used;
    // Without control of the size, expanding spreads the children over equal slots instead.
    float slotExtra = 0;
    // Say the inner width is 200, the sizes are 40 and 50 and the spacing is 10, so 100 is spare.
    // With control and weights 1 and 3 the children grow by 25 and 75, to 65 and 125. Without
    // control but with force-expand, each slot gains 50 and the children keep their sizes. With no
    // spare room the sizes stay as measured and may run past the inner rectangle.
    if (spare > 0 && flexibleTotal > 0) {
        if (controlMain)
            for (std::size_t index = 0; index < children.size(); ++index) mainSizes[index] += spare * flexibles[index] / flexibleTotal;
        else if (expandMain)
            slotExtra = spare / static_cast<float>(children.size());
    }
    float content = spacing * static_cast<float>(children.size() - 1);
    // Slot extras count as content, so spread children fill the inner length and the start offset
    // below becomes 0; alignment then acts inside each slot.
    for (std::size_t index = 0; index < children.size(); ++index) content += mainSizes[index] + slotExtra;
    const glm::vec2 alignment = AnchorFraction(childAlignment);
    // Along x the alignment fraction counts from the left; along y from the top.
    const float mainAlignment = mainAxis_ == 0 ? alignment.x : 1.0f - alignment.y;
    const float crossAlignment = crossAxis == 0 ? alignment.x : 1.0f - alignment.y;
    // Content longer than the inner length starts at the padding edge whatever the alignment, as
    // the clamp leaves nothing to shift by.
    float cursor = (mainAxis_ == 0 ? padding.x : padding.z) + std::max(0.0f, inner[mainAxis_] - content) * mainAlignment;
    const float crossStart = crossAxis == 0 ? padding.x : padding.z;
    for (std::size_t index = 0; index < children.size(); ++index) {
        RectTransform& child = *children[index];
        const Node& node = child.GetNode();
        float cross = child.Size()[crossAxis];
        // A controlled child fills the cross axis when expanding; otherwise it gets its preferred
        // size, cut to the inner size.
        if (controlCross) cross = expandCross ? inner[crossAxis] : std::min(inner[crossAxis], PreferredSizeOf(node, crossAxis));
        // Not clamped, unlike the main axis: an uncontrolled child 120 high in an inner height of
        // 100 gets an offset of -10 when centred and sticks out equally on both sides.
        const float crossOffset = crossStart + (inner[crossAxis] - cross) * crossAlignment;
        // Moves the child within its own slot: with an extra of 50 and centre alignment it sits 25
        // in.
        const float mainOffset = cursor + slotExtra * mainAlignment;
        if (mainAxis_ == 0) Place(child, mainOffset, crossOffset, mainSizes[index], cross);
        else Place(child, crossOffset, mainOffset, cross, mainSizes[index]);
        cursor += mainSizes[index] + slotExtra + spacing;
    }
}

int GridLayoutGroup::ColumnCount(int childCount) const {
    switch (constraint) {
    case GridConstraint::FixedColumnCount: return std::max(1, constraintCount);
    case GridConstraint::FixedRowCount: {
        const int rows = std::max(1, constraintCount);
        // Rounds up so that the children fit in the given rows: 7 children in 3 rows need (7 + 2)
        // / 3 = 3 columns.
        return std::max(1, (childCount + rows - 1) / rows);
    }
    case GridConstraint::Flexible: {
        const RectTransform* self = GetNode().GetComponent<RectTransform>();
        const float width = self ? self->Size().x - padding.x - padding.y : 0.0f;
        // N cells have only N - 1 gaps, so one gap is added to the width before dividing: 320 wide
        // with cells of 100 and gaps of 10 gives 330 / 110 = 3. The small addend keeps float
        // rounding from losing a column that just fits.
        const int fit = static_cast<int>(std::floor((width + spacing.x + 0.001f) / (cellSize.x + spacing.x)));
        return std::max(1, fit);
    }
    }
    throw NotImplementedError::For(constraint);
}

float GridLayoutGroup::PreferredSize(int axis) const {
    CollectLaidOutChildren(GetNode(), childScratch_);
    const int count = static_cast<int>(childScratch_.size());
    // A flexible grid cannot use its current width here, as the answer may be used to set that
    // width. It asks for a near-square instead: 7 children give 3 columns and 3 rows.
    const int columns = constraint == GridConstraint::Flexible ? std::max(1, static_cast<int>(std::ceil(std::sqrt(count))))
                                                               : ColumnCount(count);
    const int rows = count == 0 ? 0 : (count + columns - 1) / columns;
    // Columns that would stay empty are not asked for: 2 children in a grid fixed at 5 columns ask
    // for 2 cells of width.
    const int cells = axis == 0 ? std::min(columns, std::max(count, 1)) : rows;
    if (cells == 0) return PaddingAlong(padding, axis);
    return PaddingAlong(padding, axis) + cells * cellSize[axis] + (cells - 1) * spacing[axis];
}

void GridLayoutGroup::Arrange() {
    const RectTransform* self = GetNode().GetComponent<RectTransform>();
    if (!self) return;
    std::vector<RectTransform*>& children = childScratch_;
    CollectLaidOutChildren(GetNode(), children);
    if (children.empty()) return;
    const int count = static_cast<int>(children.size());
    const int columns = ColumnCount(count);
    const int rows = (count + columns - 1) / columns;
    const glm::vec2 size = self->Size();
    const glm::vec2 inner(size.x - padding.x - padding.y, size.y - padding.z - padding.w);
    // Alignment moves the block of occupied columns, not the full column count. A partly filled
    // last row still starts at the block's left edge.
    const int usedColumns = std::min(columns, count);
    const glm::vec2 content(usedColumns * cellSize.x + (usedColumns - 1) * spacing.x, rows * cellSize.y + (rows - 1) * spacing.y);
    const glm::vec2 alignment = AnchorFraction(childAlignment);
    const float left = padding.x + std::max(0.0f, inner.x - content.x) * alignment.x;
    const float top = padding.z + std::max(0.0f, inner.y - content.y) * (1.0f - alignment.y);
    for (int index = 0; index < count; ++index) {
        const int column = index % columns;
        const int row = index / columns;
        Place(*children[static_cast<std::size_t>(index)], left + column * (cellSize.x + spacing.x),
              top + row * (cellSize.y + spacing.y), cellSize.x, cellSize.y);
    }
}

void ContentSizeFitter::Fit() {
    RectTransform* rect = GetNode().GetComponent<RectTransform>();
    if (!rect) return;
    const FitMode modes[2] = {horizontalFit, verticalFit};
    for (int axis = 0; axis < 2; ++axis) {
        float size = 0;
        switch (modes[axis]) {
        // Continues the axis loop rather than leaving the switch, so the resize below is skipped
        // and this axis keeps its size.
        case FitMode::Unconstrained: continue;
        case FitMode::MinSize: size = MinSizeOf(GetNode(), axis); break;
        case FitMode::PreferredSize: size = PreferredSizeOf(GetNode(), axis); break;
        }
        rect->SetSizeWithCurrentAnchors(axis == 0 ? Axis::Horizontal : Axis::Vertical, size);
    }
}

namespace {
// An inactive node ends the walk for its whole subtree. Children come first because measuring this
// node may read the sizes their fitters set.
void FitBottomUp(Node& node) {
    if (!node.ActiveSelf()) return;
    for (std::size_t index = 0; index < node.ChildCount(); ++index) FitBottomUp(node.Child(index));
    // Visited in place: this runs every frame over every node, and a list per node would allocate.
    node.ForEachComponent([](Component& component) {
        if (auto* fitter = dynamic_cast<ContentSizeFitter*>(&component); fitter && fitter->Enabled()) fitter->Fit();
    });
}

// The node's own groups run before the descent, since Arrange sets the child rectangles that
// nested groups then read as their own size.
void ArrangeTopDown(Node& node) {
    if (!node.ActiveSelf()) return;
    node.ForEachComponent([](Component& component) {
        if (auto* group = dynamic_cast<LayoutGroup*>(&component); group && group->Enabled()) group->Arrange();
    });
    for (std::size_t index = 0; index < node.ChildCount(); ++index) ArrangeTopDown(node.Child(index));
}
}  // namespace

// A fitted size is not final: a parent group that sets its children's sizes overwrites it in the
// second pass.
void ApplyLayoutGroups(Node& root) {
    FitBottomUp(root);
    ArrangeTopDown(root);
}

}  // namespace Engine
