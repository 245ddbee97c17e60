#include "ui/widgets/infinite_scroll_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/log.h"
#include "engine/node.h"
#include "engine/render/layout.h"
#include "engine/world.h"
#include "toolkit/transformation/rect_transform_extensions.h"
#include "ui/widgets/base_ui_progress_animation.h"

namespace Kinetra::UI::Utilities {
namespace {
constexpr float OnTarget = 0.00001f;
}

int InfiniteScrollController::ItemCount() const { return content ? static_cast<int>(content->GetNode().ChildCount()) : 0; }

Engine::Node* InfiniteScrollController::SelectedItem() const {
    const int count = ItemCount();
    if (count == 0) return nullptr;
    return &content->GetNode().Child(static_cast<std::size_t>(std::clamp(currentItemIndex_, 0, count - 1)));
}

void InfiniteScrollController::SetCurrentItemIndex(int index) {
    const int count = ItemCount();
    if (count == 0) return;
    currentItemIndex_ = std::clamp(index, 0, count - 1);
    onIndexUpdated.Raise(currentItemIndex_, false);
}

void InfiniteScrollController::NextItem() {
    if (currentItemIndex_ + 1 >= ItemCount()) return;
    SetCurrentItemIndex(currentItemIndex_ + 1);
}

void InfiniteScrollController::PreviousItem() {
    if (currentItemIndex_ <= 0 || ItemCount() == 0) return;
    SetCurrentItemIndex(currentItemIndex_ - 1);
}

void InfiniteScrollController::SelectItem(const Engine::Node& item) {
    if (!content || item.Parent() != &content->GetNode()) return;
    if (item.SiblingIndex() == currentItemIndex_) return;
    SetCurrentItemIndex(item.SiblingIndex());
}

void InfiniteScrollController::AddChildItems(const std::vector<Engine::Node*>& items) {
    if (!content) {
        Engine::Log::Error("InfiniteScrollController on ", GetNode().Path(), ": no content to add items to");
        return;
    }
    for (Engine::Node* item : items)
        if (item) item->SetParent(&content->GetNode(), false);
    Relayout();
    onChildrenChanged.Raise();
}

void InfiniteScrollController::OnStart() {
    if (!content || !viewport || !scrollTarget)
        Engine::Log::Error("InfiniteScrollController on ", GetNode().Path(), ": content, viewport and scrollTarget must all be set");
    currentItemIndex_ = startIndex;
    onIndexUpdated.Raise(startIndex, true);
    if (content) Relayout();
    UpdateChildAnimations();
    hasInit_ = true;
}

void InfiniteScrollController::OnLateUpdate() { Step(GetWorld().Time().deltaTime); }

void InfiniteScrollController::Relayout() {
    content->ApplyLayoutUpwards();
    if (auto* group = content->GetNode().GetComponent<Engine::HorizontalOrVerticalLayoutGroup>()) group->Arrange();
    Engine::Node& node = content->GetNode();
    for (std::size_t index = 0; index < node.ChildCount(); ++index)
        if (auto* rect = node.Child(index).GetComponent<Engine::RectTransform>()) rect->ApplyLayout();
}

float InfiniteScrollController::ItemSize() const {
    if (ItemCount() == 0) return 0;
    auto* rect = content->GetNode().Child(0).GetComponent<Engine::RectTransform>();
    if (!rect) return 0;
    const Engine::Node& node = rect->GetNode();
    const glm::vec3 scale = node.Parent() ? node.Parent()->LossyScale() : glm::vec3(1.0f);
    return (isHorizontal ? rect->Size().x * std::abs(scale.x) : rect->Size().y * std::abs(scale.y));
}

float InfiniteScrollController::Pitch() const {
    float spacing = 0;
    if (auto* group = content->GetNode().GetComponent<Engine::HorizontalOrVerticalLayoutGroup>()) spacing = group->spacing;
    const glm::vec3 scale = content->GetNode().LossyScale();
    return ItemSize() + spacing * std::abs(isHorizontal ? scale.x : scale.y);
}

float InfiniteScrollController::DistanceToTarget() const {
    Engine::Node* item = SelectedItem();
    if (!item || !scrollTarget) return 0;
    return std::abs(Along(scrollTarget->GetNode().Position()) - Along(item->Position()));
}

void InfiniteScrollController::MoveContent(float worldDelta) {
    glm::vec3 pivot = content->WorldPivot();
    (isHorizontal ? pivot.x : pivot.y) += worldDelta;
    content->SetWorldPosition(pivot);
    content->ApplyLayout();
}

bool InfiniteScrollController::Visible(const Engine::Node& item) const {
    auto* rect = item.GetComponent<Engine::RectTransform>();
    return rect && Orvo::CommonToolkit::Transformation::RectTransformExtensions::Overlaps(*rect, *viewport);
}

void InfiniteScrollController::JumpToSelection() {
    if (!content || !scrollTarget || ItemCount() == 0) return;
    Relayout();
    MoveContent(Along(scrollTarget->GetNode().Position()) - Along(SelectedItem()->Position()));
    for (int wraps = 0; wraps < ItemCount() && Wrap(); ++wraps) {
    }
    UpdateChildAnimations();
}

void InfiniteScrollController::Step(float deltaTime) {
    if (!content || !viewport || !scrollTarget || ItemCount() == 0) return;
    currentItemIndex_ = std::clamp(currentItemIndex_, 0, ItemCount() - 1);
    Engine::Node& item = *SelectedItem();
    const float itemSize = ItemSize();
    const float signedDistance = Along(scrollTarget->GetNode().Position()) - Along(item.Position());
    const float distance = std::abs(signedDistance);
    if (distance < OnTarget || itemSize <= 0) {
        onSelectedObjectChanged.Raise(item);
    } else {
        float speed = scrollSpeedEaseCurve.Evaluate(distance / itemSize);
        if (!(speed > 0)) {
            if (!warnedSpeed_) {
                warnedSpeed_ = true;
                Engine::Log::Warning("InfiniteScrollController on ", GetNode().Path(), ": the speed curve gives ", speed,
                                     " at ", distance / itemSize, " item sizes; scrolling at ", FloorSpeed, " instead");
            }
            speed = FloorSpeed;
        }
        const float step = itemSize * speed * deltaTime;
        if (distance < step) {
            MoveContent(signedDistance);
            onSelectedObjectChanged.Raise(item);
        } else {
            MoveContent(signedDistance > 0 ? step : -step);
        }
    }
    Wrap();
    UpdateChildAnimations();
}

bool InfiniteScrollController::Wrap() {
    Engine::Node& node = content->GetNode();
    const int count = ItemCount();
    if (count < 2) return false;
    Engine::Node& first = node.Child(0);
    Engine::Node& last = node.Child(static_cast<std::size_t>(count - 1));
    const bool firstVisible = Visible(first);
    const bool lastVisible = Visible(last);
    if (firstVisible && lastVisible) return false;
    // Along x the row runs left to right; along y the column runs top to bottom (world y falls).
    const float pitch = Pitch();
    if (firstVisible) {
        last.SetAsFirstSibling();
        currentItemIndex_ = std::min(currentItemIndex_ + 1, count - 1);
        MoveContent(isHorizontal ? -pitch : pitch);
        Relayout();
        return true;
    }
    if (lastVisible) {
        first.SetAsLastSibling();
        currentItemIndex_ = std::max(currentItemIndex_ - 1, 0);
        MoveContent(isHorizontal ? pitch : -pitch);
        Relayout();
        return true;
    }
    return false;
}

void InfiniteScrollController::UpdateChildAnimations() {
    if (!updateChildAnimations || !content || !scrollTarget) return;
    const auto keys = normalizedDistanceEaseCurve.Keys();
    if (keys.empty()) return;
    const float firstKey = keys.front().time;
    const float range = keys.back().time - firstKey;
    const float pitch = Pitch();
    if (pitch <= 0) return;
    const float target = Along(scrollTarget->GetNode().Position());
    Engine::Node& node = content->GetNode();
    for (std::size_t index = 0; index < node.ChildCount(); ++index) {
        Engine::Node& item = node.Child(index);
        const float distance = std::abs(Along(item.Position()) - target) / pitch;
        float progress = 1;
        if (range > 0) {
            const float p = (distance - firstKey) / range;
            progress = p < 0 ? 1.0f : 1.0f - std::min(p, 1.0f);
        } else if (distance > firstKey) {
            progress = 0;
        }
        animations_.clear();
        item.VisitSubtree([this](const Engine::Node& each) {
            each.ForEachComponent([this](Engine::Component& component) {
                if (auto* animation = dynamic_cast<BaseUIProgressAnimation*>(&component)) animations_.push_back(animation);
            });
        });
        for (BaseUIProgressAnimation* animation : animations_) animation->SetProgress(progress);
    }
}

}  // namespace Kinetra::UI::Utilities
