// A text's style in the languages that ask for the alternative style (Japanese, Korean, Chinese: our
// Latin-bold headings read heavy in those scripts), and its forced right-to-left base direction in a
// right-to-left language. Applies on enable, on every language change and whenever the node's
// LocalizedText updates; the text's own style is captured the first time.
//
// Scene fields: "altFontStyle" (set by eye per text), "forceFixRTL". Main thread only.
#pragma once

#include "engine/component.h"
#include "engine/event.h"
#include "engine/render/text.h"

namespace Kinetra::Localization {

class LocalizeAltStyle : public Engine::Component {
public:
    Engine::FontStyle altFontStyle = Engine::FontStyle::Normal;
    bool forceFixRTL = false;
    Engine::FontStyle originalFontStyle = Engine::FontStyle::Normal;
    bool isInitialized = false;

    void ApplyStyle();

    template <typename Builder>
    static void Reflect(Builder& type) {
        type.Field("altFontStyle", &LocalizeAltStyle::altFontStyle)
            .Field("forceFixRTL", &LocalizeAltStyle::forceFixRTL)
            .Method("ApplyStyle", &LocalizeAltStyle::ApplyStyle);
    }

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnTeardown() override;

private:
    Engine::Text* text_ = nullptr;
    Engine::EventToken updateToken_ = 0;
    Engine::Component* localized_ = nullptr;
    Engine::ScopedSubscription<const std::string&> localeChanged_;
};

}  // namespace Kinetra::Localization
