// Conveniences on UI rectangles and canvases: world rectangles, sizes with the current anchors,
// placement from screen coordinates, overlap; canvas cameras (none: every canvas here is a screen
// overlay); graphic alpha.
#pragma once

#include <glm/glm.hpp>

#include "engine/render/screen.h"

namespace Engine {
class Canvas;
class Graphic;
class Node;
class RectTransform;
}  // namespace Engine

namespace Orvo::CommonToolkit::Transformation {

class RectTransformExtensions {
public:
    static Engine::RectTransform* GetParentRect(const Engine::RectTransform& rect);
    // From the world bottom-left corner to the world top-right corner.
    static Engine::Rect GetWorldRect(const Engine::RectTransform& rect);
    static Engine::Canvas* FindCanvas(const Engine::RectTransform& rect);
    static void SetSizeWithCurrentAnchors(Engine::RectTransform& rect, float width, float height);
    // Covers a screen rectangle (pixels, y up): its centre and size converted into the canvas.
    static void SetFromScreenRect(Engine::RectTransform& rect, Engine::Rect screenRect, const Engine::Canvas& canvas);
    static void SetFromScreenPosition(Engine::RectTransform& rect, glm::vec2 screenPosition, const Engine::Canvas& canvas);
    // Moves to the canvas origin (z 0), then adds `position` to the anchored position.
    static void SetFromCanvasSpacePosition(Engine::RectTransform& rect, glm::vec2 position, const Engine::Canvas& canvas);
    static bool Overlaps(const Engine::RectTransform& rect, const Engine::RectTransform& other);
};

class CanvasExtensions {
public:
    // Canvases here are screen overlays and have no camera: always null.
    static const Engine::Node* GetCamera(const Engine::Canvas& canvas);
    static void GetRectAndCamera(const Engine::Canvas& canvas, Engine::RectTransform*& rect, const Engine::Node*& camera);
};

class GraphicExtensions {
public:
    static void SetAlpha(Engine::Graphic& graphic, float alpha);
};

}  // namespace Orvo::CommonToolkit::Transformation
