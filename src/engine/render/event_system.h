// Routes this frame's pointer events to widgets: the top-most raycast target under the pointer (the
// last drawn) receives the press, through the first component on it or its parents that handles
// pointers; drags go to what was pressed; a release over what was pressed is a click. Inactive
// nodes, groups that block no raycasts and masks that hide the point are skipped.
#pragma once

#include <vector>

#include <glm/glm.hpp>

namespace Engine {

class Display;
class Graphic;
class Node;
class Selectable;
class World;

struct PointerEventData {
    int pointerId = 0;
    glm::vec2 position{0.0f};
    glm::vec2 pressPosition{0.0f};
    glm::vec2 delta{0.0f};
};

// Implemented by components that react to pointers (buttons, toggles, sliders, game widgets).
class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    virtual void OnPointerDown(const PointerEventData&) {}
    virtual void OnPointerUp(const PointerEventData&) {}
    virtual void OnPointerClick(const PointerEventData&) {}
    virtual void OnDrag(const PointerEventData&) {}
};

class EventSystem {
public:
    // Raycast targets under a screen point, top-most first.
    static std::vector<Graphic*> RaycastAll(World& world, glm::vec2 screenPoint);
    // Handles Input's pointer events of this frame and raises Input::OnBack on back.
    static void Process(World& world);
    // Forgets presses in progress and the keyboard focus (scene changes, tests).
    static void Reset();

    // Keyboard focus. Navigation runs while a KeyboardNavigation component is enabled: the arrow keys
    // move the focus to the nearest reachable, interactable Selectable that way, Enter and Space press
    // it (OnSubmit). What an overlay covers is not reachable, so it takes no focus and no press.
    static Selectable* Selected();
    static void SetSelected(Selectable* selectable);
    // The ring shows once the keyboard moved or pressed, until the next pointer press.
    static bool FocusVisible();
    static bool NavigationEnabled();
    // The top-most raycast target at the point is on the node or below it: nothing covers it there.
    // Allocates nothing (the hands-free hit test asks every frame).
    static bool IsReachable(World& world, const Node& node, glm::vec2 screenPoint);
    // Active, enabled, interactable and reachable at its centre.
    static bool CanFocus(World& world, const Selectable& selectable);
    // The focusable Selectable nearest `from` in a direction (a unit vector, y up), or null.
    static Selectable* FindNeighbour(World& world, const Selectable& from, glm::vec2 direction);
    // Where the focus goes when there is none: a focusable selectOnEnable Selectable, else the top-left one.
    static Selectable* FindDefault(World& world);
    // Draws the focus ring over everything (the render hook, after the canvases).
    static void DrawFocusRing(World& world, Display& display);
};

}  // namespace Engine
