// Facts about the output the UI lays itself out against: its size in pixels and its safe area.
// The display keeps them current; tests may set them without a display.
#pragma once

#include <glm/glm.hpp>

namespace Engine {

// An axis-aligned rectangle: x, y is the corner with the smallest coordinates.
struct Rect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;

    glm::vec2 Min() const { return {x, y}; }
    glm::vec2 Max() const { return {x + width, y + height}; }
    glm::vec2 Size() const { return {width, height}; }
    glm::vec2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool Contains(glm::vec2 point) const {
        return point.x >= x && point.y >= y && point.x < x + width && point.y < y + height;
    }
    static Rect FromMinMax(glm::vec2 min, glm::vec2 max) { return {min.x, min.y, max.x - min.x, max.y - min.y}; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// Screen coordinates are pixels with the origin at the bottom left and y up (UI world space).
class Screen {
public:
    static int Width();
    static int Height();
    static void SetSize(int width, int height);
    // The part of the screen free of cut-outs and rounded corners; the whole screen on desktops.
    static Rect SafeArea();
    // Tests and device emulation; an empty rectangle restores the whole screen.
    static void SetSafeAreaOverride(Rect area);
    static float Dpi();
};

}  // namespace Engine
