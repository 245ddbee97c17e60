/*
 * Assigns characters to one of four scripts, finds a font file for a script and weight, and keeps
 * the opened SDL_ttf fonts. Get ties this together: it starts SDL_ttf if needed, resolves the file
 * through PathFor, picks a face and consults the font table before opening anything. Failures are
 * cached like successes, so a missing font is not searched for and logged on every call. The table
 * owns the fonts, so callers must not close them. Nothing here locks the tables, so calls to Get
 * and CloseAll must not overlap between threads.
 */
#include "engine/render/fonts.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <tuple>

#include <fontconfig/fontconfig.h>
#include <SDL_ttf.h>

#include "engine/errors.h"
#include "engine/log.h"
#include "engine/paths.h"

namespace Engine {
namespace {

struct FontFiles {
    const char* regular;
    const char* bold;
    const char* family;  // fontconfig family when no file is found
};

FontFiles FilesFor(FontScript script) {
    switch (script) {
    case FontScript::Latin: return {"NotoSans-Regular.ttf", "NotoSans-Bold.ttf", "Noto Sans"};
    case FontScript::Arabic: return {"NotoSansArabic-Regular.ttf", "NotoSansArabic-Bold.ttf", "Noto Sans Arabic"};
    case FontScript::Hebrew: return {"NotoSansHebrew-Regular.ttf", "NotoSansHebrew-Bold.ttf", "Noto Sans Hebrew"};
    case FontScript::Cjk: return {"NotoSansCJK-Regular.ttc", "NotoSansCJK-Bold.ttc", "Noto Sans CJK JP"};
    }
    throw NotImplementedError::For(script);
}

// Fontconfig returns its closest match, which need not be the requested family, so a non-empty
// path does not prove that the font covers the script.
std::string FontconfigMatch(const char* family, bool bold) {
    if (!FcInit()) return {};
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family));
    if (!pattern) return {};
    if (bold) FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_BOLD);
    // Both substitutions have to run before FcFontMatch, and the weight is added ahead of them so
    // that it takes part in the match.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    std::string path;
    FcChar8* file = nullptr;
    // The string belongs to match, so it is copied into path before the pattern is destroyed.
    if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) path = reinterpret_cast<const char*>(file);
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return path;
}

// The program's own fonts come before the system folders. The error_code overload makes an
// unreadable folder count as not found instead of throwing.
std::string FindFile(const char* name) {
    const std::filesystem::path candidates[] = {Paths::Asset("fonts") / name, std::filesystem::path("/usr/share/fonts/truetype/noto") / name,
                                                std::filesystem::path("/usr/share/fonts/opentype/noto") / name};
    for (const auto& candidate : candidates) {
        std::error_code error;
        if (std::filesystem::exists(candidate, error)) return candidate.string();
    }
    return {};
}

long CjkFaceIndex(std::string_view language) {
    // Face order inside the Noto Sans CJK collection.
    if (language.starts_with("ko")) return 1;
    // Must precede the general "zh" test, which would otherwise claim these tags and return 2.
    if (language == "zh-Hant" || language == "zh-TW" || language == "zh-HK") return 3;
    if (language.starts_with("zh")) return 2;
    return 0;
}

// Keyed by path, face index and pixel size. A null value records a font that failed to open.
std::map<std::tuple<std::string, long, int>, TTF_Font*>& OpenFonts() {
    static std::map<std::tuple<std::string, long, int>, TTF_Font*> fonts;
    return fonts;
}

}  // namespace

