/*
 * Turns a frame's pointer and key input into calls on widgets, and keeps the keyboard focus.
 * Process handles the pointer events in order, then the keyboard, then back. What lasts between
 * frames sits in statics shared by all worlds until Reset: open presses by pointer id, the
 * selected widget and focusVisible. Widgets are held there through Live handles and checked for
 * null on use, as they may vanish between events. Hit testing has two forms, the list from
 * RaycastAll and the early-out search of TopmostIn; both must keep the same filters and order.
 */
#include "engine/render/event_system.h"

#include <algorithm>
#include <map>

#include "engine/object.h"
#include <SDL_keycode.h>

#include "engine/render/canvas.h"
#include "engine/render/display.h"
#include "engine/render/graphic.h"
#include "engine/render/input.h"
#include "engine/render/rect_transform.h"
#include "engine/render/selectable.h"
#include "engine/render/root_canvases.h"
#include "engine/render/ui_renderer.h"
#include "engine/world.h"

namespace Engine {
namespace {

// One pointer's press, from its Down to its Up. pressPosition stays fixed, while lastPosition
// follows each Move so that deltas are steps rather than the whole distance. The handler is empty
// when the press landed on nothing that handles pointers.
struct Press {
    Live<Component> handler;
    glm::vec2 pressPosition{0.0f};
    glm::vec2 lastPosition{0.0f};
};

// Keyed by pointer id, so several fingers can each hold their own press.
std::map<int, Press>& Presses() {
    static std::map<int, Press> presses;
    return presses;
}

// Appends in draw order: a node's own graphics, then its children by index, so later entries lie
// on top. An inactive node or a group that does not block raycasts cuts off its whole subtree, not
// just itself.
void CollectTargets(const Node& node, std::vector<Graphic*>& targets) {
    if (!node.ActiveSelf()) return;
    if (const CanvasGroup* group = node.GetComponent<CanvasGroup>(); group && group->Enabled() && !group->blocksRaycasts) return;
    node.ForEachComponent([&targets](Component& component) {
        if (auto* graphic = dynamic_cast<Graphic*>(&component); graphic && graphic->IsActiveAndEnabled() && graphic->raycastTarget)
            targets.push_back(graphic);
    });
    for (std::size_t index = 0; index < node.ChildCount(); ++index) CollectTargets(node.Child(index), targets);
}

// The nearest node upwards with an enabled handler wins, so a press on a label inside a button
// reaches the button. Whatever is returned has passed the cast to PointerHandler; Process relies
// on that when it casts without checking.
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

Live<Selectable>& SelectedHandle() {
    static Live<Selectable> selected;
    return selected;
}
// Kept apart from the selection: a pointer press hides the ring but leaves the widget selected, so
// the next arrow key carries on from there.
bool focusVisible = false;

// The last drawn raycast target under the point in the subtree, or null; the same order as RaycastAll.
const Graphic* TopmostIn(const Node& node, glm::vec2 point) {
    if (!node.ActiveSelf()) return nullptr;
    if (const CanvasGroup* group = node.GetComponent<CanvasGroup>(); group && group->Enabled() && !group->blocksRaycasts) return nullptr;
    // Children are drawn over their parent, so they are tried first, from the last to the first,
    // and the first hit ends the search.
    for (std::size_t index = node.ChildCount(); index-- > 0;)
        if (const Graphic* hit = TopmostIn(node.Child(index), point)) return hit;
    // Among a node's own graphics the last hit overwrites earlier ones, which matches the reversed
    // list in RaycastAll.
    const Graphic* found = nullptr;
    node.ForEachComponent([&](Component& component) {
        if (auto* graphic = dynamic_cast<Graphic*>(&component);
            graphic && graphic->IsActiveAndEnabled() && graphic->raycastTarget && graphic->Raycast(point) &&
            RectMask2D::IsVisibleThroughMasks(graphic->GetNode(), point))
            found = graphic;
    });
    return found;
}

// Returns false and leaves centre untouched without a RectTransform, so such a Selectable can
// never take the focus.
bool CenterOf(const Selectable& selectable, glm::vec2& centre) {
    const auto* rect = selectable.GetNode().GetComponent<RectTransform>();
    if (!rect) return false;
    centre = rect->WorldRect().Center();
    return true;
}

template <typename Visit>
void ForEachSelectable(World& world, Visit visit) {
    for (Canvas* canvas : RootCanvases(world))
        for (Selectable* selectable : canvas->GetNode().GetComponentsInChildren<Selectable>()) visit(*selectable);
}

void Navigate(World& world, glm::vec2 direction) {
    focusVisible = true;
    Selectable* current = EventSystem::Selected();
    // The focused widget gets the key first; if OnNavigate returns true, the focus stays put. It
    // also stays when there is no neighbour that way. Without a focusable selection, the key only
    // picks the default and moves no further.
    if (current && EventSystem::CanFocus(world, *current)) {
        if (current->OnNavigate(direction)) return;
        if (Selectable* next = EventSystem::FindNeighbour(world, *current, direction)) EventSystem::SetSelected(next);
        return;
    }
    EventSystem::SetSelected(EventSystem::FindDefault(world));
}

void ProcessKeyboard(World& world) {
    if (!EventSystem::NavigationEnabled()) return;
    if (Input::GetKeyDown(SDLK_UP)) Navigate(world, {0, 1});
    if (Input::GetKeyDown(SDLK_DOWN)) Navigate(world, {0, -1});
    if (Input::GetKeyDown(SDLK_LEFT)) Navigate(world, {-1, 0});
    if (Input::GetKeyDown(SDLK_RIGHT)) Navigate(world, {1, 0});
    if (Input::GetKeyDown(SDLK_TAB)) Navigate(world, {0, -1});
    // Read after the arrow keys, since Navigate may have moved the selection in this same frame.
    Selectable* current = EventSystem::Selected();
    const bool typing = current && current->WantsTextInput();
    // Space belongs to the text while a widget wants text input; Enter still submits there.
    const bool submit = Input::GetKeyDown(SDLK_RETURN) || Input::GetKeyDown(SDLK_KP_ENTER) || (!typing && Input::GetKeyDown(SDLK_SPACE));
    if (!submit) return;
    focusVisible = true;
    // With no focusable selection, the first submit only places the focus, and a second one
    // presses the widget.
    if (current && EventSystem::CanFocus(world, *current)) current->OnSubmit();
    else EventSystem::SetSelected(EventSystem::FindDefault(world));
}

}  // namespace

Selectable* EventSystem::Selected() { return SelectedHandle().Get(); }
// Stores the widget without testing CanFocus, so the keyboard code tests it again before acting.
// Null clears the focus.
void EventSystem::SetSelected(Selectable* selectable) { SelectedHandle() = Live<Selectable>(selectable); }
bool EventSystem::FocusVisible() { return focusVisible; }
bool EventSystem::NavigationEnabled() { return KeyboardNavigation::Active() != nullptr; }

bool EventSystem::IsReachable(World& world, const Node& node, glm::vec2 screenPoint) {
    const auto& canvases = RootCanvases(world);
    // Later canvases lie on top, so the search runs backwards, and the first canvas with a hit
    // decides, even if the answer is no. The hit may be below the node, such as a button's label,
    // or above it, such as the panel holding a widget with no graphic of its own. With no hit at
    // all the node is unreachable.
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it)
        if (const Graphic* hit = TopmostIn((*it)->GetNode(), screenPoint))
            return &hit->GetNode() == &node || hit->GetNode().IsDescendantOf(node) || node.IsDescendantOf(hit->GetNode());
    return false;
}

