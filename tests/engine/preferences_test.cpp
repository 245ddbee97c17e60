#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/paths.h"
#include "engine/preferences.h"

using namespace Engine;

namespace {

class PreferencesTest : public testing::Test {
protected:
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

TEST_F(PreferencesTest, ACorruptFileStartsEmptyWithAWarning) {
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "preferences.json") << "{ not json";
    Preferences::Reload();
    EXPECT_FALSE(Preferences::HasKey("anything"));
    Preferences::SetInt("a", 2);
    EXPECT_TRUE(Preferences::Save());
}

}  // namespace