FontScript ScriptOf(char32_t c) {
    if ((c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) || (c >= 0x08A0 && c <= 0x08FF) ||
        (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF))
        return FontScript::Arabic;
    if ((c >= 0x0590 && c <= 0x05FF) || (c >= 0xFB1D && c <= 0xFB4F)) return FontScript::Hebrew;
    if ((c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0x2FDF) || (c >= 0x3000 && c <= 0x303F) ||
        (c >= 0x3040 && c <= 0x30FF) || (c >= 0x3130 && c <= 0x318F) || (c >= 0x3190 && c <= 0x9FFF) ||
        (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF) ||
        (c >= 0x20000 && c <= 0x2FFFF))
        return FontScript::Cjk;
    // Latin is also the fallback: digits, Greek and everything else outside the ranges above end
    // up here.
    return FontScript::Latin;
}

// True for ASCII other than letters, so for digits, spaces and punctuation. The multiplication and
// division signs are named singly because they sit among the accented letters.
bool IsCommonCodePoint(char32_t c) {
    if (c < 0x80) return !((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'));
    return (c >= 0x00A0 && c <= 0x00BF) || (c >= 0x2000 && c <= 0x206F) || c == 0x00D7 || c == 0x00F7;
}

const char* ScriptTag(FontScript script) {
    switch (script) {
    case FontScript::Latin: return "Latn";
    case FontScript::Arabic: return "Arab";
    case FontScript::Hebrew: return "Hebr";
    case FontScript::Cjk: return "Hani";
    }
    throw NotImplementedError::For(script);
}

std::string Fonts::PathFor(FontScript script, bool bold) {
    const FontFiles files = FilesFor(script);
    std::string path = FindFile(bold ? files.bold : files.regular);
    // A regular file in the known folders is preferred to a bold one from fontconfig, so bold text
    // may get the regular font.
    if (path.empty() && bold) path = FindFile(files.regular);
    if (path.empty()) path = FontconfigMatch(files.family, bold);
    if (path.empty() && script == FontScript::Latin) path = FontconfigMatch("DejaVu Sans", bold);
    return path;
}

TTF_Font* Fonts::Get(FontScript script, std::string_view language, int pixelSize, bool bold) {
    if (!TTF_WasInit()) {
        if (TTF_Init() != 0) {
            Log::Error("Cannot start the font renderer: ", TTF_GetError());
            return nullptr;
        }
        // The font table exists before the handler is registered, so it is still there when it runs.
        OpenFonts();
        // Fonts have to be closed while SDL_ttf is still running, hence CloseAll before TTF_Quit.
        std::atexit([] {
            Fonts::CloseAll();
            TTF_Quit();
        });
    }
    // Empty paths are kept too, and CloseAll does not clear this map, so a font installed while
    // the program runs is not noticed after a failed search.
    static std::map<std::pair<int, bool>, std::string> paths;
    const auto pathKey = std::make_pair(static_cast<int>(script), bold);
    auto knownPath = paths.find(pathKey);
    if (knownPath == paths.end()) {
        std::string path = PathFor(script, bold);
        if (path.empty()) Log::Error("No font found for ", ScriptTag(script), " text");
        knownPath = paths.emplace(pathKey, std::move(path)).first;
    }
    const std::string& path = knownPath->second;
    if (path.empty()) return nullptr;
    const long face = path.ends_with(".ttc") ? CjkFaceIndex(language) : 0;
    // Bold is not part of the key because the path already tells the weights apart; when bold
    // falls back to the regular file, both share one font.
    const auto key = std::make_tuple(path, face, pixelSize);
    auto& fonts = OpenFonts();
    if (const auto found = fonts.find(key); found != fonts.end()) return found->second;
    TTF_Font* font = TTF_OpenFontIndex(path.c_str(), pixelSize, face);
    if (!font) Log::Error("Cannot open font ", path, ": ", TTF_GetError());
    // A failed open is stored as null, so later calls return null without another attempt until
    // CloseAll.
    fonts.emplace(key, font);
    return font;
}

// Pointers handed out by Get are invalid after this. The next Get opens the font again from its
// remembered path.
void Fonts::CloseAll() {
    for (auto& [key, font] : OpenFonts())
        if (font) TTF_CloseFont(font);
    OpenFonts().clear();
}

}  // namespace Engine
