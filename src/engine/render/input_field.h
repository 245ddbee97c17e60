// A one-line text field: while it has the keyboard focus (a click, or the arrows), typed text goes in
// (SDL text input), Backspace takes the last character out and Enter submits. `characterLimit` counts
// code points; `upperCase` turns letters into capitals in every script; `lettersAndDigitsOnly` keeps
// only letters and digits. The placeholder shows while the text is empty.
#pragma once

#include <string>
#include <string_view>

#include "engine/render/selectable.h"

namespace Engine {

class Text;

class InputField : public Selectable {
public:
    std::string text;
    Live<Text> textComponent;
    Live<Graphic> placeholder;
    // Code points; 0: no limit.
    int characterLimit = 0;
    bool upperCase = false;
    bool lettersAndDigitsOnly = false;
    WiredEvent<std::string> onValueChanged;
    WiredEvent<std::string> onSubmit;

    // Sets the text after the field's rules (filter, case, limit); notifies when it changed.
    void SetText(std::string value);
    void SetTextWithoutNotify(std::string_view value);
    // Appends typed text by the same rules.
    void Append(std::string typed);
    void Backspace();
    // Focuses the field (the keyboard's text goes to it).
    void ActivateInputField();
    bool IsFocused() const;
    int CodePointCount() const;

    // The rules alone: what `value` becomes in this field.
    std::string Filtered(std::string_view value) const;

    void OnPointerClick(const PointerEventData& data) override;
    void OnSubmit() override { onSubmit.Invoke(text); }
    bool WantsTextInput() const override { return true; }
    void OnUpdate() override;
    void OnLateUpdate() override;

    template <typename Builder>
    static void Reflect(Builder& type) {
        Selectable::Reflect(type);
        type.Field("text", &InputField::text)
            .Field("textComponent", &InputField::textComponent)
            .Field("placeholder", &InputField::placeholder)
            .Field("characterLimit", &InputField::characterLimit)
            .Field("upperCase", &InputField::upperCase)
            .Field("lettersAndDigitsOnly", &InputField::lettersAndDigitsOnly)
            .Field("onValueChanged", &InputField::onValueChanged)
            .Field("onSubmit", &InputField::onSubmit)
            .Method("SetText", &InputField::SetText)
            .Method("Append", &InputField::Append)
            .Method("Backspace", &InputField::Backspace)
            .Method("ActivateInputField", &InputField::ActivateInputField);
    }

private:
    void Changed(std::string previous);
};

}  // namespace Engine
