/*
 * Puts strings on Text nodes from code, either bound to a key through a LocalizedText on the same
 * node or as plain words that end such a binding.
 */
#include "ui/menus/menu_texts.h"

#include "engine/locale.h"
#include "engine/node.h"
#include "localization/localized_text.h"
#include "localization/string_tables.h"

namespace Kinetra::UI::Scenes::MainMenu {

void ShowKey(Engine::Text* text, const std::string& key) {
    if (!text) return;
    auto* localized = text->GetNode().GetComponent<Localization::LocalizedText>();
    if (!localized) {
        localized = &text->GetNode().AddComponent<Localization::LocalizedText>();
        localized->text = text;
    }
    // Cleared before SetKey, so arguments set for the previous key do not carry over.
    localized->argumentKeys.clear();
    localized->SetKey(key);
}

void ShowText(Engine::Text* text, const std::string& value) {
    if (!text) return;
    // Only the key is emptied; the component stays, and a later ShowKey reuses it.
    if (auto* localized = text->GetNode().GetComponent<Localization::LocalizedText>()) localized->key.clear();
    text->text = value;
}

std::string MenuString(const std::string& key, const std::vector<std::string>& arguments) {
    const std::string text = arguments.empty() ? Localization::StringTables::Get(key) : Localization::StringTables::Format(key, arguments);
    return Localization::StringTables::LocalizeDigits(text, Engine::Locale::Current());
}

}  // namespace Kinetra::UI::Scenes::MainMenu
