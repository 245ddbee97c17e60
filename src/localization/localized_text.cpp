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

namespace Kinetra::Localization {

Engine::Text* LocalizedText::Target() {
    if (Engine::Text* bound = text.Get()) return bound;
    return GetNode().GetComponent<Engine::Text>();
}

void LocalizedText::OnCreate() {
    localeChanged_ = Engine::ScopedSubscription<const std::string&>(Engine::Locale::OnLocaleChanged, [this](const std::string&) {
        if (IsActiveAndEnabled()) Refresh();
    });
}

void LocalizedText::OnEnable() {
    if (shownLanguage_ != Engine::Locale::Current()) Refresh();
}

void LocalizedText::OnStart() {
    if (shownLanguage_ != Engine::Locale::Current()) Refresh();
}

void LocalizedText::OnTeardown() { localeChanged_.Reset(); }

void LocalizedText::SetKey(std::string newKey) {
    key = std::move(newKey);
    Refresh();
}

void LocalizedText::SetArgumentKey(std::string argumentKey) {
    argumentKeys = {std::move(argumentKey)};
    Refresh();
}

void LocalizedText::Refresh() {
    Engine::Text* target = Target();
    if (!target || key.empty()) return;
    std::vector<std::string> arguments;
    arguments.reserve(argumentKeys.size());
    for (const std::string& argument : argumentKeys) arguments.push_back(StringTables::Get(argument));
    // Digits of the arguments follow the language too ("{0}" may be a score); placeholders are gone by then.
    target->text = StringTables::LocalizeDigits(arguments.empty() ? StringTables::Get(key) : StringTables::Format(key, arguments),
                                                Engine::Locale::Current());
    target->language = StringTables::TextLanguageFor(Engine::Locale::Current());
    shownLanguage_ = Engine::Locale::Current();
    onUpdate.Invoke();
}

void RegisterLocalizationComponents() {
    Engine::ComponentRegistry::Instance().Register<LocalizedText>("LocalizedText");
    Engine::ComponentRegistry::Instance().Register<CorrectJustificationRTL>("CorrectJustificationRTL");
    Engine::ComponentRegistry::Instance().Register<LocalizeAltStyle>("LocalizeAltStyle");
    Engine::ComponentRegistry::Instance().Register<RTLObjectToggler>("RTLObjectToggler");
    Engine::ComponentRegistry::Instance().Register<PostLocalizeForceUpdate>("PostLocalizeForceUpdate");
    Engine::ComponentRegistry::Instance().Register<LanguageButton>("LanguageButton");
    Engine::ComponentRegistry::Instance().Register<UI::Utilities::DynamicLocalizedTextController>("DynamicLocalizedTextController");
    Engine::ComponentRegistry::Instance().Register<UI::Utilities::DynamicLocalizedTextSpawner>("DynamicLocalizedTextSpawner");
}

}  // namespace Kinetra::Localization
