// The language choice on a menu: its label names the current language in that language's own script
// ("日本語", "العربية"), and a press moves on to the next language (Next) or picks one (Select, wired
// with the code as argument). The choice goes through StringTables::SetLanguage, so every bound text
// follows in the same frame and the next launch starts in it.
//
// Scene fields: "label" (none: the Text on this node). Main thread only.
#pragma once

#include <string>
#include <string_view>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/object.h"
#include "engine/render/text.h"

namespace Kinetra::Localization {

class LanguageButton : public Engine::Component {
public:
    Engine::Live<Engine::Text> label;

    // The language's name in its own script; the code itself for an unknown one.
    static std::string_view NativeName(std::string_view code);
    void Next();
    void Select(std::string code);
    void ShowCurrent();

    template <typename Builder>
    static void Reflect(Builder& type) {
        type.Field("label", &LanguageButton::label)
            .Method("Next", &LanguageButton::Next)
            .Method("Select", &LanguageButton::Select);
    }

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnTeardown() override;

private:
    Engine::ScopedSubscription<const std::string&> localeChanged_;
};

}  // namespace Kinetra::Localization
