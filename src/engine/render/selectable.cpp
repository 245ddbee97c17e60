/*
 * Implements the widgets' state changes and their looks. Pointer, keyboard and direct calls meet
 * in Press, SetIsOn and SetValue; the last two notify only on a real change. Late updates then
 * derive tints, check marks and slider anchors from the current fields, so fields written directly
 * also show up. Keyboard navigation components share one list, ordered by when they were enabled.
 */
#include "engine/render/selectable.h"

#include <algorithm>
#include <cmath>

#include "engine/node.h"
#include "engine/render/canvas.h"
#include "engine/render/graphic.h"
#include "engine/render/rect_transform.h"

namespace Engine {

bool Selectable::IsInteractable() const { return interactable && CanvasGroup::IsInteractable(GetNode()); }

void Selectable::OnCreate() {
    // Only fills a gap: a target that is already set is kept.
    if (!targetGraphic) targetGraphic = GetNode().GetComponent<Graphic>();
}

void Selectable::OnEnable() {
    if (selectOnEnable) EventSystem::SetSelected(this);
}

void Selectable::OnLateUpdate() {
    Graphic* target = targetGraphic.Get();
    if (!target) return;
    // Disabled wins over pressed, so a widget disabled in mid-press shows as disabled at once.
    target->stateTint = !IsInteractable() ? disabledColor : pressed_ ? pressedColor : normalColor;
}

void Selectable::OnPointerDown(const PointerEventData&) { pressed_ = IsInteractable(); }
void Selectable::OnPointerUp(const PointerEventData&) { pressed_ = false; }

void Button::Press() {
    // The check sits here rather than in the callers, so clicks, Enter and direct calls obey the
    // same rule.
    if (IsActiveAndEnabled() && IsInteractable()) onClick.Invoke();
}

void Button::OnPointerClick(const PointerEventData&) { Press(); }

void Toggle::SetIsOn(bool value) {
    // Returning early keeps a listener that sets the same value again from recursing.
    if (value == isOn) return;
    isOn = value;
    onValueChanged.Invoke(isOn);
}

void Toggle::SetIsOnWithoutNotify(bool value) { isOn = value; }

void Toggle::OnPointerClick(const PointerEventData&) {
    if (IsActiveAndEnabled() && IsInteractable()) SetIsOn(!isOn);
}

void Toggle::OnLateUpdate() {
    // The base call keeps the tint up to date; this override would otherwise replace it.
    Selectable::OnLateUpdate();
    if (Graphic* check = graphic.Get()) check->SetEnabled(isOn);
}

float Slider::NormalizedValue() const {
    // Avoids dividing by zero on an empty range. A reversed range works: from 10 to 0, a value of
    // 2.5 gives 0.75.
    if (maxValue == minValue) return 0;
    return std::clamp((value - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

bool Slider::OnNavigate(glm::vec2 navigation) {
    const bool horizontal = direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft;
    const float along = horizontal ? navigation.x : navigation.y;
    // Movement across the slider's axis is not used, so the caller can move the focus instead.
    if (along == 0 || !IsInteractable()) return false;
    const bool reversed = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
    const float step = wholeNumbers ? 1.0f : (maxValue - minValue) * 0.1f;
    // On a right-to-left slider, pressing right makes both sides of the comparison true, so the
    // value steps down. At either end the clamp absorbs the step, yet the key still counts as
    // used.
    SetValue(value + ((along > 0) != reversed ? step : -step));
    return true;
}

void Slider::SetNormalizedValue(float normalized) { SetValue(minValue + (maxValue - minValue) * std::clamp(normalized, 0.0f, 1.0f)); }

void Slider::SetValue(float newValue) {
    // std::clamp needs its bounds in order, and minValue may be the larger one.
    const float low = std::min(minValue, maxValue);
    const float high = std::max(minValue, maxValue);
    float clamped = std::clamp(newValue, low, high);
    if (wholeNumbers) clamped = std::round(clamped);
    if (clamped == value) return;
    value = clamped;
    // The anchors move before the event, so listeners see visuals that match the new value.
    UpdateVisuals();
    onValueChanged.Invoke(value);
}

void Slider::UpdateFromPointer(glm::vec2 screenPoint) {
    if (!IsInteractable()) return;
    const RectTransform* area = nullptr;
    // The handle's and fill's anchors are fractions of their parent, so measuring the pointer in
    // that same rectangle puts the handle under it.
    if (RectTransform* handle = handleRect.Get()) area = handle->ParentRect();
    if (!area)
        if (RectTransform* fill = fillRect.Get()) area = fill->ParentRect();
    if (!area) area = GetNode().GetComponent<RectTransform>();
    if (!area) return;
    glm::vec2 local(0.0f);
    if (!area->ScreenPointToLocalPoint(screenPoint, local)) return;
    const Rect rect = area->GetRect();
    const bool horizontal = direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft;
    const float length = horizontal ? rect.width : rect.height;
    if (length <= 0) return;
    // With rect.x at -100, a width of 200 and local.x at 50 this gives 0.75, or 0.25 once
    // reversed. Points beyond the ends are clamped by SetNormalizedValue.
    float normalized = horizontal ? (local.x - rect.x) / rect.width : (local.y - rect.y) / rect.height;
    if (direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom) normalized = 1 - normalized;
    SetNormalizedValue(normalized);
}

void Slider::OnPointerDown(const PointerEventData& data) {
    Selectable::OnPointerDown(data);
    UpdateFromPointer(data.position);
}

void Slider::OnDrag(const PointerEventData& data) { UpdateFromPointer(data.position); }

void Slider::OnLateUpdate() {
    Selectable::OnLateUpdate();
    UpdateVisuals();
}

void Slider::UpdateVisuals() {
    const float normalized = NormalizedValue();
    const bool reversed = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
    const int axis = direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft ? 0 : 1;
    if (RectTransform* fill = fillRect.Get()) {
        glm::vec2 min(0.0f);
        glm::vec2 max(1.0f);
        // Reversed at 0.25, the fill spans 0.75 to 1 along the axis.
        if (reversed) min[axis] = 1 - normalized;
        else max[axis] = normalized;
        fill->anchorMin = min;
        fill->anchorMax = max;
    }
    if (RectTransform* handle = handleRect.Get()) {
        glm::vec2 min(0.0f);
        glm::vec2 max(1.0f);
        // Equal anchors pin the handle to one point along the axis, while it still spans 0 to 1
        // across it.
        min[axis] = max[axis] = reversed ? 1 - normalized : normalized;
        handle->anchorMin = min;
        handle->anchorMax = max;
    }
}

namespace {
std::vector<Live<KeyboardNavigation>>& EnabledNavigations() {
    static std::vector<Live<KeyboardNavigation>> enabled;
    return enabled;
}
}  // namespace

void KeyboardNavigation::OnEnable() { EnabledNavigations().emplace_back(this); }

void KeyboardNavigation::OnDisable() {
    // Dead entries are dropped along with this one.
    std::erase_if(EnabledNavigations(), [this](const Live<KeyboardNavigation>& item) { return !item || item.Get() == this; });
}

KeyboardNavigation* KeyboardNavigation::Active() {
    auto& enabled = EnabledNavigations();
    std::erase_if(enabled, [](const Live<KeyboardNavigation>& item) { return !item; });
    // When the last enabled one goes away, the one enabled before it takes over again.
    return enabled.empty() ? nullptr : enabled.back().Get();
}

}  // namespace Engine
