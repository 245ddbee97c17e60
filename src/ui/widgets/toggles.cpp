#include "ui/widgets/toggles.h"

namespace Kinetra::UI::Utilities {

void ObjectToggle::SetIsOn(bool value) {
    const bool changed = value != isOn;
    isOn = value;
    Apply();
    if (changed) onValueChanged.Invoke(isOn);
}

void ObjectToggle::Apply() {
    // Off first, so an object in both lists ends up in the state its "on" list asks for.
    for (const auto& object : isOn ? offObjects : onObjects)
        if (object) object->SetActive(false);
    for (const auto& object : isOn ? onObjects : offObjects)
        if (object) object->SetActive(true);
}

void TextToggle::SetIsOn(bool value) {
    isOn = value;
    Apply();
}

void TextToggle::Apply() {
    Engine::Text* label = text ? text.Get() : GetNode().GetComponent<Engine::Text>();
    if (label) label->text = isOn ? onText : offText;
}

}  // namespace Kinetra::UI::Utilities
