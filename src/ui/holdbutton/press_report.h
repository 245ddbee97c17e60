// Says which button was pressed: a line in the log and a label on screen ("Play pressed"). A screen
// wires its buttons' onClick to Report with the button's name; the hands-free demonstration uses it.
//
// Scene fields: "label" (a text; none: the log only), "format" (default "{0} pressed"). Main thread only.
#pragma once

#include <string>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/render/text.h"

namespace Kinetra::UI::HoldButton {

class PressReport : public Engine::Component {
public:
    Engine::Live<Engine::Text> label;
    std::string format = "{0} pressed";
    int presses = 0;

    void Report(std::string buttonName);

    template <typename Builder> static void Reflect(Builder& type) {
        type.Field("label", &PressReport::label).Field("format", &PressReport::format).Method("Report", &PressReport::Report);
    }
};

}  // namespace Kinetra::UI::HoldButton
