// An endless carousel: a row (or column) of items under a masked viewport; the selected item glides
// to a target point with a speed that follows the remaining distance, and items that leave one end
// come back at the other, so the list never runs out. Each frame, once everything else has moved,
// the items' progress animations are fed their nearness to the target.
//
// Rules it keeps beyond the obvious:
// - The selected index is an index among the content's children; setting it clamps to the items.
//   A wrap moves the index with its item, so it keeps naming the same object.
// - With no items it does nothing. When the first and last items are visible together it never
//   wraps (the caller repeats entries so that a short list still loops).
// - A speed curve that gives 0 or less is floored (one warning).
//
// Scene fields: see Reflect. Main thread only.
#pragma once

#include <vector>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/object.h"
#include "engine/render/rect_transform.h"
#include "toolkit/sequencing/animation_curve.h"
#include "ui/widgets/looping_row.h"

namespace Kinetra::UI::Utilities {

class BaseUIProgressAnimation;

class InfiniteScrollController : public Engine::Component {
public:
    using Curve = Orvo::CommonToolkit::Sequencing::AnimationCurve;
    // Item sizes per second when the curve gives nothing usable.
    static constexpr float FloorSpeed = 0.25f;

    bool isHorizontal = true;
    bool updateChildAnimations = true;
    Engine::Live<Engine::RectTransform> content;
    Engine::Live<Engine::RectTransform> viewport;
    Engine::Live<Engine::RectTransform> scrollTarget;
    int startIndex = 0;
    Curve normalizedDistanceEaseCurve = Orvo::CommonToolkit::Sequencing::AnimationCurves::EaseInOut(0, 0.8f, 1, 1.5f);
    Curve scrollSpeedEaseCurve = Orvo::CommonToolkit::Sequencing::AnimationCurves::EaseInOut(0, 0.8f, 1, 1.5f);

    // Raised every frame while the selected item sits on the target.
    Engine::Event<Engine::Node&> onSelectedObjectChanged;
    // (index, initial): raised when the selection changes.
    Engine::Event<int, bool> onIndexUpdated;
    Engine::Event<> onChildrenChanged;

    int CurrentItemIndex() const { return currentItemIndex_; }
    void SetCurrentItemIndex(int index);
    bool HasInit() const { return hasInit_; }
    int ItemCount() const;
    Engine::Node* SelectedItem() const;
    // World distance from the selected item to the target.
    float DistanceToTarget() const;

    void NextItem();
    void PreviousItem();
    // Moves the items into the content in order, keeping their local layout.
    void AddChildItems(const std::vector<Engine::Node*>& items);
    // Selects the child without any notification of the old one (a click on an entry).
    void SelectItem(const Engine::Node& item);

    // Puts the selected item on the target at once (a fresh list).
    void JumpToSelection();
    // The late-frame step (also called by tests and the benchmark).
    void Step(float deltaTime);

    void OnStart() override;
    void OnLateUpdate() override;

    template <typename Builder>
    static void Reflect(Builder& type) {
        type.Field("isHorizontal", &InfiniteScrollController::isHorizontal)
            .Field("updateChildAnimations", &InfiniteScrollController::updateChildAnimations)
            .Field("content", &InfiniteScrollController::content)
            .Field("viewport", &InfiniteScrollController::viewport)
            .Field("scrollTarget", &InfiniteScrollController::scrollTarget)
            .Field("startIndex", &InfiniteScrollController::startIndex)
            .Field("normalizedDistanceEaseCurve", &InfiniteScrollController::normalizedDistanceEaseCurve)
            .Field("scrollSpeedEaseCurve", &InfiniteScrollController::scrollSpeedEaseCurve)
            .Method("NextItem", &InfiniteScrollController::NextItem)
            .Method("PreviousItem", &InfiniteScrollController::PreviousItem);
    }

private:
    LoopingRow Row() const;
    float Along(glm::vec3 point) const { return isHorizontal ? point.x : point.y; }
    bool Wrap();
    void UpdateChildAnimations();

    int currentItemIndex_ = 0;
    bool hasInit_ = false;
    bool warnedSpeed_ = false;
    std::vector<BaseUIProgressAnimation*> animations_;
};

}  // namespace Kinetra::UI::Utilities
