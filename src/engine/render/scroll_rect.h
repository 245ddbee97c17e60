// A scrolling area: `content` (anchored to the viewport's top, sized by its layout) moves inside
// `viewport` (masked by a RectMask2D there). The wheel over the viewport, a drag on it, the bar
// (a Slider, 1 at the top) and the keyboard focus moving onto a child all scroll it; the position is
// clamped so the content never leaves a gap. Vertical only: the menus' lists and pages scroll that way.
#pragma once

#include "engine/render/event_system.h"
#include "engine/render/selectable.h"

namespace Engine {

class RectTransform;
class Slider;

class ScrollRect : public Component, public PointerHandler {
public:
    Live<RectTransform> content;
    // Default: this node's rectangle.
    Live<RectTransform> viewport;
    Live<Slider> verticalScrollbar;
    // Pixels per wheel notch (canvas units).
    float scrollSensitivity = 80;
    WiredEvent<float> onValueChanged;

    // How far the content can move: its height beyond the viewport's, 0 when it fits.
    float ScrollableHeight() const;
    // 1 at the top, 0 at the bottom (1 when nothing scrolls).
    float VerticalNormalizedPosition() const;
    void SetVerticalNormalizedPosition(float position);
    // Content offset from the top, clamped to 0..ScrollableHeight().
    float Offset() const;
    void SetOffset(float offset);
    void ScrollToTop() { SetOffset(0); }
    // Moves the least that shows the child's rectangle whole (or its top, when taller than the view).
    void ScrollToShow(const RectTransform& child);

    void OnPointerDown(const PointerEventData& data) override;
    void OnDrag(const PointerEventData& data) override;
    void OnStart() override;
    void OnUpdate() override;
    void OnLateUpdate() override;

    template <typename Builder>
    static void Reflect(Builder& type) {
        type.Field("content", &ScrollRect::content)
            .Field("viewport", &ScrollRect::viewport)
            .Field("verticalScrollbar", &ScrollRect::verticalScrollbar)
            .Field("scrollSensitivity", &ScrollRect::scrollSensitivity)
            .Field("onValueChanged", &ScrollRect::onValueChanged)
            .Method("ScrollToTop", &ScrollRect::ScrollToTop)
            .Method("SetVerticalNormalizedPosition", &ScrollRect::SetVerticalNormalizedPosition);
    }

private:
    RectTransform* View() const;
    void SyncBar();
    void OnBarChanged(float value);

    Live<Selectable> lastFocused_;
    EventToken barToken_ = 0;
    bool syncing_ = false;
};

}  // namespace Engine
