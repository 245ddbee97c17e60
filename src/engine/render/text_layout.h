// Text layout: paragraphs split at '\n', bidirectional levels from FriBidi, runs of one direction and
// one script font shaped by SDL_ttf's HarfBuzz, greedy wrapping at spaces (and anywhere between CJK
// characters), runs reordered visually per line, then drawn into a white coverage image that the
// widget tints. Positions are pixels from the top-left of the text box, y down.
#pragma once

#include <string>
#include <vector>

#include "engine/render/fonts.h"
#include "engine/render/pixel_image.h"

namespace Engine {

enum class HorizontalAlignment { Left, Center, Right };
// A paragraph's base direction: from its first strong letter (Auto, the Unicode rule), or forced.
enum class TextDirection { Auto, RightToLeft, LeftToRight };

// What text data may ask the renderer for. Larger font sizes are clamped, longer texts cut with an
// ellipsis (single-line labels far sooner than wrapped text), and the rendered image is cropped to
// MaxTextTextureSide a side; a hostile size or title cannot take gigabytes.
constexpr int MaxFontSize = 512;
constexpr std::size_t MaxSingleLineCharacters = 256;
constexpr std::size_t MaxTextCharacters = 8192;
constexpr int MaxTextTextureSide = 8192;

struct TextSettings {
    std::string text;
    int fontSize = 32;
    bool bold = false;
    std::string language;
    HorizontalAlignment alignment = HorizontalAlignment::Left;
    // Wraps lines longer than wrapWidth when set.
    bool wrap = false;
    float wrapWidth = 0;
    float lineSpacing = 1;
    // Extra pixels after every character (not inside joined scripts, which would tear apart).
    float characterSpacing = 0;
    TextDirection direction = TextDirection::Auto;

    friend bool operator==(const TextSettings&, const TextSettings&) = default;
};

struct TextRun {
    std::string utf8;             // the run's characters in logical order
    FontScript script = FontScript::Latin;
    bool rightToLeft = false;
    int line = 0;
    int firstCodePoint = 0;       // index into the paragraph-joined code points (logical)
    int codePointCount = 0;
    float x = 0;                  // visual left edge
    float width = 0;
    TTF_Font* font = nullptr;
};

struct TextLine {
    float top = 0;
    float baseline = 0;
    float height = 0;
    float width = 0;
    float x = 0;  // left edge after alignment
};

struct TextLayout {
    std::vector<TextRun> runs;  // visual order within each line
    std::vector<TextLine> lines;
    float width = 0;   // box width: the wrap width when wrapping, else the widest line
    float height = 0;
    float widestLine = 0;
};

TextLayout LayoutText(const TextSettings& settings);
// A white image with alpha coverage, `layout.width` x `layout.height` (rounded up).
PixelImage RenderText(const TextLayout& layout, const TextSettings& settings);

}  // namespace Engine
