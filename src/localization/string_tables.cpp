/*
 * Reads JSON string tables into one shared State and answers lookups from it, falling back to
 * English and then to the key itself. Loading is lazy: lookups and LoadFile go through
 * EnsureLoaded, which reads the default folder if nothing has been loaded or cleared yet. Patterns
 * found by Get are filled by FormatText, and LocalizeDigits rewrites their digits. SetLanguage
 * stores a language code and passes it to Engine::Locale, while StartupLanguage only works out
 * which code to use.
 */
#include "localization/string_tables.h"

#include <algorithm>
#include <cctype>

#include "core/game_manager.h"
#include "engine/json_reader.h"
#include "engine/locale.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "engine/preferences.h"

namespace Kinetra::Localization {
namespace {

constexpr std::string_view English = "en";
// Fields of an entry that are the translators' own, not languages.
constexpr std::string_view ReviewField = "review";
constexpr std::string_view NoteField = "note";

std::string JoinedLanguages() {
    std::string joined;
    for (const std::string& code : StringTables::SupportedLanguages()) joined += (joined.empty() ? "" : ", ") + code;
    return joined;
}

bool IsSupported(std::string_view code) {
    const auto& codes = StringTables::SupportedLanguages();
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

}  // namespace

StringTables::State& StringTables::Tables() {
    static State state;
    return state;
}

void StringTables::EnsureLoaded() {
    // LoadFolder sets the loaded flag through Clear before it reads a file, so the EnsureLoaded
    // inside each LoadFile returns at once instead of recursing.
    if (!Tables().loaded) LoadFolder(Engine::Paths::Asset("strings"));
}

const std::vector<std::string>& StringTables::SupportedLanguages() {
    // Copied from the predefined languages on the first call and kept from then on.
    static const std::vector<std::string> codes = [] {
        std::vector<std::string> list;
        for (const auto& [code, properties] : Core::GameManager::PredefinedLanguages()) list.push_back(code);
        return list;
    }();
    return codes;
}

std::string StringTables::TextLanguageFor(std::string_view code) {
    if (code == "zh") return "zh-Hans";
    if (code == "ja" || code == "ko") return std::string(code);
    return {};
}

void StringTables::Clear() {
    // This also empties the sets of problems already reported, so the same warnings and errors can
    // be logged again after a reload.
    Tables() = State{};
    // A cleared store counts as loaded; otherwise the next lookup would bring the default folder
    // back.
    Tables().loaded = true;
}

void StringTables::LoadFolder(const std::filesystem::path& folder) {
    Clear();
    std::error_code error;
    std::vector<std::filesystem::path> files;
    // Given an error_code, opening an unreadable folder sets error instead of throwing, and the
    // loop runs zero times.
    for (const auto& item : std::filesystem::directory_iterator(folder, error))
        if (item.path().extension() == ".json") files.push_back(item.path());
    // The tables are already empty and marked as loaded, so lookups will not try the folder again.
    if (error) {
        Engine::Log::Error("String tables: cannot read the folder ", folder.string(), ": ", error.message());
        return;
    }
    // A fixed order, so a key defined twice always resolves the same way.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) LoadFile(file);
}

bool StringTables::LoadFile(const std::filesystem::path& path) {
    // The default tables come in first, so this file adds to them and wins for the keys they
    // share. Loaded the other way round, the lazy load would clear this file's entries.
    EnsureLoaded();
    const Engine::JsonDocument document = Engine::ReadJson(path, Engine::JsonFileKind::DataAsset);
    if (!document) {
        Engine::Log::Error("String table ", document.error);
        return false;
    }
    const nlohmann::json& root = *document.value;
    const auto entries = root.is_object() ? root.find("entries") : root.end();
    if (!root.is_object() || entries == root.end() || !entries->is_object()) {
        Engine::Log::Error("String table ", path.string(), ": needs an object \"entries\"");
        return false;
    }
    const std::string file = path.string();
    // A bad entry or text is logged and skipped while the rest still load. The true at the end
    // therefore means that the file had an "entries" object, not that each entry was good.
    for (const auto& [key, value] : entries->items()) {
        if (!value.is_object()) {
            Engine::Log::Error("String table ", file, ", key \"", key, "\": an entry is an object of texts by language");
            continue;
        }
        if (Tables().entries.contains(key))
            Engine::Log::Warning("String table ", file, ", key \"", key, "\": defined again; this one is used");
        Entry entry;
        for (const auto& [language, text] : value.items()) {
            if (language == ReviewField || language == NoteField) continue;
            if (!text.is_string()) {
                // That language falls back to English, with the usual warning when it is shown.
                Engine::Log::Error("String table ", file, ", key \"", key, "\": the \"", language, "\" text is not a string");
                continue;
            }
            if (!IsSupported(language)) {
                Engine::Log::Warning("String table ", file, ", key \"", key, "\": unknown language \"", language,
                                     "\" (the languages are ", JoinedLanguages(), ")");
                continue;
            }
            entry.texts.emplace(language, text.get<std::string>());
        }
        // The entry is stored all the same: its other languages work, and Get returns the key for
        // a language it lacks.
        if (!entry.texts.contains(English))
            Engine::Log::Error("String table ", file, ", key \"", key, "\": has no English text");
        // The whole entry is replaced, not merged: if an earlier file gave "en" and "ja" and this
        // one gives only "en", the "ja" text is gone.
        Tables().entries.insert_or_assign(key, std::move(entry));
    }
    return true;
}

bool StringTables::HasKey(std::string_view key) {
    EnsureLoaded();
    return Tables().entries.contains(key);
}

std::vector<std::string> StringTables::Keys() {
    EnsureLoaded();
    std::vector<std::string> keys;
    for (const auto& [key, entry] : Tables().entries) keys.push_back(key);
    return keys;
}

std::string StringTables::Get(std::string_view key) { return Get(key, Engine::Locale::Current()); }

std::string StringTables::Get(std::string_view key, std::string_view language) {
    // Counted before the search, so failed lookups count too, and so does Format, which calls Get.
    ++lookups_;
    EnsureLoaded();
    State& state = Tables();
    const auto entry = state.entries.find(key);
    if (entry == state.entries.end()) {
        // The second member is true only when the key was newly inserted, so a key asked for in
        // each frame logs one error.
        if (state.reportedUnknown.emplace(key).second) Engine::Log::Error("No string for the key \"", key, "\"");
        return std::string(key);
    }
    const auto& texts = entry->second.texts;
    if (const auto text = texts.find(language); text != texts.end()) return text->second;
    const auto english = texts.find(English);
    if (english == texts.end()) return std::string(key);  // reported when the table was read
    // Unknown languages were refused before they got here; this is a translation not written yet.
    if (state.warnedMissing.emplace(std::string(key), std::string(language)).second)
        Engine::Log::Warning("No \"", language, "\" text for \"", key, "\"; showing English");
    return english->second;
}

std::string StringTables::LocalizeDigits(std::string_view text, std::string_view code) {
    const auto& languages = Core::GameManager::PredefinedLanguages();
    const auto language = languages.find(code);
    // A code that is not predefined is treated like a language that keeps Western digits.
    if (language == languages.end() || language->second.preserveNumbers) return std::string(text);
    // U+0660 (Arabic-Indic) and U+06F0 (Extended Arabic-Indic, Persian): both two bytes in UTF-8.
    const unsigned zero = code == "fa" ? 0x06F0 : 0x0660;
    std::string shown;
    // A digit or decimal point grows from one byte to two at most and other bytes are copied one
    // for one, so twice the length is enough.
    shown.reserve(text.size() * 2);
    const auto isDigit = [&](std::size_t at) { return at < text.size() && text[at] >= '0' && text[at] <= '9'; };
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        // A decimal point between digits is the Arabic decimal separator (U+066B) in both languages.
        if (c == '.' && at > 0 && isDigit(at - 1) && isDigit(at + 1)) {
            // The point in "52.9" is replaced; the one in "3." has no digit after it and stays.
            shown += "\u066B";
            continue;
        }
        // Bytes of multi-byte UTF-8 characters are never in the range '0' to '9', so they pass
        // through unchanged.
        if (c < '0' || c > '9') {
            shown += c;
            continue;
        }
        // For '3' in "ar", point is 0x0663. Its upper bits give 0xD9 and its lower six bits 0xA3,
        // the two UTF-8 bytes.
        const unsigned point = zero + static_cast<unsigned>(c - '0');
        shown += static_cast<char>(0xC0 | (point >> 6));
        shown += static_cast<char>(0x80 | (point & 0x3F));
    }
    return shown;
}

std::set<int> StringTables::Placeholders(std::string_view text) {
    // A set, so "{1} {0} {1}" gives 0 and 1, in ascending order and without the repeat.
    std::set<int> found;
    for (std::size_t at = text.find('{'); at != std::string_view::npos; at = text.find('{', at + 1)) {
        std::size_t end = at + 1;
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
        // end - at counts the brace plus the digits, so "{999}" passes with 4 and "{1000}" does
        // not, which also keeps stoi in range. "{}" fails for want of a digit. FormatText uses the
        // same test, and the two must agree.
        if (end > at + 1 && end < text.size() && text[end] == '}' && end - at <= 4)
            found.insert(std::stoi(std::string(text.substr(at + 1, end - at - 1))));
    }
    return found;
}

std::string StringTables::Format(std::string_view key, const std::vector<std::string>& arguments) {
    return FormatText(Get(key), arguments);
}

std::string StringTables::FormatText(std::string_view pattern, const std::vector<std::string>& arguments, std::string_view digitsLanguage) {
    std::string shown;
    shown.reserve(pattern.size());
    // Start of the pattern text not yet written out. Everything from here to the next replaced
    // placeholder goes out as one run.
    std::size_t literal = 0;
    const auto flush = [&](std::size_t until) {
        // Only runs of the pattern reach LocalizeDigits, never the arguments. Each run is
        // converted alone: in "{0}.5" the point begins its run, has no digit before it there, and
        // stays a point.
        const std::string_view run = pattern.substr(literal, until - literal);
        shown += digitsLanguage.empty() ? std::string(run) : LocalizeDigits(run, digitsLanguage);
    };
    // One pass, so an argument that itself holds "{1}" is never replaced again.
    for (std::size_t at = 0; at < pattern.size();) {
        if (pattern[at] == '{') {
            std::size_t end = at + 1;
            while (end < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[end]))) ++end;
            if (end > at + 1 && end < pattern.size() && pattern[end] == '}' && end - at <= 4) {
                const auto index = static_cast<std::size_t>(std::stoi(std::string(pattern.substr(at + 1, end - at - 1))));
                // A number without an argument is left in the literal run, so its braces remain
                // visible.
                if (index < arguments.size()) {
                    flush(at);
                    shown += arguments[index];
                    at = end + 1;
                    // With "Hi {0}!" and "7", the flush at 3 writes "Hi ", the argument follows,
                    // and at and literal both move to 6. The last flush then writes "!".
                    literal = at;
                    continue;
                }
            }
        }
        ++at;
    }
    flush(pattern.size());
    return shown;
}

