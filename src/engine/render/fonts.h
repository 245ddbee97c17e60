// Fonts for the seven scripts the game shows: Noto Sans for Latin (DejaVu Sans as a fallback),
// Noto Sans Arabic (Arabic, Farsi), Noto Sans Hebrew, Noto Sans CJK for Japanese, Korean and Chinese.
// Looked up in assets/fonts/, then the Debian font folders, then through fontconfig; opened once per
// size. Main thread only (SDL_ttf is not thread-safe).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

typedef struct _TTF_Font TTF_Font;

namespace Engine {

enum class FontScript { Latin, Arabic, Hebrew, Cjk };

// The script whose font draws a code point; Common characters (spaces, digits, punctuation) say Latin
// and take their neighbours' font during layout (see IsCommonCodePoint).
FontScript ScriptOf(char32_t codePoint);
bool IsCommonCodePoint(char32_t codePoint);
// ISO 15924 tag HarfBuzz shapes with ("Latn", "Arab", "Hebr", "Hani").
const char* ScriptTag(FontScript script);

class Fonts {
public:
    // The font for a script at a pixel size; `language` picks the CJK face ("ja", "ko", "zh-Hans",
    // "zh-Hant"; Japanese otherwise). Null (logged once) when no font file is found.
    static TTF_Font* Get(FontScript script, std::string_view language, int pixelSize, bool bold);
    // The file used for a script, empty when none is found.
    static std::string PathFor(FontScript script, bool bold);
    // Closes every open font (tests; the app never needs to).
    static void CloseAll();
};

}  // namespace Engine
