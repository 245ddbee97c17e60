// Binds a Text to a string-table key: the text shows the key's string in the current language and
// follows every language change (also the CJK forms through Text::language), then raises onUpdate
// (scenes wire their layout rebuilds to it).
//
// Scene fields: "text" (none: the Text on this node), "key", "argumentKeys" (keys whose strings fill
// "{0}", "{1}", ... and follow the language too), "arguments" (values that fill them instead when there
// are no argument keys: numbers, names; their digits follow the language). Main thread only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/object.h"
#include "engine/render/text.h"
#include "engine/wired_event.h"

namespace Kinetra::Localization {

class LocalizedText : public Engine::Component {
public:
    Engine::Live<Engine::Text> text;
    std::string key;
    std::vector<std::string> argumentKeys;
    std::vector<std::string> arguments;
    Engine::WiredEvent<> onUpdate;

    // Shows another key at once (wired from buttons: the status line of a screen).
    void SetKey(std::string newKey);
    // Sets "{0}" to the string of argumentKey, following the language.
    void SetArgumentKey(std::string argumentKey);
    // Shows key with "{0}", "{1}", ... set to values (no argument keys).
    void Show(std::string newKey, std::vector<std::string> values = {});
    // The string shown for key and values in the current language, digits included.
    static std::string Localized(std::string_view key, const std::vector<std::string>& values = {});
    // Shows the current language's string now and raises onUpdate.
    void Refresh();

    template <typename Builder>
    static void Reflect(Builder& type) {
        type.Field("text", &LocalizedText::text)
            .Field("key", &LocalizedText::key)
            .Field("argumentKeys", &LocalizedText::argumentKeys)
            .Field("arguments", &LocalizedText::arguments)
            .Field("onUpdate", &LocalizedText::onUpdate)
            .Method("SetKey", &LocalizedText::SetKey)
            .Method("SetArgumentKey", &LocalizedText::SetArgumentKey)
            .Method("Refresh", &LocalizedText::Refresh);
    }

protected:
    void OnCreate() override;
    void OnEnable() override;
    // Code that adds the component sets its key after OnEnable: show it before the first frame.
    void OnStart() override;
    void OnTeardown() override;

private:
    Engine::Text* Target();
    Engine::ScopedSubscription<const std::string&> localeChanged_;
    // The language last shown; a change while disabled is caught up on enable.
    std::string shownLanguage_;
};

// Shows key (with values) on text: through its LocalizedText when it has one, so it follows later
// language changes, else once in the current language. Code that fills texts calls this.
void ShowLocalized(Engine::Text* text, std::string key, std::vector<std::string> values = {});

void RegisterLocalizationComponents();

}  // namespace Kinetra::Localization
