// Canvases: the roots of UI drawing. A root canvas covers the screen (its rectangle is the screen
// divided by the scale factor, placed so that UI world space equals screen pixels); everything under
// it draws in hierarchy order, parents before children, earlier siblings first.
//   CanvasScaler  scale factor: constant, or matched to a reference resolution
//   CanvasGroup   alpha and interactability for a whole subtree
//   RectMask2D    clips its subtree to its rectangle (scrolling lists)
#pragma once

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "engine/component.h"
#include "engine/render/json_types.h"

namespace Engine {

class RectTransform;

class Canvas : public Component {
public:
    // Root canvases draw in ascending order; equal orders in hierarchy order.
    int sortingOrder = 0;

    // The nearest root canvas above (or at) a node.
    static Canvas* RootCanvasOf(const Node& node);
    bool IsRootCanvas() const;
    float ScaleFactor() const;
    // Sets the canvas rectangle from the screen and the scaler (done before every draw).
    void FitToScreen();
    // Screen pixels to canvas units (origin bottom-left of the canvas) and back.
    glm::vec2 ScreenToCanvas(glm::vec2 screenPoint) const;
    glm::vec2 CanvasToScreen(glm::vec2 canvasPoint) const;
    glm::vec2 CanvasSize() const;

    void OnCreate() override;

    template <typename Builder>
    static void Reflect(Builder& type) {
        type.Field("sortingOrder", &Canvas::sortingOrder);
    }
};

enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
NLOHMANN_JSON_SERIALIZE_ENUM(ScaleMode, {{ScaleMode::ConstantPixelSize, "ConstantPixelSize"},
                                         {ScaleMode::ScaleWithScreenSize, "ScaleWithScreenSize"}})

class CanvasScaler : public Component {
public:
    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    float scaleFactor = 1;
    glm::vec2 referenceResolution{1920.0f, 1080.0f};
    // 0 matches the width, 1 the height, between blends them logarithmically.
    float matchWidthOrHeight = 0;

    float ScaleFactorFor(glm::vec2 screenSize) const;

    template <typename Builder>
    static void Reflect(Builder& type) {
        type.Field("uiScaleMode", &CanvasScaler::uiScaleMode)
            .Field("scaleFactor", &CanvasScaler::scaleFactor)
            .Field("referenceResolution", &CanvasScaler::referenceResolution)
            .Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight);
    }
};

class CanvasGroup : public Component {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    // Groups above do not change what this one says.
    bool ignoreParentGroups = false;

    // Alpha of a node after every enclosing group.
    static float EffectiveAlpha(const Node& node);
    // False when any enclosing group turns interaction (or raycasts) off.
    static bool IsInteractable(const Node& node);
    static bool BlocksRaycasts(const Node& node);

    template <typename Builder>
    static void Reflect(Builder& type) {
        type.Field("alpha", &CanvasGroup::alpha)
            .Field("interactable", &CanvasGroup::interactable)
            .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
            .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
    }
};

class RectMask2D : public Component {
public:
    // Whether a screen point lies inside every mask above a node (input stops at masks too).
    static bool IsVisibleThroughMasks(const Node& node, glm::vec2 screenPoint);
};

}  // namespace Engine
