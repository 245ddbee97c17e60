/*
 * LayoutText decodes the text once and takes it paragraph by paragraph: Analyse gives every code
 * point an embedding level and a script, BreakAfter tells where a line may end, and AddLine turns
 * a chosen range into runs and one line. Shaper does the font lookup and measuring for them.
 * RenderText then draws a finished layout and needs the settings it was made with, because the run
 * widths already contain the character spacing. Runs carry raw font pointers whose direction and
 * script change with each lookup, so both are set again before drawing.
 */
#include "engine/render/text_layout.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <fribidi.h>
#include <SDL_ttf.h>

#include "engine/errors.h"

namespace Engine {
namespace {

// Malformed input never fails: a bad byte becomes U+FFFD and decoding resumes at the very next
// byte, so one broken sequence can't swallow the valid characters after it.
std::u32string DecodeUtf8(const std::string& text) {
    std::u32string decoded;
    decoded.reserve(text.size());
    for (std::size_t index = 0; index < text.size();) {
        const auto lead = static_cast<unsigned char>(text[index]);
        int extra = lead < 0x80 ? 0 : (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xE ? 2 : (lead >> 3) == 0x1E ? 3 : -1;
        // Rejects bytes that cannot start a sequence and sequences cut off by the end of the text.
        // The extra 1 keeps a final one-byte character valid: at index 4 of 5 bytes, 4 >= 6 is
        // false, while a two-byte lead there gives 5 >= 5.
        if (extra < 0 || index + static_cast<std::size_t>(extra) >= text.size() + (extra == 0 ? 1 : 0)) {
            decoded.push_back(0xFFFD);
            ++index;
            continue;
        }
        // The mask keeps the payload bits of the lead byte: five, four or three for one, two or
        // three continuation bytes. C3 A9 gives 3, then 3 << 6 | 0x29 = 0xE9.
        char32_t codePoint = extra == 0 ? lead : lead & (0x3F >> extra);
        bool valid = true;
        for (int next = 1; next <= extra; ++next) {
            const auto continuation = static_cast<unsigned char>(text[index + static_cast<std::size_t>(next)]);
            if ((continuation & 0xC0) != 0x80) valid = false;
            codePoint = (codePoint << 6) | (continuation & 0x3F);
        }
        decoded.push_back(valid ? codePoint : 0xFFFD);
        index += valid ? static_cast<std::size_t>(extra) + 1 : 1;
    }
    return decoded;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) out.push_back(static_cast<char>(c));
    else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

bool IsSpace(char32_t c) { return c == ' ' || c == '\t' || c == 0x3000 || c == 0x00A0; }

// Spacing would tear joined scripts apart, and right-to-left runs are drawn shaped as a whole.
bool SpacingApplies(FontScript script, bool rightToLeft) { return script != FontScript::Arabic && !rightToLeft; }

// `levels` and `scripts` run parallel to `text`, one entry per code point. An odd level means
// right to left, an even one left to right.
struct Paragraph {
    std::u32string text;
    std::vector<FriBidiLevel> levels;
    std::vector<FontScript> scripts;
    int offset = 0;  // index of the first code point in the whole text
};

// Keeps a reference to the settings, so they must outlive it.
class Shaper {
public:
    explicit Shaper(const TextSettings& settings) : settings_(settings) {}

    // Falls back to the Latin font when the script has none, and may still return null, which
    // callers have to handle. Direction and script are state of the font itself, so measuring must
    // follow its own lookup directly, before another one changes them.
    TTF_Font* FontFor(FontScript script, bool rightToLeft) const {
        TTF_Font* font = Fonts::Get(script, settings_.language, std::max(1, settings_.fontSize), settings_.bold);
        if (!font && script != FontScript::Latin) font = Fonts::Get(FontScript::Latin, settings_.language, settings_.fontSize, settings_.bold);
        if (font) {
            TTF_SetFontDirection(font, rightToLeft ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR);
            TTF_SetFontScriptName(font, ScriptTag(script));
        }
        return font;
    }

    // Spacing is counted after every character, the last included: three characters with a spacing
    // of 2 add 6 pixels. RenderText advances by the same rule. Without a font the width is 0.
    float Measure(const std::u32string& text, std::size_t first, std::size_t count, FontScript script, bool rightToLeft) const {
        if (count == 0) return 0;
        TTF_Font* font = FontFor(script, rightToLeft);
        if (!font) return 0;
        std::string utf8;
        for (std::size_t index = first; index < first + count; ++index) AppendUtf8(utf8, text[index]);
        int width = 0;
        int height = 0;
        TTF_SizeUTF8(font, utf8.c_str(), &width, &height);
        float total = static_cast<float>(width);
        if (SpacingApplies(script, rightToLeft)) total += settings_.characterSpacing * static_cast<float>(count);
        return total;
    }

    // Width of a logical range, run by run.
    float MeasureRange(const Paragraph& paragraph, std::size_t first, std::size_t last) const {
        if (first >= last) return 0;
        float total = 0;
        std::size_t start = first;
        // Runs one step past the range so that the last run is closed too; `index == last` is
        // tested first and keeps the arrays from being read at that position.
        for (std::size_t index = first; index <= last; ++index) {
            const bool boundary = index == last || paragraph.levels[index] != paragraph.levels[start] ||
                                  paragraph.scripts[index] != paragraph.scripts[start];
            if (!boundary) continue;
            total += Measure(paragraph.text, start, index - start, paragraph.scripts[start], paragraph.levels[start] % 2 == 1);
            start = index;
        }
        return total;
    }

private:
    const TextSettings& settings_;
};

Paragraph Analyse(std::u32string text, int offset, const Shaper& shaper, TextDirection base) {
    Paragraph paragraph;
    paragraph.text = std::move(text);
    paragraph.offset = offset;
    const auto length = static_cast<FriBidiStrIndex>(paragraph.text.size());
    paragraph.levels.assign(paragraph.text.size(), 0);
    paragraph.scripts.assign(paragraph.text.size(), FontScript::Latin);
    // An empty paragraph still yields a valid result, and FriBidi is not called with a length of
    // zero.
    if (length == 0) return paragraph;
    std::vector<FriBidiChar> characters(paragraph.text.begin(), paragraph.text.end());
    std::vector<FriBidiCharType> types(paragraph.text.size());
    std::vector<FriBidiBracketType> brackets(paragraph.text.size());
    fribidi_get_bidi_types(characters.data(), length, types.data());
    fribidi_get_bracket_types(characters.data(), length, types.data(), brackets.data());
    FriBidiParType direction = base == TextDirection::RightToLeft   ? FRIBIDI_PAR_RTL
                               : base == TextDirection::LeftToRight ? FRIBIDI_PAR_LTR
                                                                    : FRIBIDI_PAR_ON;
    // Zero is returned on failure; the whole paragraph is then treated as left to right.
    // `direction` is also written by the call, hence the local copy.
    if (!fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), length, &direction, paragraph.levels.data()))
        std::fill(paragraph.levels.begin(), paragraph.levels.end(), FriBidiLevel{0});
    // Common characters take the script of the strong character before them (after them at the start),
    // so that punctuation and spaces join the run they sit in.
    std::optional<FontScript> previous;
    // Remembered for the two later passes, since after the loop `scripts` no longer tells a common
    // character from a strong one.
    std::vector<bool> common(paragraph.text.size());
    for (std::size_t index = 0; index < paragraph.text.size(); ++index) {
        common[index] = IsCommonCodePoint(paragraph.text[index]);
        if (!common[index]) previous = ScriptOf(paragraph.text[index]);
        paragraph.scripts[index] = previous.value_or(FontScript::Latin);
    }
    // Common characters before the first strong one take its script.
    const auto firstStrong = std::find(common.begin(), common.end(), false);
    // With no strong character at all, the paragraph keeps the Latin script given by the loop
    // above.
    if (firstStrong != common.end()) {
        const auto strongIndex = static_cast<std::size_t>(firstStrong - common.begin());
        std::fill(paragraph.scripts.begin(), paragraph.scripts.begin() + static_cast<std::ptrdiff_t>(strongIndex),
                  paragraph.scripts[strongIndex]);
    }
    // Punctuation a script's font lacks (Noto Sans Hebrew has no '!') comes from the Latin font.
    for (std::size_t index = 0; index < paragraph.text.size(); ++index) {
        // Only common characters move to the Latin font; a letter its font lacks stays in its run,
        // so words are not split. A moved character starts a run of its own, because runs end
        // where the script changes.
        if (!common[index] || paragraph.scripts[index] == FontScript::Latin) continue;
        TTF_Font* font = shaper.FontFor(paragraph.scripts[index], false);
        if (font && !TTF_GlyphIsProvided32(font, paragraph.text[index])) paragraph.scripts[index] = FontScript::Latin;
    }
    return paragraph;
}

// A break may follow a space, and may fall on either side of a CJK character.
bool BreakAfter(const Paragraph& paragraph, std::size_t index) {
    // The end of the paragraph always counts as a break, which lets the wrapping loop measure the
    // last word like the others.
    if (index + 1 >= paragraph.text.size()) return true;
    const char32_t current = paragraph.text[index];
    const char32_t following = paragraph.text[index + 1];
    // Of several spaces only the last allows a break, so they all stay with the word before them.
    // In "ab  cd" the sole break inside the text is after index 3, just before the "c".
    if (IsSpace(current) && !IsSpace(following)) return true;
    if (IsSpace(following)) return false;
    return ScriptOf(current) == FontScript::Cjk || ScriptOf(following) == FontScript::Cjk;
}

// Appends the code points [first, last) as one line below those already present. Lines must be
// added from top to bottom, since `layout.height` serves as the next line's top. An empty range
// adds no runs but still a line of the base font's height, which keeps blank lines visible.
void AddLine(TextLayout& layout, const Paragraph& paragraph, std::size_t first, std::size_t last, const Shaper& shaper,
             const TextSettings& settings, TTF_Font* baseFont) {
    while (last > first && IsSpace(paragraph.text[last - 1])) --last;
    const int lineIndex = static_cast<int>(layout.lines.size());
    const std::size_t runsBefore = layout.runs.size();
    std::size_t start = first;
    for (std::size_t index = first; index <= last && last > first; ++index) {
        const bool boundary = index == last || paragraph.levels[index] != paragraph.levels[start] ||
                              paragraph.scripts[index] != paragraph.scripts[start];
        if (!boundary) continue;
        TextRun run;
        for (std::size_t at = start; at < index; ++at) AppendUtf8(run.utf8, paragraph.text[at]);
        run.script = paragraph.scripts[start];
        run.rightToLeft = paragraph.levels[start] % 2 == 1;
        run.line = lineIndex;
        // Counts from the start of the whole text, newlines included; subtracting the paragraph's
        // offset leads back to its levels, as the reordering below does.
        run.firstCodePoint = paragraph.offset + static_cast<int>(start);
        run.codePointCount = static_cast<int>(index - start);
        run.font = shaper.FontFor(run.script, run.rightToLeft);
        run.width = shaper.Measure(paragraph.text, start, index - start, run.script, run.rightToLeft);
        layout.runs.push_back(std::move(run));
        start = index;
    }
    // Visual order: from the highest level down to the lowest odd one, reverse every sequence of runs
    // at that level or above.
    std::vector<FriBidiLevel> runLevels;
    // One level per run is enough, as a run never mixes levels.
    for (std::size_t index = runsBefore; index < layout.runs.size(); ++index)
        runLevels.push_back(paragraph.levels[static_cast<std::size_t>(layout.runs[index].firstCodePoint - paragraph.offset)]);
    if (!runLevels.empty()) {
        const FriBidiLevel highest = *std::max_element(runLevels.begin(), runLevels.end());
        // The lowest level present, raised to odd: a line of only level-2 runs (Arabic-Indic digits in
        // a left-to-right paragraph) keeps its logical order.
        const FriBidiLevel lowest = *std::min_element(runLevels.begin(), runLevels.end());
        const int lowestOdd = lowest % 2 == 1 ? lowest : lowest + 1;
        // Runs A B C D with levels 0 1 2 1: level 2 reverses C alone, level 1 reverses B C D, and
        // the line reads A D C B from left to right.
        for (int level = highest; level >= lowestOdd && level > 0; --level) {
            std::size_t index = 0;
            while (index < runLevels.size()) {
                if (runLevels[index] < level) {
                    ++index;
                    continue;
                }
                std::size_t end = index;
                while (end < runLevels.size() && runLevels[end] >= level) ++end;
                std::reverse(layout.runs.begin() + static_cast<std::ptrdiff_t>(runsBefore + index),
                             layout.runs.begin() + static_cast<std::ptrdiff_t>(runsBefore + end));
                // The levels are reversed along with their runs, otherwise the next lower level
                // would be matched against the wrong runs.
                std::reverse(runLevels.begin() + static_cast<std::ptrdiff_t>(index), runLevels.begin() + static_cast<std::ptrdiff_t>(end));
                index = end;
            }
        }
    }
    TextLine line;
    // Starting from the base font gives a line at least that font's height, whatever scripts it
    // holds; taller fonts only enlarge it. SDL_ttf reports the descent as a negative number, so it
    // is negated.
    int ascent = baseFont ? TTF_FontAscent(baseFont) : settings.fontSize;
    int descent = baseFont ? -TTF_FontDescent(baseFont) : 0;
    float x = 0;
    for (std::size_t index = runsBefore; index < layout.runs.size(); ++index) {
        TextRun& run = layout.runs[index];
        // Relative to the line's left edge; `line.x` is added when drawing, so alignment can be
        // settled after all lines are known.
        run.x = x;
        x += run.width;
        if (run.font) {
            ascent = std::max(ascent, TTF_FontAscent(run.font));
            descent = std::max(descent, -TTF_FontDescent(run.font));
        }
    }
    line.width = x;
    // Line spacing scales the whole height but not the baseline's distance from the top, so the
    // extra room falls below the text. Ascent 30, descent 8 and spacing 1.5 give a height of 57
    // with the baseline at 30.
    line.height = static_cast<float>(ascent + descent) * settings.lineSpacing;
    line.top = layout.height;
    line.baseline = line.top + static_cast<float>(ascent);
    layout.height += line.height;
    layout.widestLine = std::max(layout.widestLine, line.width);
    layout.lines.push_back(line);
}

}  // namespace

