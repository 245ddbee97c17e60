#include "engine/render/event_system.h"

#include <algorithm>
#include <map>

#include "engine/object.h"
#include "engine/render/canvas.h"
#include "engine/render/graphic.h"
#include "engine/render/input.h"
#include "engine/render/root_canvases.h"
#include "engine/render/ui_renderer.h"
#include "engine/world.h"

namespace Engine {
namespace {

struct Press {
    Live<Component> handler;
    glm::vec2 pressPosition{0.0f};
    glm::vec2 lastPosition{0.0f};
};

std::map<int, Press>& Presses() {
    static std::map<int, Press> presses;
    return presses;
}

void CollectTargets(const Node& node, std::vector<Graphic*>& targets) {
    if (!node.ActiveSelf()) return;
    if (const CanvasGroup* group = node.GetComponent<CanvasGroup>(); group && group->Enabled() && !group->blocksRaycasts) return;
    node.ForEachComponent([&targets](Component& component) {
        if (auto* graphic = dynamic_cast<Graphic*>(&component); graphic && graphic->IsActiveAndEnabled() && graphic->raycastTarget)
            targets.push_back(graphic);
    });
    for (std::size_t index = 0; index < node.ChildCount(); ++index) CollectTargets(node.Child(index), targets);
}

Component* HandlerFor(Node& node) {
    for (Node* current = &node; current; current = current->Parent()) {
        Component* found = nullptr;
        current->ForEachComponent([&found](Component& component) {
            if (!found && component.IsActiveAndEnabled() && dynamic_cast<PointerHandler*>(&component)) found = &component;
        });
        if (found) return found;
    }
    return nullptr;
}

}  // namespace

std::vector<Graphic*> EventSystem::RaycastAll(World& world, glm::vec2 screenPoint) {
    std::vector<Graphic*> targets;
    for (Canvas* canvas : RootCanvases(world)) CollectTargets(canvas->GetNode(), targets);
    std::vector<Graphic*> hits;
    for (auto it = targets.rbegin(); it != targets.rend(); ++it)
        if ((*it)->Raycast(screenPoint) && RectMask2D::IsVisibleThroughMasks((*it)->GetNode(), screenPoint)) hits.push_back(*it);
    return hits;
}

void EventSystem::Process(World& world) {
    if (!Input::PointerEvents().empty()) LayoutCanvases(world);
    auto& presses = Presses();
    for (const PointerInput& input : Input::PointerEvents()) {
        PointerEventData data;
        data.pointerId = input.pointerId;
        data.position = input.position;
        switch (input.action) {
        case PointerAction::Down: {
            const auto hits = RaycastAll(world, input.position);
            Component* handler = hits.empty() ? nullptr : HandlerFor(hits.front()->GetNode());
            presses[input.pointerId] = Press{handler, input.position, input.position};
            data.pressPosition = input.position;
            if (handler) dynamic_cast<PointerHandler*>(handler)->OnPointerDown(data);
            break;
        }
        case PointerAction::Move: {
            const auto found = presses.find(input.pointerId);
            if (found == presses.end()) break;
            data.pressPosition = found->second.pressPosition;
            data.delta = input.position - found->second.lastPosition;
            found->second.lastPosition = input.position;
            if (Component* handler = found->second.handler.Get()) dynamic_cast<PointerHandler*>(handler)->OnDrag(data);
            break;
        }
        case PointerAction::Up: {
            const auto found = presses.find(input.pointerId);
            if (found == presses.end()) break;
            const Press press = found->second;
            presses.erase(found);
            data.pressPosition = press.pressPosition;
            data.delta = input.position - press.lastPosition;
            Component* handler = press.handler.Get();
            if (!handler) break;
            dynamic_cast<PointerHandler*>(handler)->OnPointerUp(data);
            const auto hits = RaycastAll(world, input.position);
            // A click needs the release over the pressed widget, and the widget still there.
            if (press.handler && !hits.empty() && HandlerFor(hits.front()->GetNode()) == handler)
                dynamic_cast<PointerHandler*>(handler)->OnPointerClick(data);
            break;
        }
        }
    }
    if (Input::BackPressed()) Input::OnBack().Raise();
}

void EventSystem::Reset() { Presses().clear(); }

}  // namespace Engine