std::string StringTables::SetLanguage(std::string_view code) {
    std::string chosen(code);
    if (!IsSupported(chosen)) {
        Engine::Log::Warning("Unknown language \"", code, "\"; using English (the languages are ", JoinedLanguages(), ")");
        chosen = English;
    }
    // Stored before Locale::Set, so a listener that reads the preference during the change finds
    // the new code.
    Engine::Preferences::SetString(LanguagePreferenceKey, chosen);
    Engine::Preferences::Save();
    Engine::Locale::Set(chosen);
    return chosen;
}

// Only decides: nothing is stored or selected here, so the caller has to apply the result. An
// unsupported command-line code gives English directly, without trying the stored preference.
std::string StringTables::StartupLanguage(std::string_view commandLineCode) {
    std::string chosen;
    std::string_view source;
    if (!commandLineCode.empty()) {
        chosen = commandLineCode;
        source = "--language";
    } else if (Engine::Preferences::HasKey(LanguagePreferenceKey)) {
        chosen = Engine::Preferences::GetString(LanguagePreferenceKey);
        source = "the stored preference";
    } else {
        // The system's language is only a guess: an unsupported one quietly gives English.
        chosen = Engine::Locale::FromEnvironment();
        return IsSupported(chosen) ? chosen : std::string(English);
    }
    if (IsSupported(chosen)) return chosen;
    Engine::Log::Warning("Unknown language \"", chosen, "\" from ", source, "; using English (the languages are ",
                         JoinedLanguages(), ")");
    return std::string(English);
}

}  // namespace Kinetra::Localization