bool EventSystem::CanFocus(World& world, const Selectable& selectable) {
    glm::vec2 centre(0.0f);
    // The order matters: CenterOf fills the centre that IsReachable tests, and the cheap checks
    // spare the canvas walk. Only the centre counts, so a widget covered just at its edge can
    // still be focused.
    return selectable.IsActiveAndEnabled() && selectable.IsInteractable() && CenterOf(selectable, centre) &&
           IsReachable(world, selectable.GetNode(), centre);
}

Selectable* EventSystem::FindNeighbour(World& world, const Selectable& from, glm::vec2 direction) {
    glm::vec2 origin(0.0f);
    if (!CenterOf(from, origin)) return nullptr;
    LayoutCanvases(world);
    Selectable* best = nullptr;
    float bestScore = 0;
    ForEachSelectable(world, [&](Selectable& candidate) {
        if (&candidate == &from) return;
        glm::vec2 centre(0.0f);
        if (!CenterOf(candidate, centre)) return;
        const glm::vec2 offset = centre - origin;
        const float along = glm::dot(offset, direction);
        // Drops widgets behind the origin or level with it, with one unit of tolerance.
        if (along <= 1.0f) return;
        // Distance to the side, correct only while direction is a unit vector. Going up, an offset
        // of (30, 40) scores 40 + 2 * 30 = 100 and loses to a widget straight above at 90.
        const float across = std::abs(offset.x * direction.y - offset.y * direction.x);
        // Straight ahead wins over nearer ones far to the side.
        const float score = along + 2.0f * across;
        // The score is compared first because CanFocus walks the canvases. On a tie the earlier
        // candidate stays.
        if ((best && score >= bestScore) || !CanFocus(world, candidate)) return;
        best = &candidate;
        bestScore = score;
    });
    return best;
}

