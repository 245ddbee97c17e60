/*
 * Measures, moves and recycles a row of laid-out children, keeping no state of its own beyond the
 * references it was given. Wrap ties the rest together: it asks Visible about both ends, reorders
 * one child, shifts the content by Pitch and lays out again.
 */
#include "ui/widgets/looping_row.h"

#include <cmath>

#include "engine/render/layout.h"
#include "toolkit/transformation/rect_transform_extensions.h"

namespace Kinetra::UI::Utilities {

void LoopingRow::Relayout() const {
    content_.ApplyLayoutUpwards();
    // The content comes first, then the group's arrangement, then each child's own rectangle.
    if (auto* group = content_.GetNode().GetComponent<Engine::HorizontalOrVerticalLayoutGroup>()) group->Arrange();
    Engine::Node& node = content_.GetNode();
    for (std::size_t index = 0; index < node.ChildCount(); ++index)
        if (auto* rect = node.Child(index).GetComponent<Engine::RectTransform>()) rect->ApplyLayout();
}

float LoopingRow::ItemSize() const {
    if (ItemCount() == 0) return 0;
    auto* rect = content_.GetNode().Child(0).GetComponent<Engine::RectTransform>();
    if (!rect) return 0;
    const glm::vec3 scale = content_.GetNode().LossyScale();
    return isHorizontal_ ? rect->Size().x * std::abs(scale.x) : rect->Size().y * std::abs(scale.y);
}

float LoopingRow::Pitch() const {
    float spacing = 0;
    if (auto* group = content_.GetNode().GetComponent<Engine::HorizontalOrVerticalLayoutGroup>()) spacing = group->spacing;
    const glm::vec3 scale = content_.GetNode().LossyScale();
    // Size and spacing are both scaled to world units: size 100, spacing 10 and scale 2 give 220.
    return ItemSize() + spacing * std::abs(isHorizontal_ ? scale.x : scale.y);
}

void LoopingRow::Move(float worldDelta) const {
    glm::vec3 pivot = content_.WorldPivot();
    (isHorizontal_ ? pivot.x : pivot.y) += worldDelta;
    content_.SetWorldPosition(pivot);
    content_.ApplyLayout();
}

bool LoopingRow::Visible(const Engine::Node& item) const {
    auto* rect = item.GetComponent<Engine::RectTransform>();
    return rect && viewport_ && Orvo::CommonToolkit::Transformation::RectTransformExtensions::Overlaps(*rect, *viewport_);
}

RowWrap LoopingRow::Wrap() const {
    Engine::Node& node = content_.GetNode();
    const int count = ItemCount();
    if (count < 2) return RowWrap::None;
    Engine::Node& first = node.Child(0);
    Engine::Node& last = node.Child(static_cast<std::size_t>(count - 1));
    const bool firstVisible = Visible(first);
    const bool lastVisible = Visible(last);
    if (firstVisible && lastVisible) return RowWrap::None;
    const float pitch = Pitch();
    // With a pitch of 110, a new first child pushes the others 110 to the right, so the content
    // moves 110 to the left to cancel it. In a column they are pushed down, so the content moves
    // up. The relayout comes last, to place the children in their new order.
    if (firstVisible) {
        last.SetAsFirstSibling();
        Move(isHorizontal_ ? -pitch : pitch);
        Relayout();
        return RowWrap::LastToFront;
    }
    if (lastVisible) {
        first.SetAsLastSibling();
        Move(isHorizontal_ ? pitch : -pitch);
        Relayout();
        return RowWrap::FirstToEnd;
    }
    return RowWrap::None;
}

}  // namespace Kinetra::UI::Utilities
