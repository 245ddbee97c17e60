/*
 * Shows the current language's own name and switches languages. Next and Select only pass a code
 * to StringTables; the label is redrawn by the locale-change subscription, or by OnEnable if the
 * button was inactive then.
 */
#include "localization/language_button.h"

#include <algorithm>
#include <array>
#include <utility>

#include "engine/locale.h"
#include "engine/node.h"
#include "localization/string_tables.h"

namespace Kinetra::Localization {

std::string_view LanguageButton::NativeName(std::string_view code) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 7> names{{
        {"en", "English"}, {"ja", "日本語"}, {"ko", "한국어"}, {"zh", "简体中文"}, {"ar", "العربية"}, {"fa", "فارسی"}, {"he", "עברית"},
    }};
    for (const auto& [known, name] : names)
        if (known == code) return name;
    // This returns the caller's own view, so the result is valid only as long as the string behind
    // code.
    return code;
}

void LanguageButton::OnCreate() {
    localeChanged_ = Engine::ScopedSubscription<const std::string&>(Engine::Locale::OnLocaleChanged, [this](const std::string&) {
        if (IsActiveAndEnabled()) ShowCurrent();
    });
}

void LanguageButton::OnEnable() { ShowCurrent(); }

void LanguageButton::OnTeardown() { localeChanged_.Reset(); }

void LanguageButton::ShowCurrent() {
    Engine::Text* target = label ? label.Get() : GetNode().GetComponent<Engine::Text>();
    if (!target) return;
    const std::string code = Engine::Locale::Current();
    target->text = std::string(NativeName(code));
    // The name's own forms, whatever the screen's language.
    target->language = StringTables::TextLanguageFor(code);
}

void LanguageButton::Next() {
    const auto& codes = StringTables::SupportedLanguages();
    // With no codes, the index 0 chosen below would read past the end.
    if (codes.empty()) return;
    const auto at = std::find(codes.begin(), codes.end(), Engine::Locale::Current());
    // Wraps after the last code: with three codes, index 2 gives (2 + 1) % 3 = 0. A current locale
    // outside the list starts at 0.
    const std::size_t next = at == codes.end() ? 0 : (static_cast<std::size_t>(at - codes.begin()) + 1) % codes.size();
    StringTables::SetLanguage(codes[next]);
}

void LanguageButton::Select(std::string code) { StringTables::SetLanguage(code); }

}  // namespace Kinetra::Localization
