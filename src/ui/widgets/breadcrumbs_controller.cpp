/*
 * Keeps a row of page dots in step with a page count and a current page. The dots are not stored:
 * each call looks them up again among this node's direct children, so dots placed in the scene and
 * dots copied from the template are handled alike. Changing the count works in hierarchy order,
 * while choosing the current dot works in left-to-right order.
 */
#include "ui/widgets/breadcrumbs_controller.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/node.h"
#include "engine/render/layout.h"
#include "engine/render/rect_transform.h"
#include "engine/world.h"

namespace Kinetra::UI::Utilities {

std::vector<Engine::Node*> BreadcrumbsController::DotNodes() const {
    std::vector<Engine::Node*> dots;
    Engine::Node& node = GetNode();
    for (std::size_t index = 0; index < node.ChildCount(); ++index) {
        Engine::Node& child = node.Child(index);
        if (&child != breadcrumbTemplate.Get() && child.GetComponent<Engine::Toggle>()) dots.push_back(&child);
    }
    return dots;
}

std::vector<Engine::Toggle*> BreadcrumbsController::Dots() const {
    std::vector<Engine::Node*> nodes = DotNodes();
    for (Engine::Node* node : nodes)
        if (auto* rect = node->GetComponent<Engine::RectTransform>()) rect->ApplyLayoutUpwards();
    // Positions are compared only after the layout pass above, as a dot added this frame may not
    // be placed yet. Dots with equal x keep their hierarchy order.
    std::stable_sort(nodes.begin(), nodes.end(),
                     [](const Engine::Node* left, const Engine::Node* right) { return left->Position().x < right->Position().x; });
    std::vector<Engine::Toggle*> dots;
    for (Engine::Node* node : nodes) dots.push_back(node->GetComponent<Engine::Toggle>());
    return dots;
}

void BreadcrumbsController::OnCreate() { count_ = static_cast<int>(DotNodes().size()); }

void BreadcrumbsController::SetCount(int value) {
    value = std::max(value, 0);
    std::vector<Engine::Node*> dots = DotNodes();
    // With 5 dots and a value of 3, indices 0 and 1 go. The unsigned subtraction cannot wrap: at
    // index == size it gives 0, which ends the loop.
    for (std::size_t index = 0; dots.size() - index > static_cast<std::size_t>(value); ++index)
        GetWorld().DestroyImmediate(*dots[index]);
    int existing = std::min(static_cast<int>(dots.size()), value);
    if (existing < value && !breadcrumbTemplate) {
        Engine::Log::Error("BreadcrumbsController on ", GetNode().Path(), ": no breadcrumbTemplate to add dots from");
        value = existing;
    }
    for (; existing < value; ++existing) {
        Engine::Node& dot = GetWorld().Instantiate(*breadcrumbTemplate, &GetNode());
        dot.SetName("Dot" + std::to_string(existing));
        dot.SetActive(true);
    }
    // Without a template this is the number of dots that exist, not the number asked for.
    count_ = value;
    if (auto* group = GetNode().GetComponent<Engine::LayoutGroup>()) group->Arrange();
}

void BreadcrumbsController::SetActiveIndex(int value) {
    const std::vector<Engine::Toggle*> dots = Dots();
    if (dots.empty()) return;
    // With 4 dots, 9 becomes 3 and -1 becomes 0.
    activeIndex_ = std::clamp(value, 0, static_cast<int>(dots.size()) - 1);
    for (Engine::Toggle* dot : dots) dot->SetIsOn(false);
    dots[static_cast<std::size_t>(activeIndex_)]->SetIsOn(true);
}

}  // namespace Kinetra::UI::Utilities
