// One choice among buttons: the buttons below this node (hierarchy order, collected on creation).
// Pressing one makes it the selected one (not pressable, so it shows as chosen) and every other one
// pressable, and sets `index` to its place. Enabling selects `startingIndex` again (with
// resetIndexOnEnable) or keeps the last choice, and setting Index selects a button; both press it at
// the end of the frame, so its click handlers run once the screen is laid out.
// Scene fields: "index", "resetIndexOnEnable". Main thread only.
#pragma once

#include <vector>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/object.h"
#include "engine/render/selectable.h"

namespace Kinetra::UI::Utilities {

class ButtonRadioGroup : public Engine::Component {
public:
    int index = 0;
    bool resetIndexOnEnable = true;

    int Index() const { return index; }
    // Selects at the end of this frame, as a press would.
    void SetIndex(int value);
    // Selects now, raising the button's click as a press would.
    void SimulateButtonPress(int value);
    int StartingIndex() const { return startingIndex_; }
    const std::vector<Engine::Live<Engine::Button>>& Buttons() const { return buttons_; }

    void OnCreate() override;
    void OnEnable() override;
    void OnTeardown() override;

    template <typename Builder>
    static void Reflect(Builder& type) {
        type.Field("index", &ButtonRadioGroup::index)
            .Field("resetIndexOnEnable", &ButtonRadioGroup::resetIndexOnEnable)
            .Method("SetIndex", &ButtonRadioGroup::SetIndex)
            .Method("SimulateButtonPress", &ButtonRadioGroup::SimulateButtonPress);
    }

private:
    void Select(int value);
    Engine::Routine PressAtEndOfFrame(int value);

    std::vector<Engine::Live<Engine::Button>> buttons_;
    std::vector<Engine::EventToken> tokens_;
    int startingIndex_ = 0;
    Engine::RoutineHandle pending_;
};

}  // namespace Kinetra::UI::Utilities
