/*
 * Drives three independent UI components. SafeArea turns the screen's safe rectangle into anchors
 * on creation, on start and after a change of screen size. FPS gathers frames until a second has
 * passed, then writes the count and its colour to the label. The fitter sizes its own node's
 * rectangle, one axis at a time, from the layout sizes.
 */
#include "toolkit/transformation/ui_tools.h"

#include <algorithm>
#include <string>

#include "engine/node.h"
#include "engine/render/rect_transform.h"
#include "engine/render/screen.h"
#include "engine/render/text.h"
#include "engine/render/ui_renderer.h"
#include "engine/world.h"
#include "toolkit/rendering/color_extensions.h"

namespace Orvo::CommonToolkit::UITools {

bool SafeArea::Calculate() {
    Engine::RectTransform* target = targetRect.Get();
    if (!target) return false;
    const float width = static_cast<float>(Engine::Screen::Width());
    const float height = static_cast<float>(Engine::Screen::Height());
    const Engine::Rect safe = Engine::Screen::SafeArea();
    // Checked before any write, so a refused call leaves the old anchors; it also rules out
    // dividing by a zero screen size.
    if (safe.width > width || safe.height > height || width <= 0 || height <= 0) return false;
    // Anchors are fractions of the screen: with height 2000, y 100 and a safe height of 1800 they
    // run from 0.05 to 0.95. A side switched off goes to the screen edge, 0 or 1.
    target->anchorMin = {left ? safe.x / width : 0.0f, bottom ? safe.y / height : 0.0f};
    target->anchorMax = {right ? (safe.x + safe.width) / width : 1.0f, top ? (safe.y + safe.height) / height : 1.0f};
    target->ApplyLayoutUpwards();
    return true;
}

void SafeArea::OnCreate() {
    MonoIdentifiable::OnCreate();
    if (!targetRect) targetRect = GetNode().GetComponent<Engine::RectTransform>();
    Calculate();
}

void SafeArea::OnStart() { Calculate(); }

void SafeArea::OnUpdate() {
    // The size is cached only after a successful Calculate, so a refused one is tried again on the
    // next update.
    if ((Engine::Screen::Width() != cachedWidth || Engine::Screen::Height() != cachedHeight) && Calculate()) {
        cachedWidth = Engine::Screen::Width();
        cachedHeight = Engine::Screen::Height();
    }
}

void to_json(nlohmann::json& value, const FpsThreshold& threshold) {
    value = {{"threshold", threshold.threshold}, {"color", threshold.color}};
}

void from_json(const nlohmann::json& value, FpsThreshold& threshold) {
    threshold.threshold = value.value("threshold", 60);
    threshold.color = value.value("color", Engine::Color::White());
}

std::vector<FpsThreshold> FPS::DefaultThresholds() {
    return {{0, {1, 0, 0, 1}}, {30, Rendering::ColorConstants::orange}, {60, {1, 235.0f / 255.0f, 4.0f / 255.0f, 1}}, {90, {0, 1, 0, 1}}};
}

Engine::Color FPS::ColorFor(int framesPerSecond) const {
    // Sorted in a copy, since the method is const and the thresholds may be listed in any order.
    std::vector<FpsThreshold> ordered = thresholds;
    std::stable_sort(ordered.begin(), ordered.end(), [](const FpsThreshold& a, const FpsThreshold& b) { return a.threshold < b.threshold; });
    if (ordered.empty()) return invalidColor;
    const float value = static_cast<float>(framesPerSecond);
    for (std::size_t index = 0; index < ordered.size(); ++index) {
        // Stops at the first threshold not below the value: with the defaults, 45 lies halfway
        // between 30 (orange) and 60 (yellow).
        if (ordered[index].threshold < framesPerSecond) continue;
        const Engine::Color from = index > 0 ? ordered[index - 1].color : invalidColor;
        // Below the lowest threshold the range starts at the value itself, which puts the blend at
        // its invalidColor end.
        const float startValue = index > 0 ? static_cast<float>(ordered[index - 1].threshold) : value;
        return Rendering::ColorExtensions::LerpFromRangedValues(from, ordered[index].color, startValue,
                                                                static_cast<float>(ordered[index].threshold), value);
    }
    return ordered.back().color;
}

void FPS::CountFrame(float unscaledSeconds) {
    ++frameCount;
    timer += unscaledSeconds;
    if (timer < 1.0f) return;
    const int shown = debug ? debugFps : frameCount;
    if (Engine::Text* label = text.Get()) {
        label->text = "FPS: " + std::to_string(shown);
        label->color = ColorFor(shown);
    }
    frameCount = 0;
    timer = 0;
}

void FPS::OnUpdate() { CountFrame(GetWorld().Time().unscaledDeltaTime); }

void ContentSizeFitterWithMax::Fit() {
    Engine::RectTransform* rect = GetNode().GetComponent<Engine::RectTransform>();
    if (!rect) return;
    const Engine::FitMode modes[2] = {horizontalFit, verticalFit};
    const float limits[2] = {maxWidth, maxHeight};
    for (int axis = 0; axis < 2; ++axis) {
        float size = 0;
        switch (modes[axis]) {
        // Skips to the next axis, not just out of the switch, so this one keeps its size.
        case Engine::FitMode::Unconstrained: continue;
        case Engine::FitMode::MinSize: size = Engine::MinSizeOf(GetNode(), axis); break;
        case Engine::FitMode::PreferredSize:
            size = Engine::PreferredSizeOf(GetNode(), axis);
            // Only preferred sizes are capped: 500 with a limit of 300 gives 300, with the default
            // -1 it stays 500.
            if (limits[axis] > 0) size = std::min(size, limits[axis]);
            break;
        }
        rect->SetSizeWithCurrentAnchors(axis == 0 ? Engine::Axis::Horizontal : Engine::Axis::Vertical, size);
    }
}

}  // namespace Orvo::CommonToolkit::UITools
