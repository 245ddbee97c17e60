// Two-state switches that scenes bind to a toggle or a button: ObjectToggle shows its "on" objects
// and hides its "off" objects while on (the reverse while off), on creation and on every change, and
// raises onValueChanged on a change; TextToggle shows onText or offText in its text.
// Scene fields: see Reflect. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/node.h"
#include "engine/object.h"
#include "engine/render/text.h"
#include "engine/wired_event.h"

namespace Kinetra::UI::Utilities {

class ObjectToggle : public Engine::Component {
public:
    std::vector<Engine::Live<Engine::Node>> onObjects;
    std::vector<Engine::Live<Engine::Node>> offObjects;
    bool isOn = false;
    Engine::WiredEvent<bool> onValueChanged;

    bool IsOn() const { return isOn; }
    void SetIsOn(bool value);
    void Toggle() { SetIsOn(!isOn); }

    void OnCreate() override { Apply(); }

    template <typename Builder>
    static void Reflect(Builder& type) {
        type.Field("onObjects", &ObjectToggle::onObjects)
            .Field("offObjects", &ObjectToggle::offObjects)
            .Field("isOn", &ObjectToggle::isOn)
            .Field("onValueChanged", &ObjectToggle::onValueChanged)
            .Method("SetIsOn", &ObjectToggle::SetIsOn)
            .Method("Toggle", &ObjectToggle::Toggle);
    }

private:
    void Apply();
};

class TextToggle : public Engine::Component {
public:
    // The text to switch; the one on this node when unset.
    Engine::Live<Engine::Text> text;
    std::string onText;
    std::string offText;
    bool isOn = false;

    bool IsOn() const { return isOn; }
    void SetIsOn(bool value);
    void Toggle() { SetIsOn(!isOn); }

    void OnCreate() override { Apply(); }

    template <typename Builder>
    static void Reflect(Builder& type) {
        type.Field("text", &TextToggle::text)
            .Field("onText", &TextToggle::onText)
            .Field("offText", &TextToggle::offText)
            .Field("isOn", &TextToggle::isOn)
            .Method("SetIsOn", &TextToggle::SetIsOn)
            .Method("Toggle", &TextToggle::Toggle);
    }

private:
    void Apply();
};

}  // namespace Kinetra::UI::Utilities
