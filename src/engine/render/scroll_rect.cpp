/*
 * Turns wheel, drag, bar and focus changes into one vertical offset, which is stored nowhere but
 * in the content's anchoredPosition.y. They all end in SetOffset, which clamps, writes the
 * position, moves the bar and then notifies listeners. The late update pulls the content back into
 * range after the wheel and bar have had their turn.
 */
#include "engine/render/scroll_rect.h"

#include <algorithm>

#include "engine/node.h"
#include "engine/render/input.h"
#include "engine/render/rect_transform.h"
#include "engine/world.h"

namespace Engine {

RectTransform* ScrollRect::View() const {
    if (RectTransform* view = viewport.Get()) return view;
    return GetNode().GetComponent<RectTransform>();
}

float ScrollRect::ScrollableHeight() const {
    const RectTransform* area = content.Get();
    const RectTransform* view = View();
    if (!area || !view) return 0;
    return std::max(0.0f, area->Size().y - view->Size().y);
}

float ScrollRect::Offset() const {
    const RectTransform* area = content.Get();
    return area ? area->anchoredPosition.y : 0.0f;
}

void ScrollRect::SetOffset(float offset) {
    RectTransform* area = content.Get();
    if (!area) return;
    const float clamped = std::clamp(offset, 0.0f, ScrollableHeight());
    // An unchanged offset returns without an event, so a listener that sets the same position
    // again does not loop.
    if (clamped == area->anchoredPosition.y) return;
    area->anchoredPosition.y = clamped;
    // The position must be written first, because SyncBar and the event both read it back through
    // VerticalNormalizedPosition.
    SyncBar();
    onValueChanged.Invoke(VerticalNormalizedPosition());
}

float ScrollRect::VerticalNormalizedPosition() const {
    const float range = ScrollableHeight();
    // With a range of 200, an offset of 50 gives 0.75. The test also avoids dividing by zero when
    // the content fits.
    return range <= 0 ? 1.0f : 1.0f - Offset() / range;
}

void ScrollRect::SetVerticalNormalizedPosition(float position) {
    SetOffset((1.0f - std::clamp(position, 0.0f, 1.0f)) * ScrollableHeight());
}

void ScrollRect::ScrollToShow(const RectTransform& child) {
    const RectTransform* view = View();
    if (!view) return;
    child.ApplyLayoutUpwards();
    const Rect shown = view->WorldRect();
    const Rect wanted = child.WorldRect();
    const float scale = std::max(1e-4f, std::abs(GetNode().LossyScale().y));
    float move = 0;  // world units the content goes up
    if (wanted.height >= shown.height || wanted.Max().y > shown.Max().y) move = wanted.Max().y - shown.Max().y;
    else if (wanted.y < shown.y) move = wanted.y - shown.y;
    // World distance becomes canvas units. A child whose top is 30 above the view's top, at scale
    // 2, lowers the offset by 15.
    if (move != 0) SetOffset(Offset() - move / scale);
}

void ScrollRect::OnPointerDown(const PointerEventData&) {}

void ScrollRect::OnDrag(const PointerEventData& data) {
    // The floor keeps the division finite when the node is scaled to zero.
    const float scale = std::max(1e-4f, std::abs(GetNode().LossyScale().y));
    SetOffset(Offset() + data.delta.y / scale);
}

void ScrollRect::OnStart() {
    if (Slider* bar = verticalScrollbar.Get()) {
        barToken_ = bar->onValueChanged.AddListener([this](float value) { OnBarChanged(value); });
        SyncBar();
    }
}

void ScrollRect::OnBarChanged(float value) {
    if (syncing_) return;
    SetVerticalNormalizedPosition(value);
}

void ScrollRect::SyncBar() {
    Slider* bar = verticalScrollbar.Get();
    if (!bar) return;
    // SetValue invokes the bar's listeners before it returns, so the flag stops OnBarChanged from
    // feeding a rounded bar value back into the offset.
    syncing_ = true;
    bar->SetValue(bar->minValue + (bar->maxValue - bar->minValue) * VerticalNormalizedPosition());
    syncing_ = false;
}

void ScrollRect::OnUpdate() {
    const float notches = Input::MouseWheel();
    if (notches == 0) return;
    const RectTransform* view = View();
    const glm::vec2 mouse = Input::MousePosition();
    if (!view || !view->ContainsScreenPoint(mouse) || !EventSystem::IsReachable(GetNode().GetWorld(), GetNode(), mouse)) return;
    SetOffset(Offset() - notches * scrollSensitivity);
}

void ScrollRect::OnLateUpdate() {
    // Keep the content in range when it shrank (rows removed), and follow the keyboard focus.
    if (const RectTransform* area = content.Get(); area && area->anchoredPosition.y > ScrollableHeight()) SetOffset(ScrollableHeight());
    Selectable* focused = EventSystem::Selected();
    // Scrolls only when the focus changes, so the wheel can still move a focused child out of
    // view.
    if (focused == lastFocused_.Get()) return;
    lastFocused_ = Live<Selectable>(focused);
    const RectTransform* area = content.Get();
    if (!focused || !area || !focused->GetNode().IsDescendantOf(area->GetNode())) return;
    if (const auto* rect = focused->GetNode().GetComponent<RectTransform>()) ScrollToShow(*rect);
}

}  // namespace Engine
