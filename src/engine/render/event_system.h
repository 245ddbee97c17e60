// Routes this frame's pointer events to widgets: the top-most raycast target under the pointer (the
// last drawn) receives the press, through the first component on it or its parents that handles
// pointers; drags go to what was pressed; a release over what was pressed is a click. Inactive
// nodes, groups that block no raycasts and masks that hide the point are skipped.
#pragma once

#include <vector>

#include <glm/glm.hpp>

namespace Engine {

class Graphic;
class Node;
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
    // Forgets presses in progress (scene changes, tests).
    static void Reset();
};

}  // namespace Engine
