/*
 * Turns a click into a link by way of code point indexes. LinkAt converts the screen point into
 * the text's local space, CodePointAt finds which code point is drawn there, and that index is
 * compared with the range each link's text covers in the whole string. A hit goes through OpenLink
 * to LinkConfirm. Both sides have to count code points, not bytes, for the comparison to hold.
 */
#include "ui/widgets/text_link_opener.h"

#include <cmath>

#include "engine/log.h"
#include "engine/node.h"
#include "engine/render/layout.h"
#include "engine/render/rect_transform.h"
#include "engine/render/text_layout.h"
#include "ui/widgets/link_confirm.h"

namespace Kinetra::UI::Utilities {
namespace {
// UTF-8 continuation bytes have the form 10xxxxxx, so counting the other bytes counts code points:
// "é1" has three bytes and gives 2.
int CodePointsIn(std::string_view utf8) {
    int count = 0;
    for (const char byte : utf8)
        if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80) ++count;
    return count;
}

// Cuts just before a lead byte, so a multi-byte character is never split: one code point of "éa"
// is the first two bytes. A string with no more than count code points comes back whole.
std::string FirstCodePoints(const std::string& utf8, int count) {
    int seen = 0;
    for (std::size_t index = 0; index < utf8.size(); ++index) {
        if ((static_cast<unsigned char>(utf8[index]) & 0xC0) == 0x80) continue;
        if (seen++ == count) return utf8.substr(0, index);
    }
    return utf8;
}

Engine::HorizontalAlignment Left() { return Engine::HorizontalAlignment::Left; }
}  // namespace

Engine::Text* TextLinkOpener::TargetText() {
    if (text) return text.Get();
    return GetNode().GetComponent<Engine::Text>();
}

int TextLinkOpener::CodePointAt(Engine::Text& label, glm::vec2 localPoint) {
    const Engine::RectTransform* rect = label.GetRectTransform();
    if (!rect) return -1;
    const int size = label.AppliedFontSize();
    const Engine::TextLayout& layout = label.CurrentLayout();
    // Where Text draws its image inside the box (whole pixels), then y down from its top.
    const Engine::Rect box = rect->GetRect();
    const glm::vec2 fraction = Engine::AnchorFraction(label.alignment);
    const float width = std::ceil(layout.width);
    const float height = std::ceil(layout.height);
    // For a centred text 120 wide in a box from x = -100 with width 200, left is -100 + 80 * 0.5 =
    // -60.
    const float left = std::round(box.x + (box.width - width) * fraction.x);
    const float bottom = std::round(box.y + (box.height - height) * fraction.y);
    const float x = localPoint.x - left;
    const float y = bottom + height - localPoint.y;
    for (const Engine::TextRun& run : layout.runs) {
        const Engine::TextLine& line = layout.lines[static_cast<std::size_t>(run.line)];
        if (y < line.top || y >= line.top + line.height || x < run.x || x >= run.x + run.width) continue;
        // Measure growing prefixes of the run; a click happens rarely, so exactness beats speed.
        Engine::TextSettings settings;
        settings.fontSize = size;
        settings.bold = label.fontStyle == Engine::FontStyle::Bold;
        settings.language = label.language;
        settings.alignment = Left();
        settings.characterSpacing = label.characterSpacing;
        // A right-to-left run starts at its right edge, so the distance is taken from there.
        const float into = run.rightToLeft ? run.x + run.width - x : x - run.x;
        // The first prefix wider than the distance ends with the clicked character: prefix widths
        // 10, 18 and 27 with a distance of 20 stop at count 3, the run's third code point.
        for (int count = 1; count <= run.codePointCount; ++count) {
            settings.text = FirstCodePoints(run.utf8, count);
            if (Engine::LayoutText(settings).widestLine > into) return run.firstCodePoint + count - 1;
        }
        return run.firstCodePoint + run.codePointCount - 1;
    }
    return -1;
}

std::optional<TextLink> TextLinkOpener::LinkAt(glm::vec2 screenPoint) {
    Engine::Text* label = TargetText();
    if (!label || links.empty()) return std::nullopt;
    const Engine::RectTransform* rect = label->GetRectTransform();
    glm::vec2 local{0.0f};
    if (!rect || !rect->ScreenPointToLocalPoint(screenPoint, local)) return std::nullopt;
    const int point = CodePointAt(*label, local);
    if (point < 0) return std::nullopt;
    for (const TextLink& link : links) {
        if (link.text.empty()) continue;
        const std::size_t at = label->text.find(link.text);
        if (at == std::string::npos) continue;
        // find returns a byte offset: in "é link" the word starts at byte 3 but at code point 2.
        const int first = CodePointsIn(std::string_view(label->text).substr(0, at));
        if (point >= first && point < first + CodePointsIn(link.text)) return link;
    }
    return std::nullopt;
}

bool TextLinkOpener::OpenLink(const TextLink& link) {
    if (link.target.empty()) {
        Engine::Log::Warning("Link [", link.text, "] has no target!");
        return false;
    }
    return LinkConfirm::Request(link.target);
}

void TextLinkOpener::OnPointerClick(const Engine::PointerEventData& data) {
    if (const std::optional<TextLink> link = LinkAt(data.position)) OpenLink(*link);
}

}  // namespace Kinetra::UI::Utilities
