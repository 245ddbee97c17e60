// Page dots: one toggle per page under this node, the current page's switched on. Lowering Count
// removes dots from the start at once; raising it copies the template. ActiveIndex counts dots from
// left to right (by their position, whatever their order in the hierarchy) and is kept within the
// dots; with no dots it does nothing.
// Scene fields: "breadcrumbTemplate" (a dot: a node with a Toggle, usually hidden). Main thread only.
#pragma once

#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/render/selectable.h"

namespace Kinetra::UI::Utilities {

class BreadcrumbsController : public Engine::Component {
public:
    Engine::Live<Engine::Node> breadcrumbTemplate;

    int Count() const { return count_; }
    void SetCount(int value);
    int ActiveIndex() const { return activeIndex_; }
    void SetActiveIndex(int value);
    // The dots, left to right.
    std::vector<Engine::Toggle*> Dots() const;

    void OnCreate() override;

    template <typename Builder>
    static void Reflect(Builder& type) {
        type.Field("breadcrumbTemplate", &BreadcrumbsController::breadcrumbTemplate)
            .Method("SetCount", &BreadcrumbsController::SetCount)
            .Method("SetActiveIndex", &BreadcrumbsController::SetActiveIndex);
    }

private:
    // The dots in hierarchy order.
    std::vector<Engine::Node*> DotNodes() const;

    int count_ = 0;
    int activeIndex_ = 0;
};

}  // namespace Kinetra::UI::Utilities
