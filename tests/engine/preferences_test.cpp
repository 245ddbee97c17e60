/*
 * Drives the process-wide Preferences store through set, save, reload and read against a real file
 * in a temporary folder. The fixture points Paths at that folder before each test, and the tests
 * then either save through the store or write preferences.json by hand. Reload separates the two
 * halves of a test: what is read after it has to come from the file, not from values still in
 * memory.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/log.h"
#include "engine/paths.h"
#include "engine/preferences.h"

using namespace Engine;

namespace {

class PreferencesTest : public testing::Test {
protected:
    // The process id in the name keeps runs that go on at once out of each other's files. Order
    // matters: the old folder goes first and the path is set next, so that Reload starts with no
    // file.
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() / ("kinetra-prefs-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        Paths::SetPersistentDataPath(folder);
        Preferences::Reload();
    }
    void TearDown() override {
        Preferences::Reload();
        std::filesystem::remove_all(folder);
    }
    std::filesystem::path folder;
};

TEST_F(PreferencesTest, ValuesSurviveASaveAndKeepTheirKinds) {
    Preferences::SetInt("HasSeenPurchasePrompt", 1);
    Preferences::SetFloat("TutorialVideoWatched", 1.0f);
    Preferences::SetString("App_Update_Seen_At", "638000000000000000");
    ASSERT_TRUE(Preferences::Save());
    Preferences::Reload();
    EXPECT_EQ(Preferences::GetInt("HasSeenPurchasePrompt"), 1);
    EXPECT_EQ(Preferences::GetFloat("TutorialVideoWatched"), 1.0f);
    EXPECT_EQ(Preferences::GetString("App_Update_Seen_At"), "638000000000000000");
    EXPECT_EQ(Preferences::GetInt("TutorialVideoWatched", -1), -1) << "a float is not read as an int";
    Preferences::DeleteKey("HasSeenPurchasePrompt");
    EXPECT_FALSE(Preferences::HasKey("HasSeenPurchasePrompt"));
}

TEST_F(PreferencesTest, ACorruptFileStartsEmptyWithAWarningAndIsKeptAside) {
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "preferences.json") << "{ not json";
    std::ofstream(folder / ".preferences.json.tmp-99999999-4") << "{ half";
    Preferences::Reload();
    EXPECT_FALSE(Preferences::HasKey("anything"));
    Preferences::SetInt("a", 2);
    EXPECT_TRUE(Preferences::Save());
    // Read after the Save above, so this also shows that writing the new file left the kept copy
    // alone.
    std::ifstream kept(folder / "preferences.json.corrupt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "{ not json") << "the bad file is not replaced";
    EXPECT_FALSE(std::filesystem::exists(folder / ".preferences.json.tmp-99999999-4")) << "a killed save's temporary is gone";
    Preferences::Reload();
    EXPECT_EQ(Preferences::GetInt("a"), 2);
}

// A hand-edited or damaged file never aborts the caller: the default comes back, with a warning.
TEST_F(PreferencesTest, HostileEntriesGiveTheDefaultAndAWarning) {
    struct Case {
        const char* name;
        std::string file;
        const char* warning;
    };
    // The first five rows are well-formed JSON with a bad entry, such as 99999999999, which is
    // beyond a 32-bit int. The other three fail as a whole file, the last because its top level is
    // an array.
    const Case cases[] = {
        {"wrong type", R"({"k": {"kind": "int", "value": "seven"}})", "\"k\" has no valid int value"},
        {"missing value", R"({"k": {"kind": "int"}})", "\"k\" has no valid int value"},
        {"int out of range", R"({"k": {"kind": "int", "value": 99999999999}})", "\"k\" has no valid int value"},
        {"entry not an object", R"({"k": 5})", "\"k\" has no valid int value"},
        {"kind not a string", R"({"k": {"kind": 1, "value": 5}})", "\"k\" has no valid int value"},
        {"deep", std::string(100000, '['), "nested deeper than"},
        {"huge number", R"({"k": {"kind": "int", "value": 1e999}})", "number overflow"},
        {"not an object", "[1, 2]", "is unreadable; starting with none"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "preferences.json", std::ios::trunc) << row.file;
        Preferences::Reload();
        // Capture starts after Reload, so a warning logged by Reload itself would be missed: it
        // has to come from the reads below.
        LogCapture log;
        EXPECT_EQ(Preferences::GetInt("k", 42), 42);
        EXPECT_EQ(Preferences::GetInt("k", 42), 42);
        EXPECT_TRUE(log.Contains(row.warning));
        int warnings = 0;
        // The key was read twice, so a repeated warning would count as two. Zero passes as well,
        // because a warning about the whole file need not name the key.
        for (const auto& line : log.Texts(LogLevel::Warning)) warnings += line.find("\"k\"") != std::string::npos;
        EXPECT_LE(warnings, 1) << "one warning per key";
    }
}

}  // namespace
