/*
 * Checks how StringTables finds, formats and reports texts, first with small JSON tables written
 * to a temporary folder and then with the tables and scenes the game ships. The tables, the
 * current locale and the preferences are reached through static calls, so the fixture sets them up
 * before a test and puts them back afterwards. Tests load a folder first, then look texts up and
 * read the captured log, since a gap shows there as well as in the returned text. The last test
 * loads the shipped folder itself and compares its keys with those the scene files use.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <set>

#include "engine/json_reader.h"
#include "engine/locale.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "engine/preferences.h"
#include "localization/string_tables.h"
#include "support/temporary_folder.h"

using Kinetra::Localization::StringTables;
using KinetraTesting::TemporaryFolder;

namespace {

// Counts lines, not hits: a line that holds the fragment twice still adds one, because the
// comparison yields true or false and is added as 1 or 0.
int CountContaining(const std::vector<std::string>& lines, std::string_view fragment) {
    int count = 0;
    for (const auto& line : lines) count += line.find(fragment) != std::string::npos;
    return count;
}

// GoogleTest builds a new fixture object for each test, so the folders and the captured log start
// out new, while the static state behind StringTables, Locale and Preferences carries over and
// needs SetUp and TearDown.
class StringTablesTest : public testing::Test {
protected:
    // The data path has to change before Reload, so that the preferences are read from this test's
    // own folder and not from where an earlier path pointed.
    void SetUp() override {
        Engine::Paths::SetPersistentDataPath(data_.Path());
        Engine::Preferences::Reload();
        Engine::Locale::Set("en");
    }
    // Loads the shipped tables again, so that a later test in the same process does not look keys
    // up in the small tables written here.
    void TearDown() override {
        Engine::Locale::Set("en");
        Engine::Preferences::Reload();
        StringTables::LoadFolder(Engine::Paths::Asset("strings"));
    }
    // The stream is a temporary that closes at the end of its statement, so the JSON is completely
    // on disk before a test calls LoadFolder.
    std::filesystem::path Write(const std::string& name, const std::string& json) {
        const auto path = tables_ / name;
        std::ofstream(path) << json;
        return path;
    }

    TemporaryFolder data_{"lang-data"};
    // Separate from data_, so that nothing stored under the persistent data path lies in the
    // folder that LoadFolder reads.
    TemporaryFolder tables_{"lang-tables"};
    // Being a member, it exists before SetUp runs and until after TearDown, so messages from
    // LoadFolder are captured along with those from lookups.
    Engine::LogCapture log_;
};

TEST_F(StringTablesTest, LookupsFallBackToEnglishAndReportEachGapOnce) {
    // Each entry has its own part: "menu.play" carries "review" and "note" beside its texts,
    // "menu.only" lacks translations, "menu.broken" has a number as its Japanese text, and
    // "menu.score" swaps its placeholders between languages.
    Write("menu.json", R"({"entries": {
        "menu.play":   {"en": "Play", "ja": "プレイ", "ar": "العب", "review": ["ar"], "note": "button"},
        "menu.only":   {"en": "Only English"},
        "menu.broken": {"en": "Broken", "ja": 5},
        "menu.score":  {"en": "{0} of {1}", "ja": "{1}中{0}"}
    }})");
    StringTables::LoadFolder(tables_.Path());
    // The malformed text is an error at load time. Later lookups treat it as missing, which is why
    // the same key also gets a "No \"ja\" text" warning below.
    EXPECT_TRUE(log_.Contains(Engine::LogLevel::Error, "menu.json, key \"menu.broken\": the \"ja\" text is not a string"));

    // The rows run in order against one loaded folder and one log, and the counts after the loop
    // depend on every row having been looked up twice.
    struct Row {
        const char* name;
        const char* key;
        const char* language;
        const char* expected;
    } rows[] = {
        {"translated", "menu.play", "ja", "プレイ"},
        {"right to left", "menu.play", "ar", "العب"},
        {"english", "menu.play", "en", "Play"},
        {"translation missing", "menu.only", "he", "Only English"},
        {"translation malformed", "menu.broken", "ja", "Broken"},
        {"key missing shows the key", "menu.nowhere", "ja", "menu.nowhere"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Twice: the second lookup must not report again.
        EXPECT_EQ(StringTables::Get(row.key, row.language), row.expected);
        EXPECT_EQ(StringTables::Get(row.key, row.language), row.expected);
    }
    const auto warnings = log_.Texts(Engine::LogLevel::Warning);
    const auto errors = log_.Texts(Engine::LogLevel::Error);
    // Two lookups of "menu.only" in "he" have happened by now, so a count of 2 would mean that the
    // gap is not remembered.
    EXPECT_EQ(CountContaining(warnings, "No \"he\" text for \"menu.only\""), 1);
    EXPECT_EQ(CountContaining(warnings, "No \"ja\" text for \"menu.broken\""), 1);
    // A key that no table has is logged as an error, while a missing translation is only a
    // warning.
    EXPECT_EQ(CountContaining(errors, "menu.nowhere"), 1);
    // The entry has all three languages asked for, and its "review" mark for Arabic must not cause
    // a warning either.
    EXPECT_EQ(CountContaining(warnings, "menu.play"), 0);

    Engine::Locale::Set("ja");
    // Format is given no language and follows the current locale. The Japanese pattern "{1}中{0}"
    // puts argument 1, "5", before argument 0, "3".
    EXPECT_EQ(StringTables::Format("menu.score", {"3", "5"}), "5中3");
    Engine::Locale::Set("en");
    // An argument that looks like a placeholder must stay as it is. Replacing {0} and then
    // scanning the result again would turn "{1} of {1}" into "5 of 5".
    EXPECT_EQ(StringTables::Format("menu.score", {"{1}", "5"}), "{1} of 5");
}

TEST_F(StringTablesTest, AFileThatCannotBeReadIsNamedAndTheOthersStillLoad) {
    Write("a.json", R"({"entries": {"a.ok": {"en": "fine"}}})");
    // The JSON stops inside a string, so parsing itself fails; the next two files parse but have
    // the wrong shape, one at "entries" and one at a single key.
    Write("b.json", R"({"entries": {"b.key": {"en": "cut)");
    Write("c.json", R"({"entries": ["not", "an", "object"]})");
    Write("d.json", R"({"entries": {"d.text": "a string, not an entry"}})");
    StringTables::LoadFolder(tables_.Path());
    EXPECT_TRUE(log_.Contains(Engine::LogLevel::Error, "b.json"));
    EXPECT_TRUE(log_.Contains(Engine::LogLevel::Error, "c.json: needs an object \"entries\""));
    EXPECT_TRUE(log_.Contains(Engine::LogLevel::Error, "d.json, key \"d.text\""));
    // The good file has no Persian text, so the English one coming back shows both that it was
    // loaded and that the fallback works beside broken files.
    EXPECT_EQ(StringTables::Get("a.ok", "fa"), "fine");
}

TEST_F(StringTablesTest, TheChosenLanguageIsHeardStoredAndPreferredAtTheNextLaunch) {
    std::vector<std::string> heard;
    // The listener writes to heard by reference. It is declared after the vector and so is
    // destroyed, and unsubscribed, before it.
    Engine::ScopedSubscription<const std::string&> listener(Engine::Locale::OnLocaleChanged,
                                                            [&](const std::string& code) { heard.push_back(code); });
    EXPECT_EQ(StringTables::SetLanguage("he"), "he");
    EXPECT_EQ(Engine::Locale::Current(), "he");
    // Comparing the whole vector also fails if the change is announced twice.
    EXPECT_EQ(heard, std::vector<std::string>{"he"});

    Engine::Preferences::Reload();  // as a new launch reads the file
    EXPECT_EQ(Engine::Preferences::GetString("Language"), "he");
    // An empty argument stands for no language on the command line, so the stored preference
    // decides.
    EXPECT_EQ(StringTables::StartupLanguage(""), "he");
    EXPECT_EQ(StringTables::StartupLanguage("ko"), "ko") << "the command line wins over the preference";

    // SetLanguage returns the language really in use, not the one asked for; an unknown code
    // switches from "he" to "en".
    EXPECT_EQ(StringTables::SetLanguage("de"), "en");
    EXPECT_EQ(Engine::Locale::Current(), "en");
    EXPECT_TRUE(log_.Contains(Engine::LogLevel::Warning, "Unknown language \"de\"; using English (the languages are "));
    EXPECT_TRUE(log_.Contains(Engine::LogLevel::Warning, "fa"));

    // Writes a code that SetLanguage would not accept straight into the preferences. The warning
    // has to name both the value and where it came from.
    Engine::Preferences::SetString("Language", "xx");
    EXPECT_EQ(StringTables::StartupLanguage(""), "en");
    EXPECT_TRUE(log_.Contains(Engine::LogLevel::Warning, "\"xx\" from the stored preference"));
}

TEST_F(StringTablesTest, CjkLanguagesPickTheirOwnFormsOfSharedCharacters) {
    EXPECT_EQ(StringTables::TextLanguageFor("zh"), "zh-Hans");
    EXPECT_EQ(StringTables::TextLanguageFor("ja"), "ja");
    EXPECT_EQ(StringTables::TextLanguageFor("ko"), "ko");
    // Arabic gets an empty answer instead of its own code, unlike the three languages above.
    EXPECT_EQ(StringTables::TextLanguageFor("ar"), "");
}

TEST(LocalizedDigits, ArabicAndPersianShowTheirOwnDigitsInTheSameOrder) {
    // A dot becomes the decimal separator only between two digits: in "12.5%" it is replaced, but
    // in "1. 2." one dot is followed by a space and the other ends the text, so both stay.
    struct Row {
        const char* name;
        const char* language;
        const char* text;
        const char* expected;
    } rows[] = {
        {"arabic", "ar", "الجولة 1 / 20", "الجولة ١ / ٢٠"},
        {"persian decimal separator", "fa", "12.5%", "۱۲٫۵%"},
        {"a full stop after a number stays", "ar", "1. 2.", "١. ٢."},
        {"arabic decimal separator", "ar", "99.9", "٩٩٫٩"},
        {"hebrew keeps western digits", "he", "שלב 2025", "שלב 2025"},
        {"english unchanged", "en", "Player 10", "Player 10"},
        {"no digits", "ar", "العب", "العب"},
        {"empty", "fa", "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(StringTables::LocalizeDigits(row.text, row.language), row.expected);
    }
}

// The shipped tables: every key in all seven languages, with English's placeholders, and every key a
// scene names exists.
TEST(ShippedStringTables, EveryKeyIsTranslatedWithTheSamePlaceholdersAndEveryUsedKeyExists) {
    // Must exist before LoadFolder, or messages raised while loading would be missed.
    Engine::LogCapture log;
    StringTables::LoadFolder(Engine::Paths::Asset("strings"));
    EXPECT_TRUE(log.Texts(Engine::LogLevel::Error).empty());
    EXPECT_TRUE(log.Texts(Engine::LogLevel::Warning).empty());
    const auto keys = StringTables::Keys();
    // With no keys the loop below would check nothing and the test would pass.
    ASSERT_FALSE(keys.empty());
    for (const std::string& key : keys) {
        SCOPED_TRACE(key);
        const auto english = StringTables::Placeholders(StringTables::Get(key, "en"));
        for (const std::string& language : StringTables::SupportedLanguages()) {
            SCOPED_TRACE(language);
            const std::string text = StringTables::Get(key, language);
            EXPECT_FALSE(text.empty());
            // Only words need translating: "{0}%" and "{0} / {1}" may stay as they are.
            const std::string englishText = StringTables::Get(key, "en");
            // The cast matters because std::isalpha is undefined for negative values, and the
            // bytes of non-ASCII UTF-8 text can be negative as char.
            const bool hasWords = std::any_of(englishText.begin(), englishText.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
            if (language != "en" && hasWords) {
                EXPECT_NE(text, englishText) << "left in English";
            }
            EXPECT_EQ(StringTables::Placeholders(text), english);
        }
    }
    // Checked again because the lookups above add their own warnings. A missing "{0}%" falls back
    // to the same English text and passes every comparison in the loop, so only the warning gives
    // it away.
    EXPECT_TRUE(log.Texts(Engine::LogLevel::Warning).empty()) << "a translation is missing";

    std::set<std::string> used;
    // A lambda cannot name itself, so it receives itself as self. The return type is written out
    // because it could not be deduced at the recursive call.
    const auto collect = [&](const nlohmann::json& value, auto& self) -> void {
        if (value.is_object()) {
            if (value.value("type", "") == "LocalizedText" && value.contains("fields")) {
                const auto& fields = value["fields"];
                if (fields.contains("key")) used.insert(fields["key"].get<std::string>());
                for (const auto& argument : fields.value("argumentKeys", nlohmann::json::array())) used.insert(argument.get<std::string>());
            }
            // An event entry can hand a key to a LocalizedText as its argument, so such keys count
            // as used although no component field holds them. The contains checks come first
            // because indexing a const JSON object with an absent name is undefined.
            if (value.contains("method") && value.contains("target") && value["target"].value("component", "") == "LocalizedText" &&
                value.contains("argument"))
                used.insert(value["argument"].get<std::string>());
            // Goes on into the children of an object that already matched, so keys nested deeper
            // are found too.
            for (const auto& [name, child] : value.items()) self(child, self);
        } else if (value.is_array()) {
            for (const auto& child : value) self(child, self);
        }
    };
    for (const auto& file : std::filesystem::directory_iterator(Engine::Paths::Asset("scenes"))) {
        const auto document = Engine::ReadJson(file.path(), Engine::JsonFileKind::Scene);
        ASSERT_TRUE(document) << document.error;
        collect(*document.value, collect);
    }
    // Guards against a pass without checks, as when the scenes folder is empty or the JSON names
    // collect looks for have changed.
    ASSERT_FALSE(used.empty());
    for (const std::string& key : used) EXPECT_TRUE(StringTables::HasKey(key)) << key;
}

}  // namespace
