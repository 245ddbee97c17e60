/*
 * Shows hold progress by sizing, filling and turning parts that the scene supplies; unset parts
 * are skipped. Layout applies what depends on size, outline, corners, origin or direction and ends
 * in UpdateFill, which sets the fill, the bar angles and the visibility. The setters for amount
 * and hiding therefore need only UpdateFill, while the others run Layout. OnLateUpdate repeats
 * Layout when the node's rectangle has changed size, but does not notice fields written directly.
 */
#include "ui/holdbutton/outlined_pie_fill_circle.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "engine/node.h"

namespace Kinetra::UI::PointTracking {

namespace {
// Indexed by PieOrigin's value in both conversions, so the order must match the enum.
constexpr std::array<const char*, 4> OriginNames{"Bottom", "Right", "Top", "Left"};
}

void to_json(nlohmann::json& json, PieCorners corners) { json = corners == PieCorners::Smooth ? "Smooth" : "Sharp"; }

void from_json(const nlohmann::json& json, PieCorners& corners) {
    const std::string name = json.get<std::string>();
    if (name == "Smooth") corners = PieCorners::Smooth;
    else if (name == "Sharp") corners = PieCorners::Sharp;
    else throw std::runtime_error("unknown corners '" + name + "' (Smooth or Sharp)");
}

void to_json(nlohmann::json& json, PieOrigin origin) { json = OriginNames[static_cast<std::size_t>(origin)]; }

// Matches whole names, case included; origin keeps its value if none fits.
void from_json(const nlohmann::json& json, PieOrigin& origin) {
    const std::string name = json.get<std::string>();
    for (std::size_t index = 0; index < OriginNames.size(); ++index)
        if (name == OriginNames[index]) {
            origin = static_cast<PieOrigin>(index);
            return;
        }
    throw std::runtime_error("unknown fill origin '" + name + "' (Bottom, Right, Top or Left)");
}

void OutlinedPieFillCircle::SetOutlineWidth(float width) {
    outlineWidth = width;
    Layout();
}
void OutlinedPieFillCircle::SetFillAmount(float amount) {
    fillAmount = std::clamp(amount, 0.0f, 1.0f);
    UpdateFill();
}
void OutlinedPieFillCircle::SetFillOrigin(PieOrigin origin) {
    fillOrigin = origin;
    Layout();
}
void OutlinedPieFillCircle::SetClockwise(bool value) {
    clockwise = value;
    Layout();
}
void OutlinedPieFillCircle::SetCorners(PieCorners value) {
    corners = value;
    Layout();
}
void OutlinedPieFillCircle::SetHideWhenEmpty(bool value) {
    hideWhenEmpty = value;
    UpdateFill();
}

void OutlinedPieFillCircle::OnCreate() { Layout(); }

void OutlinedPieFillCircle::OnLateUpdate() {
    const auto* rect = GetNode().GetComponent<Engine::RectTransform>();
    if (rect && rect->Size() != laidOutSize) Layout();
}

void OutlinedPieFillCircle::Layout() {
    const auto* rect = GetNode().GetComponent<Engine::RectTransform>();
    const glm::vec2 size = rect ? rect->Size() : glm::vec2(0.0f);
    laidOutSize = size;
    // A negative width is laid out as 0, though outlineWidth keeps it.
    const float outline = std::max(outlineWidth, 0.0f);
    const auto setSize = [](Engine::RectTransform* part, glm::vec2 partSize) {
        if (!part) return;
        part->anchorMin = part->anchorMax = glm::vec2(0.5f);
        part->sizeDelta = partSize;
    };
    // Leaves half an outline free on each side: size 100 with outline 5 gives a disc of 95, inset
    // by 2.5.
    if (Engine::Image* fill = fillArea.Get()) setSize(fill->GetRectTransform(), size - glm::vec2(outline));
    setSize(center.Get(), glm::vec2(outline));
    // At height 100 and outline 5 this is 25, which the bars below cap at 2.5, half their width.
    const float radius = corners == PieCorners::Smooth ? size.y * 0.25f : 0.0f;
    for (Engine::RectTransform* bar : {stillBar.Get(), movingBar.Get()}) {
        setSize(bar, {outline, size.y * 0.5f});
        // The engine rounds every corner; on a bar as narrow as the outline that reads as one rounded end.
        if (bar)
            if (auto* image = bar->GetNode().GetComponent<Engine::Image>()) image->cornerRadius = std::min(radius, outline * 0.5f);
    }
    for (Engine::Image* radial : {fillArea.Get(), curvedOutline.Get()}) {
        if (!radial) continue;
        radial->type = Engine::ImageType::Filled;
        radial->fillMethod = Engine::FillMethod::Radial360;
        radial->fillClockwise = clockwise;
        // The number is passed on unchanged, so PieOrigin and the engine's FillOrigin must number
        // the sides alike.
        radial->fillOrigin = static_cast<Engine::FillOrigin>(fillOrigin);
    }
    UpdateFill();
}

void OutlinedPieFillCircle::UpdateFill() {
    // Clamped again because scene data can set the field without SetFillAmount.
    fillAmount = std::clamp(fillAmount, 0.0f, 1.0f);
    for (Engine::Image* radial : {fillArea.Get(), curvedOutline.Get()})
        if (radial) radial->fillAmount = fillAmount;
    // Positive angles turn counterclockwise, so a clockwise fill runs negative. Each case adds the
    // still bar's angle, less a full turn except for Top: a clockwise quarter from Left gives -90
    // - 270 = -360, so the moving bar points up while the still one points left.
    const float moving = fillAmount * 360.0f * (clockwise ? -1.0f : 1.0f);
    switch (fillOrigin) {
    case PieOrigin::Top: stillAngle = 0; movingAngle = moving; break;
    case PieOrigin::Left: stillAngle = 90; movingAngle = moving - 270; break;
    case PieOrigin::Bottom: stillAngle = 180; movingAngle = moving - 180; break;
    case PieOrigin::Right: stillAngle = 270; movingAngle = moving - 90; break;
    }
    const auto roll = [](Engine::RectTransform* bar, float degrees) {
        if (bar) bar->GetNode().SetRotation(glm::angleAxis(glm::radians(degrees), glm::vec3(0, 0, 1)));
    };
    roll(stillBar.Get(), stillAngle);
    roll(movingBar.Get(), movingAngle);
    // The clamp above turns anything below 0 into exactly 0, so the equality test is enough. The
    // radial images are not switched off, as a fill of 0 leaves nothing of them to see.
    const bool shown = !(fillAmount == 0.0f && hideWhenEmpty);
    for (Engine::RectTransform* part : {center.Get(), stillBar.Get(), movingBar.Get()})
        if (part && part->GetNode().ActiveSelf() != shown) part->GetNode().SetActive(shown);
}

}  // namespace Kinetra::UI::PointTracking
