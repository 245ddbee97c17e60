// Links inside a text: each link names a stretch of the text's string ("privacy policy") and the
// address it leads to. A click on that stretch opens the address (through the checked opener: http
// and https only; headless runs only log); a link without an address logs
// "Link [<text>] has no target!". The first occurrence of a link's text in the string is the link, so
// translated strings keep working as long as they hold the translated link text.
// Scene fields: "text" (the Text, else the one on this node), "links". Main thread only.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/render/event_system.h"
#include "engine/render/text.h"

namespace Kinetra::UI::Utilities {

struct TextLink {
    std::string text;
    std::string target;
    friend bool operator==(const TextLink&, const TextLink&) = default;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(TextLink, text, target)

class TextLinkOpener : public Engine::Component, public Engine::PointerHandler {
public:
    Engine::Live<Engine::Text> text;
    std::vector<TextLink> links;

    // The link under a screen point (pixels, y up), if any.
    std::optional<TextLink> LinkAt(glm::vec2 screenPoint);
    // Asks to open a link as a click on it would; false when nothing was asked.
    bool OpenLink(const TextLink& link);

    void OnPointerClick(const Engine::PointerEventData& data) override;

    template <typename Builder>
    static void Reflect(Builder& type) {
        type.Field("text", &TextLinkOpener::text).Field("links", &TextLinkOpener::links);
    }

private:
    Engine::Text* TargetText();
    // The code point of the text under a point of the text's own space, or -1.
    int CodePointAt(Engine::Text& label, glm::vec2 localPoint);
};

}  // namespace Kinetra::UI::Utilities
