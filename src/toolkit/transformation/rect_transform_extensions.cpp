/*
 * Measures and places UI rectangles across screen, canvas-local and world space. Screen input is
 * first converted to the canvas's local space, then carried to world space by the canvas node's
 * transform. Functions that adjust anchoredPosition afterwards finish with ApplyLayout.
 */
#include "toolkit/transformation/rect_transform_extensions.h"

#include <algorithm>

#include "engine/node.h"
#include "engine/render/canvas.h"
#include "engine/render/graphic.h"
#include "engine/render/rect_transform.h"

namespace Orvo::CommonToolkit::Transformation {
namespace {
glm::vec2 ScreenToCanvasLocal(const Engine::Canvas& canvas, glm::vec2 screenPoint) {
    const auto* canvasRect = canvas.GetNode().GetComponent<Engine::RectTransform>();
    glm::vec2 local(0.0f);
    // Without a RectTransform on the canvas the result stays (0, 0), the canvas's local origin.
    if (canvasRect) canvasRect->ScreenPointToLocalPoint(screenPoint, local);
    return local;
}
}  // namespace

Engine::RectTransform* RectTransformExtensions::GetParentRect(const Engine::RectTransform& rect) { return rect.ParentRect(); }

Engine::Rect RectTransformExtensions::GetWorldRect(const Engine::RectTransform& rect) {
    const auto corners = rect.GetWorldCorners();
    // Corners 0 and 2 are taken as minimum and maximum and z is dropped, which presumes a
    // rectangle that is not rotated or mirrored.
    return Engine::Rect::FromMinMax(glm::vec2(corners[0]), glm::vec2(corners[2]));
}

Engine::Canvas* RectTransformExtensions::FindCanvas(const Engine::RectTransform& rect) {
    return rect.GetNode().GetComponentInParent<Engine::Canvas>();
}

void RectTransformExtensions::SetSizeWithCurrentAnchors(Engine::RectTransform& rect, float width, float height) {
    rect.SetSizeWithCurrentAnchors(Engine::Axis::Horizontal, width);
    rect.SetSizeWithCurrentAnchors(Engine::Axis::Vertical, height);
}

void RectTransformExtensions::SetFromScreenRect(Engine::RectTransform& rect, Engine::Rect screenRect, const Engine::Canvas& canvas) {
    const glm::vec2 min = ScreenToCanvasLocal(canvas, screenRect.Min());
    const glm::vec2 max = ScreenToCanvasLocal(canvas, screenRect.Max());
    // The absolute value keeps the size positive even if the conversion swaps the order of the
    // corners on an axis.
    const glm::vec2 size = glm::abs(max - min);
    // The size must be set before the pivot shift below, which reads rect.Size().
    SetSizeWithCurrentAnchors(rect, size.x, size.y);
    const glm::vec3 centre = canvas.GetNode().TransformPoint(glm::vec3((min + max) * 0.5f, 0.0f));
    // With pivot (0, 0) and size 200 by 100 the shift is (-100, -50); with a centred pivot it is
    // zero.
    rect.SetWorldPosition(centre);
    // The pivot may not be the centre: shift so that the centre lands on the rectangle's centre.
    rect.anchoredPosition += (rect.pivot - glm::vec2(0.5f)) * rect.Size();
    rect.ApplyLayout();
}

void RectTransformExtensions::SetFromScreenPosition(Engine::RectTransform& rect, glm::vec2 screenPosition, const Engine::Canvas& canvas) {
    const glm::vec2 local = ScreenToCanvasLocal(canvas, screenPosition);
    rect.SetWorldPosition(canvas.GetNode().TransformPoint(glm::vec3(local, 0.0f)));
}

void RectTransformExtensions::SetFromCanvasSpacePosition(Engine::RectTransform& rect, glm::vec2 position, const Engine::Canvas& canvas) {
    glm::vec3 origin = canvas.GetNode().Position();
    origin.z = 0;
    // Moving to the canvas origin first makes `position` an offset from there, whatever the
    // anchors are and wherever the rectangle was before.
    rect.SetWorldPosition(origin);
    rect.anchoredPosition += position;
    rect.ApplyLayout();
}

bool RectTransformExtensions::Overlaps(const Engine::RectTransform& rect, const Engine::RectTransform& other) {
    const Engine::Rect a = GetWorldRect(rect);
    const Engine::Rect b = GetWorldRect(other);
    // Strict comparisons mean that touching edges do not overlap: a rectangle spanning x 0 to 10
    // misses one that starts at 10.
    return a.x + a.width > b.x && a.x < b.x + b.width && a.y + a.height > b.y && a.y < b.y + b.height;
}

// Answers null for every canvas, so GetRectAndCamera sets its camera to null as well.
const Engine::Node* CanvasExtensions::GetCamera(const Engine::Canvas&) { return nullptr; }

void CanvasExtensions::GetRectAndCamera(const Engine::Canvas& canvas, Engine::RectTransform*& rect, const Engine::Node*& camera) {
    // Callers must expect null here for a canvas node without a RectTransform.
    rect = canvas.GetNode().GetComponent<Engine::RectTransform>();
    camera = GetCamera(canvas);
}

// Stores alpha as given, without clamping, and leaves the other colour channels alone.
void GraphicExtensions::SetAlpha(Engine::Graphic& graphic, float alpha) { graphic.color.a = alpha; }

}  // namespace Orvo::CommonToolkit::Transformation
