/*
 * Makes a set of buttons act as one choice. Each button's click listener calls Select with its
 * place, and choices made from code raise that same click, so the button's other listeners run
 * too. SetIndex defers the press to the end of the frame through a single pending routine, so a
 * later request replaces an earlier one.
 */
#include "ui/widgets/button_radio_group.h"

#include "engine/log.h"
#include "engine/node.h"

namespace Kinetra::UI::Utilities {

void ButtonRadioGroup::OnCreate() {
    // Taken before any press can change index, so OnEnable can return to the scene's value.
    startingIndex_ = index;
    for (Engine::Button* button : GetNode().GetComponentsInChildren<Engine::Button>(Engine::IncludeInactive::Yes)) {
        const int place = static_cast<int>(buttons_.size());
        buttons_.emplace_back(button);
        tokens_.push_back(button->onClick.AddListener([this, place] { Select(place); }));
    }
}

void ButtonRadioGroup::OnTeardown() {
    // The listeners capture this, so they must go before the component does. buttons_ and tokens_
    // run in parallel by place.
    for (std::size_t place = 0; place < buttons_.size(); ++place)
        if (buttons_[place]) buttons_[place]->onClick.RemoveListener(tokens_[place]);
    buttons_.clear();
    tokens_.clear();
}

void ButtonRadioGroup::OnEnable() {
    if (resetIndexOnEnable) index = startingIndex_;
    SetIndex(index);
}

void ButtonRadioGroup::SetIndex(int value) {
    if (pending_.IsRunning()) StopRoutine(pending_);
    if (!IsActiveAndEnabled()) {
        // Pressed when the group is next enabled.
        index = value;
        return;
    }
    pending_ = StartRoutine(PressAtEndOfFrame(value));
}

Engine::Routine ButtonRadioGroup::PressAtEndOfFrame(int value) {
    co_await Engine::Wait::EndOfFrame();
    SimulateButtonPress(value);
}

void ButtonRadioGroup::SimulateButtonPress(int value) {
    if (value < 0 || value >= static_cast<int>(buttons_.size()) || !buttons_[static_cast<std::size_t>(value)]) {
        Engine::Log::Warning("ButtonRadioGroup on ", GetNode().Path(), ": no button ", value, " among ", buttons_.size());
        return;
    }
    // The chosen button is not pressable, so its click is raised directly; the listener selects it.
    buttons_[static_cast<std::size_t>(value)]->onClick.Invoke();
}

// Runs inside the click. With three buttons, Select(1) leaves 0 and 2 pressable and 1 not.
void ButtonRadioGroup::Select(int value) {
    index = value;
    for (std::size_t place = 0; place < buttons_.size(); ++place)
        if (buttons_[place]) buttons_[place]->interactable = static_cast<int>(place) != value;
}

}  // namespace Kinetra::UI::Utilities
