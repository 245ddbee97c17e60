/*
 * Turns typed UTF-8 text and Backspace presses into edits of one string. OnUpdate reads the
 * frame's Input state while the field is selected and interactable; notifying edits go through
 * SetText, which filters the whole new text and hands the old one to Changed for the display and
 * the event. OnLateUpdate copies the text to the display again, so a direct write to the public
 * field shows up too. Focus is not stored here: it is whatever EventSystem has selected.
 */
#include "engine/render/input_field.h"

#include <SDL_keycode.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "engine/render/event_system.h"
#include "engine/render/input.h"
#include "engine/render/text.h"

namespace Engine {
namespace {

void AppendCodePoint(std::string& out, UChar32 codePoint) {
    char buffer[U8_MAX_LENGTH];
    int length = 0;
    UBool error = false;
    // Sets the error flag for a value UTF-8 cannot encode, such as a surrogate; nothing is
    // appended then.
    U8_APPEND(reinterpret_cast<std::uint8_t*>(buffer), length, U8_MAX_LENGTH, codePoint, error);
    if (!error) out.append(buffer, static_cast<std::size_t>(length));
}

int CountCodePoints(std::string_view value) {
    int count = 0;
    std::int32_t index = 0;
    const auto length = static_cast<std::int32_t>(value.size());
    while (index < length) {
        UChar32 codePoint = 0;
        U8_NEXT(value.data(), index, length, codePoint);
        ++count;
    }
    return count;
}

}  // namespace

std::string InputField::Filtered(std::string_view value) const {
    std::string out;
    int count = 0;
    std::int32_t index = 0;
    const auto length = static_cast<std::int32_t>(value.size());
    while (index < length) {
        UChar32 codePoint = 0;
        U8_NEXT(value.data(), index, length, codePoint);
        // Malformed bytes and control characters never reach the text.
        if (codePoint < 0 || u_iscntrl(codePoint)) continue;
        if (lettersAndDigitsOnly && !u_isalnum(codePoint)) continue;
        // Tested after the filters, so dropped characters do not use up the limit: with a limit of
        // 3 and letters and digits only, "a-b-cd" becomes "abc".
        if (characterLimit > 0 && count >= characterLimit) break;
        AppendCodePoint(out, upperCase ? u_toupper(codePoint) : codePoint);
        ++count;
    }
    return out;
}

int InputField::CodePointCount() const { return CountCodePoints(text); }

// The comparison uses the filtered text, so typing a character that the rules drop raises no
// event.
void InputField::Changed(std::string previous) {
    if (Text* shown = textComponent.Get()) shown->text = text;
    if (text != previous) onValueChanged.Invoke(text);
}

void InputField::SetText(std::string value) {
    std::string previous = std::move(text);
    text = Filtered(value);
    Changed(std::move(previous));
}

void InputField::SetTextWithoutNotify(std::string_view value) {
    text = Filtered(value);
    if (Text* shown = textComponent.Get()) shown->text = text;
}

// Refilters the joined text, so the limit covers the sum: with a limit of 5, "abcd" plus "xy"
// gives "abcdx".
void InputField::Append(std::string typed) { SetText(text + typed); }

void InputField::Backspace() {
    if (text.empty()) return;
    auto index = static_cast<std::int32_t>(text.size());
    // Steps back over trail bytes to the start of the last code point: in "aé" (3 bytes) the index
    // goes from 3 to 1.
    U8_BACK_1(reinterpret_cast<const std::uint8_t*>(text.data()), 0, index);
    SetText(text.substr(0, static_cast<std::size_t>(index)));
}

void InputField::ActivateInputField() { EventSystem::SetSelected(this); }

bool InputField::IsFocused() const { return EventSystem::Selected() == this; }

void InputField::OnPointerClick(const PointerEventData&) {
    if (IsActiveAndEnabled() && IsInteractable()) ActivateInputField();
}

void InputField::OnUpdate() {
    if (!IsFocused() || !IsInteractable()) return;
    // Typed text goes in before Backspace, so when both arrive in one frame the newly typed
    // character is the one removed.
    if (!Input::TypedText().empty()) Append(Input::TypedText());
    if (Input::GetKeyDown(SDLK_BACKSPACE)) Backspace();
}

void InputField::OnLateUpdate() {
    Selectable::OnLateUpdate();
    if (Text* shown = textComponent.Get(); shown && shown->text != text) shown->text = text;
    if (Graphic* hint = placeholder.Get()) hint->SetEnabled(text.empty());
}

}  // namespace Engine
