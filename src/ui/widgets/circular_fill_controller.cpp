/*
 * Draws a value as a radial fill with a cap at its end. SetFill remaps the value once and uses the
 * result for the bar, its highlight and the cap position, so they stay aligned. SetGlow blends the
 * bar and highlight colours separately from the fill. OnCreate scales the bar width to the ring's
 * real size before the first SetFill, which needs that width to place the cap.
 */
#include "ui/widgets/circular_fill_controller.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/node.h"

namespace Kinetra::UI::Scenes::MainMenu::Leaderboard {
namespace {

Engine::Color Mix(const Engine::Color& a, const Engine::Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace

float CircularFillController::Remap(float value, float lowerStart, float lowerEnd, float upperStart, float upperEnd) {
    // With the defaults, 0.01 gives 0.06 + 0.4 × (0.025 - 0.06) = 0.046, and 0.875 gives 0.75 +
    // 0.5 × 0.19 = 0.845. Values from 0.025 to 0.75 pass unchanged, and both ends join that range
    // without a jump.
    float f = std::clamp(value, 0.0f, 1.0f);
    if (f < lowerEnd) f = lowerStart + f / lowerEnd * (lowerEnd - lowerStart);
    else if (f > upperStart) f = upperStart + (f - upperStart) / (1.0f - upperStart) * (upperEnd - upperStart);
    return f;
}

glm::vec2 CircularFillController::EndCapPosition(float shownFill, float ringHeight, float width) {
    // Puts the cap on the middle of the bar's thickness: height 512 and width 45 give 233.5. A
    // fill of 0 lands at the top and 0.25 at the right.
    const float radius = ringHeight / 2.0f - width / 2.0f;
    // Clockwise from the top.
    const float angle = (1.0f - shownFill + 0.25f) * glm::two_pi<float>();
    return {std::cos(angle) * radius, std::sin(angle) * radius};
}

float CircularFillController::RingHeight() const {
    const auto* rect = fillBar ? fillBar->GetNode().GetComponent<Engine::RectTransform>() : nullptr;
    return rect ? rect->sizeDelta.y : baseSize;
}

void CircularFillController::OnCreate() {
    const float size = std::nearbyint(RingHeight());
    scale = size / baseSize;
    // Multiplies the field in place, so this must run just once per component.
    barWidth *= scale;
    if (fillBar) {
        fillBar->type = Engine::ImageType::Filled;
        fillBar->fillMethod = Engine::FillMethod::Radial360;
        fillBar->fillOrigin = Engine::FillOrigin::Top;
        fillBar->fillClockwise = true;
    }
    if (endCapRoot) endCapRoot->sizeDelta = {barWidth, barWidth};
    SetFill(0);
    SetGlow(0);
}

void CircularFillController::SetFill(float value) {
    // Nothing scored draws no ring at all: the remap would show a stub with a cap for 0.
    const bool empty = !(value > 0.0f);
    shownFill_ = empty ? 0.0f : Remap(value, lowerRemapStart, lowerRemapEnd, upperRemapStart, upperRemapEnd);
    if (fillBar) fillBar->fillAmount = shownFill_;
    if (fillBarHighlightVisual) fillBarHighlightVisual->fillAmount = shownFill_;
    if (endCapRoot) {
        endCapRoot->GetNode().SetActive(!empty);
        endCapRoot->anchoredPosition = EndCapPosition(shownFill_, RingHeight(), barWidth);
    }
    if (endCapHighlightVisual) endCapHighlightVisual->GetNode().SetActive(!empty);
}

void CircularFillController::SetGlow(float value) {
    glow_ = std::clamp(value, 0.0f, 1.0f);
    const Engine::Color bar = Mix(fillBarBaseColor, fillBarMaxColor, glow_);
    const Engine::Color highlight = Mix(highlightBaseColor, highlightMaxColor, glow_);
    if (fillBar) fillBar->color = bar;
    if (endCapVisual) endCapVisual->color = bar;
    if (fillBarHighlightVisual) fillBarHighlightVisual->color = highlight;
    if (endCapHighlightVisual) endCapHighlightVisual->color = highlight;
}

}  // namespace Kinetra::UI::Scenes::MainMenu::Leaderboard