TextLayout LayoutText(const TextSettings& settings) {
    TextLayout layout;
    const Shaper shaper(settings);
    TTF_Font* baseFont = shaper.FontFor(FontScript::Latin, false);
    const std::u32string all = DecodeUtf8(settings.text);
    std::size_t paragraphStart = 0;
    // `<=` makes an empty text give one empty line, and a final newline one more: "a\n" has size
    // 2, so a second, empty paragraph starts at 2.
    while (paragraphStart <= all.size()) {
        std::size_t paragraphEnd = all.find(U'\n', paragraphStart);
        if (paragraphEnd == std::u32string::npos) paragraphEnd = all.size();
        const Paragraph paragraph =
            Analyse(all.substr(paragraphStart, paragraphEnd - paragraphStart), static_cast<int>(paragraphStart), shaper,
                    settings.direction);
        const std::size_t length = paragraph.text.size();
        if (!settings.wrap || length == 0) {
            AddLine(layout, paragraph, 0, length, shaper, settings, baseFont);
        } else {
            std::size_t lineStart = 0;
            std::size_t wordStart = 0;
            float lineWidth = 0;
            for (std::size_t index = 0; index < length; ++index) {
                if (!BreakAfter(paragraph, index)) continue;
                const std::size_t wordEnd = index + 1;
                std::size_t trimmed = wordEnd;
                while (trimmed > wordStart && IsSpace(paragraph.text[trimmed - 1])) --trimmed;
                // Trailing spaces count towards the words that follow but not towards whether this
                // word fits, as AddLine trims them at a line's end.
                const float visible = shaper.MeasureRange(paragraph, wordStart, trimmed);
                const float full = visible + shaper.MeasureRange(paragraph, trimmed, wordEnd);
                // With a wrap width of 100, a word of 60 and a space of 5, a next word of 35 still
                // fits (65 + 35) and one of 38 starts a new line. The second condition keeps a
                // word wider than the box on a line of its own, overflowing, instead of adding an
                // empty line before it.
                if (lineWidth + visible > settings.wrapWidth && wordStart > lineStart) {
                    AddLine(layout, paragraph, lineStart, wordStart, shaper, settings, baseFont);
                    lineStart = wordStart;
                    lineWidth = 0;
                }
                lineWidth += full;
                wordStart = wordEnd;
            }
            // The loop only adds a line when the next word doesn't fit, so the last one is still
            // pending here.
            AddLine(layout, paragraph, lineStart, length, shaper, settings, baseFont);
        }
        paragraphStart = paragraphEnd + 1;
    }
    layout.width = settings.wrap ? std::max(settings.wrapWidth, 0.0f) : layout.widestLine;
    float fraction = 0;
    switch (settings.alignment) {
    case HorizontalAlignment::Left: fraction = 0; break;
    case HorizontalAlignment::Center: fraction = 0.5f; break;
    case HorizontalAlignment::Right: fraction = 1; break;
    }
    // Whole pixels keep the glyphs sharp: a line of 151 in a box of 200 is centred at 24.5,
    // rounded to 25. A line wider than the box gets a negative x when centred or right-aligned.
    for (TextLine& line : layout.lines) line.x = std::round((layout.width - line.width) * fraction);
    return layout;
}

