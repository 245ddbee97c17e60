// The game's translated strings: tables in assets/strings/<area>.json, one entry per key with a text
// per language, looked up in the selected language with English as the fallback.
//
//   {"entries": {"handsfree.title": {"en": "Hands-free buttons", "ja": "...", ..., "he": "...",
//                                    "review": ["he"], "note": "for the translator"}}}
//
// Placeholders are "{0}", "{1}", ... A missing translation shows English (one warning per key and
// language); a missing key shows the key itself (one error per key). Main thread only.
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Kinetra::Localization {

class StringTables {
public:
    // The preference that remembers the player's language across launches.
    static constexpr std::string_view LanguagePreferenceKey = "Language";

    // The text of key in the current language (Engine::Locale), or in the language given.
    static std::string Get(std::string_view key);
    static std::string Get(std::string_view key, std::string_view language);
    // Get, with "{0}", "{1}", ... replaced by the arguments in order.
    static std::string Format(std::string_view key, const std::vector<std::string>& arguments);
    // Pattern with "{0}", "{1}", ... replaced by the arguments as they are; with a language, the
    // pattern's own digits are written in that language's (LocalizeDigits).
    static std::string FormatText(std::string_view pattern, const std::vector<std::string>& arguments,
                                  std::string_view digitsLanguage = {});
    static bool HasKey(std::string_view key);

    // Selects a language for every listener of Engine::Locale and stores it as the preference. An
    // unknown code selects English, with a warning naming the supported codes. Returns the code used.
    static std::string SetLanguage(std::string_view code);
    // The launch's language: the command line's code, else the stored preference, else the
    // environment's; a code that is not supported gives English (a warning when someone chose it).
    static std::string StartupLanguage(std::string_view commandLineCode);

    // Replaces the tables with every *.json of folder (by default assets/strings, read on first use).
    static void LoadFolder(const std::filesystem::path& folder);
    // Adds one table; false (and an error naming the file) when it cannot be read at all.
    static bool LoadFile(const std::filesystem::path& path);
    static void Clear();

    // "en", "ja", ...: the languages every table carries.
    static const std::vector<std::string>& SupportedLanguages();
    // The value for Text::language that picks the right CJK forms ("zh" -> "zh-Hans"); empty otherwise.
    static std::string TextLanguageFor(std::string_view code);
    // ASCII digits as the language writes them when it does not keep Western digits (ar: ٠–٩, fa: ۰–۹,
    // a decimal point between digits: ٫); the order stays, since our layout keeps numbers in reading
    // order. Other languages: unchanged.
    static std::string LocalizeDigits(std::string_view text, std::string_view code);
    // "{0}" -> 0 for every placeholder in text, in order of appearance.
    static std::set<int> Placeholders(std::string_view text);
    // Every key, for checks over the tables.
    static std::vector<std::string> Keys();
    // Lookups made so far (Get and Format); a steady frame makes none (the benchmark shows it).
    static long long LookupCount() { return lookups_; }

private:
    struct Entry {
        std::map<std::string, std::string, std::less<>> texts;
    };
    struct State {
        bool loaded = false;
        std::map<std::string, Entry, std::less<>> entries;
        std::set<std::pair<std::string, std::string>, std::less<>> warnedMissing;
        std::set<std::string, std::less<>> reportedUnknown;
    };
    static State& Tables();
    static inline long long lookups_ = 0;
    static void EnsureLoaded();
};

}  // namespace Kinetra::Localization
