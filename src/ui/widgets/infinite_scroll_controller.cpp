/*
 * Glides the row until the selected child sits on the target, moving the whole content instead of
 * single items. The index setters only change currentItemIndex_ and raise an event; the movement
 * comes later from Step, which runs each late update. It moves the content, lets Wrap carry at
 * most one item to the other end, then feeds the animations from the resulting positions. Wrap
 * changes the child order, so currentItemIndex_ is adjusted with it. Row dereferences content, so
 * it must be set before any call that reaches Row.
 */
#include "ui/widgets/infinite_scroll_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/log.h"
#include "engine/node.h"
#include "engine/world.h"
#include "ui/widgets/base_ui_progress_animation.h"

namespace Kinetra::UI::Utilities {
namespace {
// World distance below which the item counts as arrived, since float positions seldom meet
// exactly.
constexpr float OnTarget = 0.00001f;
}

int InfiniteScrollController::ItemCount() const { return content ? static_cast<int>(content->GetNode().ChildCount()) : 0; }

Engine::Node* InfiniteScrollController::SelectedItem() const {
    const int count = ItemCount();
    if (count == 0) return nullptr;
    return &content->GetNode().Child(static_cast<std::size_t>(std::clamp(currentItemIndex_, 0, count - 1)));
}

// Raises the event even when the clamped index equals the current one; with no items nothing
// changes.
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
    // SiblingIndex is an index among the content's children only for a direct child.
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
    // Laid out before the event, so handlers find the new items in place.
    Row().Relayout();
    onChildrenChanged.Raise();
}

void InfiniteScrollController::OnStart() {
    if (!content || !viewport || !scrollTarget)
        Engine::Log::Error("InfiniteScrollController on ", GetNode().Path(), ": content, viewport and scrollTarget must all be set");
    currentItemIndex_ = startIndex;
    onIndexUpdated.Raise(startIndex, true);
    if (content) Row().Relayout();
    UpdateChildAnimations();
    hasInit_ = true;
}

void InfiniteScrollController::OnLateUpdate() { Step(GetWorld().Time().deltaTime); }

LoopingRow InfiniteScrollController::Row() const { return LoopingRow(*content, viewport.Get(), isHorizontal); }

float InfiniteScrollController::DistanceToTarget() const {
    Engine::Node* item = SelectedItem();
    if (!item || !scrollTarget) return 0;
    return std::abs(Along(scrollTarget->GetNode().Position()) - Along(item->Position()));
}

void InfiniteScrollController::JumpToSelection() {
    if (!content || !scrollTarget || ItemCount() == 0) return;
    Row().Relayout();
    // Measured after the relayout, from fresh positions: a target at 300 and an item at 120 move
    // the content by 180.
    Row().Move(Along(scrollTarget->GetNode().Position()) - Along(SelectedItem()->Position()));
    // One Wrap carries one item, while a jump can need several; the item count bounds the loop.
    for (int wraps = 0; wraps < ItemCount() && Wrap(); ++wraps) {
    }
    UpdateChildAnimations();
}

void InfiniteScrollController::Step(float deltaTime) {
    if (!content || !viewport || !scrollTarget || ItemCount() == 0) return;
    // startIndex is not clamped at start and children may have gone since: with 3 items, 7 becomes
    // 2.
    currentItemIndex_ = std::clamp(currentItemIndex_, 0, ItemCount() - 1);
    Engine::Node& item = *SelectedItem();
    const float itemSize = Row().ItemSize();
    const float signedDistance = Along(scrollTarget->GetNode().Position()) - Along(item.Position());
    const float distance = std::abs(signedDistance);
    // An item size of 0 or less also ends here, which keeps it out of the divisions below.
    if (distance < OnTarget || itemSize <= 0) {
        onSelectedObjectChanged.Raise(item);
    } else {
        float speed = scrollSpeedEaseCurve.Evaluate(distance / itemSize);
        // Written as a negation so that NaN falls to FloorSpeed too.
        if (!(speed > 0)) {
            if (!warnedSpeed_) {
                warnedSpeed_ = true;
                Engine::Log::Warning("InfiniteScrollController on ", GetNode().Path(), ": the speed curve gives ", speed,
                                     " at ", distance / itemSize, " item sizes; scrolling at ", FloorSpeed, " instead");
            }
            speed = FloorSpeed;
        }
        // Item size 100, speed 1.5 and a frame of 0.02 s give a step of 3 world units.
        const float step = itemSize * speed * deltaTime;
        // The last stretch is moved exactly; a full step would overshoot and swing around the
        // target.
        if (distance < step) {
            Row().Move(signedDistance);
            onSelectedObjectChanged.Raise(item);
        } else {
            Row().Move(signedDistance > 0 ? step : -step);
        }
    }
    Wrap();
    UpdateChildAnimations();
}

bool InfiniteScrollController::Wrap() {
    const int count = ItemCount();
    switch (Row().Wrap()) {
    // The item put in front pushes the others back one place: a selected child at 2 of 5 is now at
    // 3.
    case RowWrap::LastToFront: currentItemIndex_ = std::min(currentItemIndex_ + 1, count - 1); return true;
    case RowWrap::FirstToEnd: currentItemIndex_ = std::max(currentItemIndex_ - 1, 0); return true;
    case RowWrap::None: return false;
    }
    return false;
}

void InfiniteScrollController::UpdateChildAnimations() {
    if (!updateChildAnimations || !content || !scrollTarget) return;
    const auto keys = normalizedDistanceEaseCurve.Keys();
    if (keys.empty()) return;
    const float firstKey = keys.front().time;
    const float range = keys.back().time - firstKey;
    const float pitch = Row().Pitch();
    if (pitch <= 0) return;
    const float target = Along(scrollTarget->GetNode().Position());
    Engine::Node& node = content->GetNode();
    for (std::size_t index = 0; index < node.ChildCount(); ++index) {
        Engine::Node& item = node.Child(index);
        const float distance = std::abs(Along(item.Position()) - target) / pitch;
        float progress = 1;
        if (range > 0) {
            // With keys at times 0 and 1, an item a quarter pitch away gets p 0.25 and progress
            // 0.75. Only the key times count here, not their values.
            const float p = (distance - firstKey) / range;
            progress = p < 0 ? 1.0f : 1.0f - std::min(p, 1.0f);
        } else if (distance > firstKey) {
            progress = 0;
        }
        // A member buffer, so its capacity is reused for each item and frame; SetProgress runs
        // only after the subtree walk has ended.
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