namespace {
// Keeps the strongest coverage where glyphs overlap; colour stays white for tinting.
void Stamp(PixelImage& image, SDL_Surface* glyphs, int left, int top) {
    // The caller keeps ownership of `glyphs`; only a converted copy is freed here.
    SDL_Surface* surface = glyphs;
    if (glyphs->format->format != SDL_PIXELFORMAT_ARGB8888) surface = SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!surface) return;
    SDL_LockSurface(surface);
    for (int row = 0; row < surface->h; ++row) {
        const int y = top + row;
        if (y < 0 || y >= image.height) continue;
        // Rows are `pitch` bytes apart, which may be more than four per pixel.
        const auto* source = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(surface->pixels) + row * surface->pitch);
        for (int column = 0; column < surface->w; ++column) {
            const int x = left + column;
            if (x < 0 || x >= image.width) continue;
            const auto alpha = static_cast<std::uint8_t>(source[column] >> 24);
            std::uint8_t* pixel = image.Pixel(x, y);
            pixel[3] = std::max(pixel[3], alpha);
        }
    }
    SDL_UnlockSurface(surface);
    if (surface != glyphs) SDL_FreeSurface(surface);
}
}  // namespace

PixelImage RenderText(const TextLayout& layout, const TextSettings& settings) {
    // Capped as a float first, because converting a float beyond int's range is undefined. The
    // lower bound gives even an empty text a 1 x 1 image.
    const int width = std::clamp(static_cast<int>(std::min(std::ceil(std::max(layout.width, layout.widestLine)), 1e9f)), 1, MaxTextTextureSide);
    const int height = std::clamp(static_cast<int>(std::min(std::ceil(layout.height), 1e9f)), 1, MaxTextTextureSide);
    PixelImage image(width, height, Color::White().WithAlpha(0));
    const SDL_Color white{255, 255, 255, 255};
    for (const TextRun& run : layout.runs) {
        if (!run.font || run.utf8.empty()) continue;
        const TextLine& line = layout.lines[static_cast<std::size_t>(run.line)];
        // Lines cropped away by the size limit are not rendered at all.
        if (line.top >= static_cast<float>(height) || line.x + run.x >= static_cast<float>(width)) continue;
        TTF_SetFontDirection(run.font, run.rightToLeft ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR);
        TTF_SetFontScriptName(run.font, ScriptTag(run.script));
        // Subtracting the run's own ascent puts different fonts on one baseline: with the baseline
        // at 40, ascents of 30 and 36 start at 10 and 4.
        const int top = static_cast<int>(std::lround(line.baseline)) - TTF_FontAscent(run.font);
        const int left = static_cast<int>(std::lround(line.x + run.x));
        if (settings.characterSpacing != 0 && SpacingApplies(run.script, run.rightToLeft)) {
            // Kept as a float and rounded only for drawing, so fractional spacing doesn't build up
            // an error along the run.
            float x = static_cast<float>(left);
            const std::u32string characters = DecodeUtf8(run.utf8);
            for (char32_t character : characters) {
                std::string one;
                AppendUtf8(one, character);
                int advance = 0;
                int unused = 0;
                TTF_SizeUTF8(run.font, one.c_str(), &advance, &unused);
                // Spaces have nothing to draw and only move x on.
                if (!IsSpace(character)) {
                    if (SDL_Surface* glyph = TTF_RenderUTF8_Blended(run.font, one.c_str(), white)) {
                        Stamp(image, glyph, static_cast<int>(std::lround(x)), top);
                        SDL_FreeSurface(glyph);
                    }
                }
                x += static_cast<float>(advance) + settings.characterSpacing;
            }
            continue;
        }
        if (SDL_Surface* glyphs = TTF_RenderUTF8_Blended(run.font, run.utf8.c_str(), white)) {
            Stamp(image, glyphs, left, top);
            SDL_FreeSurface(glyphs);
        }
    }
    return image;
}

}  // namespace Engine
