/*
 * Fits UI canvases to the screen and answers questions about a node by walking up through its
 * parents. A root canvas gets a rectangle of screen size divided by the scale factor and a local
 * scale of that same factor, so the two cancel out and UI world units are screen pixels. The mask
 * test relies on this when it compares a screen point with world rectangles. Group and mask
 * results are not cached; each call walks the parents again.
 */
#include "engine/render/canvas.h"

#include <cmath>

#include "engine/errors.h"
#include "engine/node.h"
#include "engine/render/rect_transform.h"
#include "engine/render/screen.h"

namespace Engine {

// Every canvas met on the way up overwrites the last, so the outermost one wins; null when neither
// the node nor a parent has one.
Canvas* Canvas::RootCanvasOf(const Node& node) {
    Canvas* root = nullptr;
    for (const Node* current = &node; current; current = current->Parent())
        if (Canvas* canvas = current->GetComponent<Canvas>()) root = canvas;
    return root;
}

bool Canvas::IsRootCanvas() const {
    const Node* parent = GetNode().Parent();
    return !parent || !RootCanvasOf(*parent);
}

void Canvas::OnCreate() {
    // FitToScreen returns without doing anything when there is no RectTransform, so it has to be
    // added first.
    if (!GetNode().GetComponent<RectTransform>()) GetNode().AddComponent<RectTransform>();
    if (IsRootCanvas()) FitToScreen();
}

float Canvas::ScaleFactor() const {
    const CanvasScaler* scaler = GetNode().GetComponent<CanvasScaler>();
    if (!scaler || !scaler->Enabled()) return 1.0f;
    return scaler->ScaleFactorFor({static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())});
}

void Canvas::FitToScreen() {
    auto* rect = GetNode().GetComponent<RectTransform>();
    if (!rect || !IsRootCanvas()) return;
    // Settle any outside move of the node first, so that the fields set below are final.
    rect->ApplyLayout();
    const float scale = ScaleFactor();
    const glm::vec2 screen(static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height()));
    rect->anchorMin = rect->anchorMax = glm::vec2(0.0f);
    rect->pivot = glm::vec2(0.5f);
    // On a 1920x1080 screen with scale 1.5 the size is 1280x720, and the local scale set below
    // brings it back to 1920x1080. The centre pivot then sits at (960, 540).
    rect->sizeDelta = screen / scale;
    rect->anchoredPosition = screen * 0.5f;
    Node& node = GetNode();
    node.SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    node.SetLocalScale(glm::vec3(scale, scale, 1.0f));
    rect->ApplyLayout();
}

glm::vec2 Canvas::CanvasSize() const {
    const auto* rect = GetNode().GetComponent<RectTransform>();
    return rect ? rect->Size() : glm::vec2(0.0f);
}

glm::vec2 Canvas::ScreenToCanvas(glm::vec2 screenPoint) const { return screenPoint / ScaleFactor(); }

glm::vec2 Canvas::CanvasToScreen(glm::vec2 canvasPoint) const { return canvasPoint * ScaleFactor(); }

float CanvasScaler::ScaleFactorFor(glm::vec2 screenSize) const {
    switch (uiScaleMode) {
    case ScaleMode::ConstantPixelSize: return scaleFactor > 0 ? scaleFactor : 1.0f;
    case ScaleMode::ScaleWithScreenSize: {
        if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screenSize.x <= 0 || screenSize.y <= 0)
            return 1.0f;
        // Logarithmic blend, so that matching halfway treats doubling and halving alike.
        const float logWidth = std::log2(screenSize.x / referenceResolution.x);
        // With a 1920x1080 reference, a 3840x540 screen gives logs of 1 and -1; matching at 0.5
        // gives 0, so the factor is 1, where a plain average of 2 and 0.5 would give 1.25.
        const float logHeight = std::log2(screenSize.y / referenceResolution.y);
        return std::exp2(logWidth + (logHeight - logWidth) * matchWidthOrHeight);
    }
    }
    throw NotImplementedError::For(uiScaleMode);
}

float CanvasGroup::EffectiveAlpha(const Node& node) {
    float alpha = 1.0f;
    for (const Node* current = &node; current; current = current->Parent()) {
        const CanvasGroup* group = current->GetComponent<CanvasGroup>();
        // A disabled group is skipped whole, including its ignoreParentGroups.
        if (!group || !group->Enabled()) continue;
        alpha *= group->alpha;
        // The group's own alpha is already multiplied in here; only the groups above it are left
        // out.
        if (group->ignoreParentGroups) break;
    }
    return alpha;
}

bool CanvasGroup::IsInteractable(const Node& node) {
    for (const Node* current = &node; current; current = current->Parent()) {
        const CanvasGroup* group = current->GetComponent<CanvasGroup>();
        if (!group || !group->Enabled()) continue;
        if (!group->interactable) return false;
        if (group->ignoreParentGroups) break;
    }
    return true;
}

bool CanvasGroup::BlocksRaycasts(const Node& node) {
    for (const Node* current = &node; current; current = current->Parent()) {
        const CanvasGroup* group = current->GetComponent<CanvasGroup>();
        if (!group || !group->Enabled()) continue;
        if (!group->blocksRaycasts) return false;
        if (group->ignoreParentGroups) break;
    }
    return true;
}

bool RectMask2D::IsVisibleThroughMasks(const Node& node, glm::vec2 screenPoint) {
    // The walk starts at the parent, so a mask never hides the node that carries it.
    for (const Node* current = node.Parent(); current; current = current->Parent()) {
        const RectMask2D* mask = current->GetComponent<RectMask2D>();
        if (!mask || !mask->Enabled()) continue;
        const RectTransform* rect = current->GetComponent<RectTransform>();
        if (rect && !rect->WorldRect().Contains(screenPoint)) return false;
    }
    return true;
}

}  // namespace Engine