Selectable* EventSystem::FindDefault(World& world) {
    LayoutCanvases(world);
    Selectable* preferred = nullptr;
    Selectable* topLeft = nullptr;
    float topLeftScore = 0;
    ForEachSelectable(world, [&](Selectable& candidate) {
        if (!CanFocus(world, candidate)) return;
        // If several focusable widgets ask for it, the last one visited wins.
        if (candidate.selectOnEnable) preferred = &candidate;
        glm::vec2 centre(0.0f);
        CenterOf(candidate, centre);
        // With y up, the lowest score is nearest the top left, and height counts double: (300,
        // 620) scores -940 and beats (100, 500) at -900.
        const float score = centre.x - 2.0f * centre.y;
        if (!topLeft || score < topLeftScore) {
            topLeft = &candidate;
            topLeftScore = score;
        }
    });
    return preferred ? preferred : topLeft;
}

void EventSystem::DrawFocusRing(World& world, Display& display) {
    const KeyboardNavigation* navigation = KeyboardNavigation::Active();
    Selectable* selected = Selected();
    if (!navigation || !focusVisible || !selected || !selected->IsActiveAndEnabled()) return;
    const auto* rect = selected->GetNode().GetComponent<RectTransform>();
    if (!rect) return;
    (void)world;
    const Rect area = rect->WorldRect();
    const float gap = navigation->ringGap;
    const float width = navigation->ringWidth;
    // The ring lies outside the widget: with a gap of 2 and a width of 3, a 100 by 40 widget gets
    // an outer box of 110 by 50. The side strips are shortened by both widths so that corners are
    // not painted twice, which would show with a translucent colour.
    const Rect outer{area.x - gap - width, area.y - gap - width, area.width + 2 * (gap + width), area.height + 2 * (gap + width)};
    const Rect full{0, 0, 1, 1};
    display.DrawRect(nullptr, {outer.x, outer.y, outer.width, width}, full, navigation->ringColor);
    display.DrawRect(nullptr, {outer.x, outer.y + outer.height - width, outer.width, width}, full, navigation->ringColor);
    display.DrawRect(nullptr, {outer.x, outer.y + width, width, outer.height - 2 * width}, full, navigation->ringColor);
    display.DrawRect(nullptr, {outer.x + outer.width - width, outer.y + width, width, outer.height - 2 * width}, full,
                     navigation->ringColor);
}

// Does no layout itself, so the rectangles must be current; Process lays out the canvases before
// calling it.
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
            focusVisible = false;
            const auto hits = RaycastAll(world, input.position);
            // Only the top-most hit is asked, so a raycast target with no handler on it or its
            // parents blocks the widgets beneath it.
            Component* handler = hits.empty() ? nullptr : HandlerFor(hits.front()->GetNode());
            // Stored even with a null handler, and before the callback runs. A second Down with
            // the same id replaces the earlier press.
            presses[input.pointerId] = Press{handler, input.position, input.position};
            data.pressPosition = input.position;
            if (handler) dynamic_cast<PointerHandler*>(handler)->OnPointerDown(data);
            break;
        }
        case PointerAction::Move: {
            const auto found = presses.find(input.pointerId);
            // Moves without a press are ignored, so hovering reaches no widget.
            if (found == presses.end()) break;
            data.pressPosition = found->second.pressPosition;
            data.delta = input.position - found->second.lastPosition;
            // Updated before OnDrag, and found is not used after it, because a handler that calls
            // Reset would remove the entry.
            found->second.lastPosition = input.position;
            if (Component* handler = found->second.handler.Get()) dynamic_cast<PointerHandler*>(handler)->OnDrag(data);
            break;
        }
        case PointerAction::Up: {
            const auto found = presses.find(input.pointerId);
            if (found == presses.end()) break;
            // Copied and erased before any callback, so the press ends even without a handler, and
            // callbacks are free to change the map.
            const Press press = found->second;
            presses.erase(found);
            data.pressPosition = press.pressPosition;
            data.delta = input.position - press.lastPosition;
            Component* handler = press.handler.Get();
            if (!handler) break;
            dynamic_cast<PointerHandler*>(handler)->OnPointerUp(data);
            // Tested after OnPointerUp, so a widget that gets hidden there receives no click.
            const auto hits = RaycastAll(world, input.position);
            // A click needs the release over the pressed widget, and the widget still there.
            if (press.handler && !hits.empty() && HandlerFor(hits.front()->GetNode()) == handler)
                dynamic_cast<PointerHandler*>(handler)->OnPointerClick(data);
            break;
        }
        }
    }
    ProcessKeyboard(world);
    if (Input::BackPressed()) Input::OnBack().Raise();
}

// A finger still down afterwards is ignored until its next Down, since Move and Up skip ids
// without a press.
void EventSystem::Reset() {
    Presses().clear();
    SelectedHandle() = Live<Selectable>();
    focusVisible = false;
}

}  // namespace Engine
