// Buttons, toggles and sliders for mouse and touch. Each shows its state by tinting its target
// graphic (normal, pressed, disabled) and is interactable only when it and every canvas group above
// it say so. Hands-free activation calls the same Press / SetIsOn / SetValue.
#pragma once

#include <nlohmann/json.hpp>

#include "engine/component.h"
#include "engine/render/color.h"
#include "engine/render/event_system.h"
#include "engine/render/json_types.h"
#include "engine/wired_event.h"

namespace Engine {

class Graphic;
class RectTransform;

class Selectable : public Component, public PointerHandler {
public:
    bool interactable = true;
    // Takes the keyboard focus whenever it is enabled: the screen's default button.
    bool selectOnEnable = false;
    Live<Graphic> targetGraphic;
    Color normalColor = Color::White();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    bool IsInteractable() const;
    bool IsPressed() const { return pressed_; }

    void OnCreate() override;
    void OnEnable() override;
    void OnLateUpdate() override;
    void OnPointerDown(const PointerEventData& data) override;
    void OnPointerUp(const PointerEventData& data) override;
    // Enter or Space while focused.
    virtual void OnSubmit() {}
    // An arrow key while focused; true when the widget used it (the focus then stays).
    virtual bool OnNavigate(glm::vec2 /*direction*/) { return false; }
    // Text typed while focused (text fields); true when used.
    virtual bool WantsTextInput() const { return false; }

    template <typename Builder>
    static void Reflect(Builder& type) {
        type.Field("interactable", &Selectable::interactable)
            .Field("selectOnEnable", &Selectable::selectOnEnable)
            .Field("targetGraphic", &Selectable::targetGraphic)
            .Field("normalColor", &Selectable::normalColor)
            .Field("pressedColor", &Selectable::pressedColor)
            .Field("disabledColor", &Selectable::disabledColor);
    }

private:
    bool pressed_ = false;
};

class Button : public Selectable {
public:
    WiredEvent<> onClick;

    // Clicks the button if it is interactable.
    void Press();
    void OnPointerClick(const PointerEventData& data) override;
    void OnSubmit() override { Press(); }

    template <typename Builder>
    static void Reflect(Builder& type) {
        Selectable::Reflect(type);
        type.Field("onClick", &Button::onClick).Method("Press", &Button::Press);
    }
};

class Toggle : public Selectable {
public:
    bool isOn = false;
    // Shown while on (a check mark).
    Live<Graphic> graphic;
    WiredEvent<bool> onValueChanged;

    void SetIsOn(bool value);
    void SetIsOnWithoutNotify(bool value);
    void OnPointerClick(const PointerEventData& data) override;
    void OnSubmit() override {
        if (IsActiveAndEnabled() && IsInteractable()) SetIsOn(!isOn);
    }
    void OnLateUpdate() override;

    template <typename Builder>
    static void Reflect(Builder& type) {
        Selectable::Reflect(type);
        type.Field("isOn", &Toggle::isOn)
            .Field("graphic", &Toggle::graphic)
            .Field("onValueChanged", &Toggle::onValueChanged)
            .Method("SetIsOn", &Toggle::SetIsOn);
    }
};

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
NLOHMANN_JSON_SERIALIZE_ENUM(SliderDirection, {{SliderDirection::LeftToRight, "LeftToRight"},
                                               {SliderDirection::RightToLeft, "RightToLeft"},
                                               {SliderDirection::BottomToTop, "BottomToTop"},
                                               {SliderDirection::TopToBottom, "TopToBottom"}})

class Slider : public Selectable {
public:
    float minValue = 0;
    float maxValue = 1;
    float value = 0;
    bool wholeNumbers = false;
    SliderDirection direction = SliderDirection::LeftToRight;
    // Stretched from the start to the value.
    Live<RectTransform> fillRect;
    // Placed at the value.
    Live<RectTransform> handleRect;
    WiredEvent<float> onValueChanged;

    // Clamps (and rounds for whole numbers); notifies when the value changes.
    void SetValue(float newValue);
    float NormalizedValue() const;
    void SetNormalizedValue(float normalized);

    void OnPointerDown(const PointerEventData& data) override;
    void OnDrag(const PointerEventData& data) override;
    void OnLateUpdate() override;
    // Left and right (or up and down for vertical sliders) step a tenth, or one for whole numbers.
    bool OnNavigate(glm::vec2 direction) override;

    template <typename Builder>
    static void Reflect(Builder& type) {
        Selectable::Reflect(type);
        type.Field("minValue", &Slider::minValue)
            .Field("maxValue", &Slider::maxValue)
            .Field("value", &Slider::value)
            .Field("wholeNumbers", &Slider::wholeNumbers)
            .Field("direction", &Slider::direction)
            .Field("fillRect", &Slider::fillRect)
            .Field("handleRect", &Slider::handleRect)
            .Field("onValueChanged", &Slider::onValueChanged)
            .Method("SetValue", &Slider::SetValue);
    }

private:
    void UpdateFromPointer(glm::vec2 screenPoint);
    void UpdateVisuals();
};

// Turns keyboard navigation on while enabled (one per screen that wants it), with the ring's look.
class KeyboardNavigation : public Component {
public:
    Color ringColor{0.35f, 0.85f, 1.0f, 1.0f};
    float ringWidth = 4;
    // Space between the widget and the ring, in screen pixels.
    float ringGap = 6;

    void OnEnable() override;
    void OnDisable() override;
    // The enabled one that draws the ring (the last enabled), or null.
    static KeyboardNavigation* Active();

    template <typename Builder>
    static void Reflect(Builder& type) {
        type.Field("ringColor", &KeyboardNavigation::ringColor)
            .Field("ringWidth", &KeyboardNavigation::ringWidth)
            .Field("ringGap", &KeyboardNavigation::ringGap);
    }
};

}  // namespace Engine
