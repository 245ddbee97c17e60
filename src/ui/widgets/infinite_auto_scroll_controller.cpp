#include "ui/widgets/infinite_auto_scroll_controller.h"

#include <cmath>

#include "engine/node.h"
#include "engine/world.h"
#include "ui/widgets/looping_row.h"

namespace Kinetra::UI::Utilities {

void InfiniteAutoScrollController::OnStart() {
    if (content) LoopingRow(*content, viewport.Get(), isHorizontal).Relayout();
}

void InfiniteAutoScrollController::OnLateUpdate() { Step(GetWorld().Time().deltaTime); }

void InfiniteAutoScrollController::Step(float deltaTime) {
    if (!content || !viewport || content->GetNode().ChildCount() == 0) return;
    const LoopingRow row(*content, viewport.Get(), isHorizontal);
    const Engine::Node* parent = content->GetNode().Parent();
    const glm::vec3 scale = parent ? parent->LossyScale() : glm::vec3(1.0f);
    const float distance = scrollSpeed * deltaTime * std::abs(isHorizontal ? scale.x : scale.y);
    row.Move(isHorizontal ? distance : -distance);
    // A long frame may move more than one item past an end; wrap until the ends are right again.
    const int items = row.ItemCount();
    for (int wraps = 0; wraps < items && row.Wrap() != RowWrap::None; ++wraps) {
    }
}

}  // namespace Kinetra::UI::Utilities
