/*
 * Every change to a bound text ends in Refresh, whether it comes from a new locale, from enabling,
 * from the start or from a setter. Refresh finds the Text, builds the string through StringTables,
 * sets the text's language and raises onUpdate. shownLanguage_ holds the language last written, so
 * OnEnable and OnStart skip work that is already done. ShowLocalized gives other code one call for
 * texts with and without the component.
 */
#include "localization/localized_text.h"

#include "engine/locale.h"
#include "engine/node.h"
#include "engine/reflection.h"
#include "localization/correct_justification_rtl.h"
#include "localization/dynamic_localized_text.h"
#include "localization/language_button.h"
#include "localization/localize_alt_style.h"
#include "localization/post_localize_force_update.h"
#include "localization/rtl_object_toggler.h"
#include "localization/string_tables.h"
#include "localization/treat_rtl_string_test_screen.h"

namespace Kinetra::Localization {

// Looked up on each call, not kept. The result can be null, which Refresh checks for.
Engine::Text* LocalizedText::Target() {
    if (Engine::Text* bound = text.Get()) return bound;
    return GetNode().GetComponent<Engine::Text>();
}

void LocalizedText::OnCreate() {
    // The handler captures this, so OnTeardown resets the subscription. While the component is
    // disabled the change is skipped and shownLanguage_ stays behind, which is what makes OnEnable
    // refresh later.
    localeChanged_ = Engine::ScopedSubscription<const std::string&>(Engine::Locale::OnLocaleChanged, [this](const std::string&) {
        if (IsActiveAndEnabled()) Refresh();
    });
}

void LocalizedText::OnEnable() {
    if (shownLanguage_ != Engine::Locale::Current()) Refresh();
}

void LocalizedText::OnStart() {
    // With an empty key, the Refresh from OnEnable returned before it set shownLanguage_, so the
    // comparison still differs here and a key set in between gets shown.
    if (shownLanguage_ != Engine::Locale::Current()) Refresh();
}

void LocalizedText::OnTeardown() { localeChanged_.Reset(); }

void LocalizedText::SetKey(std::string newKey) {
    key = std::move(newKey);
    Refresh();
}

void LocalizedText::SetArgumentKey(std::string argumentKey) {
    // Replaces the whole list: a "{1}" in the pattern then has no value and stays as written.
    // Refresh also ignores arguments for as long as this list is not empty.
    argumentKeys = {std::move(argumentKey)};
    Refresh();
}

void LocalizedText::Show(std::string newKey, std::vector<std::string> values) {
    key = std::move(newKey);
    // Refresh prefers argumentKeys to arguments, so keys left over here would hide the new values.
    argumentKeys.clear();
    arguments = std::move(values);
    Refresh();
}

namespace {

// A score, a count or a time ("52.9", "3", "2:05"): written in the language's digits. Names, addresses
// and the system's reasons are shown as they are, their digits included.
bool IsNumber(std::string_view value) {
    // At least one digit is required, so "" and "-" are not numbers. "2:05" passes, while "3rd"
    // fails at the "r".
    bool digit = false;
    for (const char c : value) {
        if (c >= '0' && c <= '9') digit = true;
        else if (c != '.' && c != ',' && c != ':' && c != '-' && c != ' ') return false;
    }
    return digit;
}

}  // namespace

std::string LocalizedText::Localized(std::string_view key, const std::vector<std::string>& values) {
    const std::string& language = Engine::Locale::Current();
    if (values.empty()) return StringTables::LocalizeDigits(StringTables::Get(key), language);
    std::vector<std::string> shown;
    shown.reserve(values.size());
    // Converted value by value because FormatText inserts arguments untouched: "3" takes the
    // language's digits, "Room 7" keeps its own.
    for (const std::string& value : values) shown.push_back(IsNumber(value) ? StringTables::LocalizeDigits(value, language) : value);
    // The table's own digits follow the language; the values were placed as they should show.
    return StringTables::FormatText(StringTables::Get(key), shown, language);
}

void LocalizedText::Refresh() {
    Engine::Text* target = Target();
    // Without a Text or a key nothing changes: shownLanguage_ stays as it was and onUpdate is not
    // raised.
    if (!target || key.empty()) return;
    if (argumentKeys.empty()) {
        target->text = Localized(key, arguments);
    } else {
        // Strings of the tables: their digits follow the language too.
        std::vector<std::string> values;
        values.reserve(argumentKeys.size());
        for (const std::string& argument : argumentKeys) values.push_back(StringTables::Get(argument));
        // Converted after formatting, so digits inside the inserted strings change as well.
        target->text = StringTables::LocalizeDigits(StringTables::Format(key, values), Engine::Locale::Current());
    }
    target->language = StringTables::TextLanguageFor(Engine::Locale::Current());
    shownLanguage_ = Engine::Locale::Current();
    // Raised last, so that listeners which rebuild a layout find the new text and language in
    // place.
    onUpdate.Invoke();
}

void ShowLocalized(Engine::Text* text, std::string key, std::vector<std::string> values) {
    if (!text) return;
    if (auto* localized = text->GetNode().GetComponent<LocalizedText>()) {
        // Show also replaces the component's stored key and values; writing only the Text would
        // let the next language change bring the old string back.
        localized->Show(std::move(key), std::move(values));
        return;
    }
    text->text = LocalizedText::Localized(key, values);
    text->language = StringTables::TextLanguageFor(Engine::Locale::Current());
}

void RegisterLocalizationComponents() {
    Engine::ComponentRegistry::Instance().Register<LocalizedText>("LocalizedText");
    Engine::ComponentRegistry::Instance().Register<CorrectJustificationRTL>("CorrectJustificationRTL");
    Engine::ComponentRegistry::Instance().Register<LocalizeAltStyle>("LocalizeAltStyle");
    Engine::ComponentRegistry::Instance().Register<RTLObjectToggler>("RTLObjectToggler");
    Engine::ComponentRegistry::Instance().Register<PostLocalizeForceUpdate>("PostLocalizeForceUpdate");
    Engine::ComponentRegistry::Instance().Register<LanguageButton>("LanguageButton");
    Engine::ComponentRegistry::Instance().Register<TreatRTLString_Test>("TreatRTLString_Test");
    Engine::ComponentRegistry::Instance().Register<UI::Utilities::DynamicLocalizedTextController>("DynamicLocalizedTextController");
    Engine::ComponentRegistry::Instance().Register<UI::Utilities::DynamicLocalizedTextSpawner>("DynamicLocalizedTextSpawner");
}

}  // namespace Kinetra::Localization
