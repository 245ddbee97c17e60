/*
 * Counts and logs each press, then fills the label's text from the format.
 */
#include "ui/holdbutton/press_report.h"

#include "engine/log.h"

namespace Kinetra::UI::HoldButton {

void PressReport::Report(std::string buttonName) {
    ++presses;
    Engine::Log::Info("Button pressed: ", buttonName);
    Engine::Text* text = label.Get();
    if (!text) return;
    std::string shown = format;
    // Only the first {0} is replaced; a format without one is shown as it is.
    if (const auto at = shown.find("{0}"); at != std::string::npos) shown.replace(at, 3, buttonName);
    text->text = shown;
}

}  // namespace Kinetra::UI::HoldButton
