/*
 * Runs the profile store against real files in a temporary data folder: creating, loading, saving,
 * sorting and deleting profiles, with damaged folders, unusual ids and failing system calls among
 * the cases. Tests either write folders by hand or let the manager create them, call Restart() to
 * load the disk state again, and compare the in-memory map with the files left behind. The
 * manager's state is static, so the tests rely on the fixture to set it up and clear it. Captured
 * log messages and analytics events cover results that the files alone cannot show.
 */
#include "storage/profiles/profile_manager.h"

#include <algorithm>
#include <cerrno>
#include <functional>
#include <regex>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "engine/log.h"
#include "engine/render/png_writer.h"
#include "storage/highscores/high_score_manager.h"
#include "storage/store_fixture.h"
#include "../../toolkit/sequencing/local_zone.h"

namespace {

using Kinetra::Core::HighScores::HighScoreManager;
using Kinetra::Core::Profiles::Profile;
using Kinetra::Core::Profiles::ProfileManager;
using Kinetra::Gameplay::GameDifficulty;
using Orvo::CommonToolkit::Sequencing::DateTime;
using Orvo::CommonToolkit::Sequencing::LocalZone;
using KinetraTesting::FileNames;
using KinetraTesting::ReadText;
using KinetraTesting::WriteText;

constexpr const char* SongID = "0b7e6a52-3c1d-4f4e-9a55-2f1f6c3d8e10";

// Only the red byte varies, so two pictures differ in their rgba exactly when their arguments
// differ; that is how tests tell an old picture from a new one.
Engine::PixelImage Picture(std::uint8_t red) { return Engine::PixelImage(4, 3, Engine::Color::FromBytes(red, 20, 30)); }

std::string PngOf(const Engine::PixelImage& image) {
    std::string error;
    return *Engine::EncodePng(image.width, image.height, image.rgba.data(), error);
}

class ProfileStoreTest : public KinetraTesting::StoreTest {
protected:
    // A profile folder written by hand: `text` as Profile.txt and a good picture unless told otherwise.
    void WriteProfileFolder(const std::string& folder, const std::string& text, bool withIcon = true) {
        WriteText(ProfilesFolder() / folder / "Profile.txt", text);
        if (withIcon) WriteText(ProfilesFolder() / folder / "Icon.png", PngOf(Picture(200)));
    }
    // Both arguments go into the JSON unescaped, so they must not contain quotes or backslashes.
    // WhatLoadsFromUnusualFiles depends on the fixed lastPlayed and on the tutorial flag being
    // true.
    static std::string ProfileText(const std::string& id, const std::string& initials) {
        return R"({"id":")" + id + R"(","initials":")" + initials +
               R"(","highscores":{},"lastPlayed":"2026-03-01T18:05:09+01:00","hasCompletedTutorial":true})";
    }
};

TEST_F(ProfileStoreTest, ANewProfileIsTwoFilesWithTheKeysInOrder) {
    // POSIX zone strings count hours west of UTC, so "XST-1" lies one hour east. The "+01:00" in
    // the pattern below depends on it.
    const LocalZone zone("XST-1");
    RecordAnalytics();
    const std::string id = ProfileManager::CreateProfile("AB", Picture(90), false);
    EXPECT_EQ(FileNames(ProfilesFolder() / id), (std::set<std::string>{"Icon.png", "Profile.txt"}));
    const std::string text = ReadText(ProfilesFolder() / id / "Profile.txt");
    // The id enters the pattern unescaped, so it must hold no regex metacharacters. The fraction
    // of a second may be absent or have up to seven digits: ":09+01:00" and ":09.1234567+01:00"
    // both match.
    const std::regex expected("\\{\"id\":\"" + id +
                              "\",\"initials\":\"AB\",\"highscores\":\\{\\},\"lastPlayed\":\"\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d(\\.\\d{1,7})?\\+01:00\","
                              "\"hasCompletedTutorial\":false\\}");
    EXPECT_TRUE(std::regex_match(text, expected)) << text;
    // Byte equality means the file holds nothing beyond the JSON, not even a final newline.
    EXPECT_EQ(text, ProfileManager::Profiles.at(id).ToJson());

    Restart();
    ASSERT_TRUE(ProfileManager::HasProfile(id));
    // Taken after Restart(), because loading replaces what the map held and a reference from
    // before could dangle.
    const Profile& loaded = ProfileManager::Profiles.at(id);
    EXPECT_EQ(loaded.initials, "AB");
    EXPECT_EQ(loaded.profilePicture.rgba, Picture(90).rgba);
    EXPECT_FALSE(loaded.hasCompletedTutorial);
    EXPECT_EQ(ReadText(ProfilesFolder() / id / "Profile.txt"), loaded.ToJson()) << "the text survives a round trip";

    // RecordedEventNames() ends the session, so it has to run before the events are read directly
    // below. Index 0 is then the startup event and index 1 the creation.
    EXPECT_EQ(RecordedEventNames(), (std::vector<std::string>{"kinetra.startup", "profile.create"}));
    const auto& payload = recorded->events.at(1).payload;
    // Entry 0 is counted but not compared. The flag arrives as the text "False", not as a JSON
    // boolean.
    ASSERT_EQ(payload.size(), 3u);
    EXPECT_EQ(payload[1], (std::pair<std::string, std::string>("profileId", id)));
    EXPECT_EQ(payload[2], (std::pair<std::string, std::string>("isUserPhoto", "False")));
}

TEST_F(ProfileStoreTest, AFreshInstallHasAnEmptyFolderAndNoSelection) {
    EXPECT_TRUE(std::filesystem::is_directory(ProfilesFolder()));
    EXPECT_TRUE(ProfileManager::Profiles.empty());
    EXPECT_EQ(ProfileManager::GetPlayer1(), nullptr);
    EXPECT_FALSE(ProfileManager::HasProfile(""));
    // A selected id without a profile behind it must give null rather than throw or add an entry
    // to the map.
    ProfileManager::player1ID = "not-a-profile";
    EXPECT_EQ(ProfileManager::GetPlayer1(), nullptr);
    EXPECT_FALSE(ProfileManager::SaveProfile("not-a-profile"));
}

// Every row puts one bad folder beside a good one: the good one always loads.
TEST_F(ProfileStoreTest, LoadingBadFolders) {
    struct Row {
        const char* name;
        std::function<void()> write;
        bool loads;
        const char* logged;                  // a fragment of the message, empty for none
        std::set<std::string> filesAfter;    // what the folder holds after loading
    };
    const std::string id = "5a1c3e9b-77d2-4b0e-8f21-6d4c2b1a0e93";
    // Text that cannot be parsed is renamed to .corrupt and the profile is skipped. A missing file
    // also skips the profile but leaves the folder as it was. An undecodable picture is set aside
    // while the profile still loads, and odd or missing keys do not stop a load.
    const Row rows[] = {
        {"null", [&] { WriteProfileFolder(id, "null"); }, false,
         "Error deserializing profile from JSON: [null]", {"Icon.png", "Profile.txt.corrupt"}},
        {"broken JSON", [&] { WriteProfileFolder(id, "{\"id\":\"x\",\"initials\":"); }, false,
         "Error deserializing profile: ", {"Icon.png", "Profile.txt.corrupt"}},
        {"wrong type", [&] { WriteProfileFolder(id, R"({"id":")" + id + R"(","initials":5})"); }, false,
         "Error deserializing profile: ", {"Icon.png", "Profile.txt.corrupt"}},
        {"icon missing", [&] { WriteProfileFolder(id, ProfileText(id, "CD"), false); }, false,
         "Error loading profile: ", {"Profile.txt"}},
        {"text missing", [&] { WriteText(ProfilesFolder() / id / "Icon.png", PngOf(Picture(1))); },
         false, "Error loading profile: ", {"Icon.png"}},
        {"icon undecodable",
         [&] {
             // The picture has to exist and fail to decode; with no picture at all this would
             // repeat the "icon missing" row, which does not load.
             WriteProfileFolder(id, ProfileText(id, "CD"), false);
             WriteText(ProfilesFolder() / id / "Icon.png", "not a picture");
         },
         true, "Error loading profile picture", {"Icon.png.corrupt", "Profile.txt"}},
        {"folder unlike its id", [&] { WriteProfileFolder(id, ProfileText("someone-else", "CD")); },
         true, "differs from its folder", {"Icon.png", "Profile.txt"}},
        {"unknown and missing keys", [&] { WriteProfileFolder(id, R"({"initials":"CD","shoeSize":44})"); },
         true, "", {"Icon.png", "Profile.txt"}},
        {"bad lastPlayed",
         [&] { WriteProfileFolder(id, R"({"initials":"CD","lastPlayed":"last tuesday"})"); }, true,
         "\"lastPlayed\" 'last tuesday'", {"Icon.png", "Profile.txt"}},
        {"stale temporary of a killed save",
         [&] {
             WriteProfileFolder(id, ProfileText(id, "CD"));
             // A temporary is named after its target with a leading dot and a ".tmp-" suffix. The
             // real Profile.txt beside it is complete, so removing the leftover loses nothing.
             WriteText(ProfilesFolder() / id / ".Profile.txt.tmp-99999999-3", "{\"id\":");
         },
         true, "Removed a temporary", {"Icon.png", "Profile.txt"}},
    };
    const std::string good = "9e8d7c6b-5a49-4382-9170-6f5e4d3c2b1a";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Rows share one folder name, so leftovers such as a .corrupt file from the previous row
        // would spoil the filesAfter comparison.
        std::filesystem::remove_all(ProfilesFolder());
        WriteProfileFolder(good, ProfileText(good, "OK"));
        row.write();
        // The capture must exist before Restart(), since the messages are written while the
        // folders load.
        Engine::LogCapture log;
        Restart();
        EXPECT_TRUE(ProfileManager::HasProfile(good));
        EXPECT_EQ(ProfileManager::HasProfile(id), row.loads);
        // Tests the first character: a row without a fragment goes to the else branch, which
        // demands that loading logged no error and no warning at all.
        if (*row.logged) {
            EXPECT_TRUE(log.Contains(row.logged));
            // The path is required only where the profile was dropped, for there the log is the
            // only trace telling the player which folder failed.
            if (!row.loads) {
                EXPECT_TRUE(log.Contains((ProfilesFolder() / id).string())) << "the message names the file";
            }
        } else {
            EXPECT_TRUE(log.Texts(Engine::LogLevel::Error).empty());
            EXPECT_TRUE(log.Texts(Engine::LogLevel::Warning).empty());
        }
        EXPECT_EQ(FileNames(ProfilesFolder() / id), row.filesAfter);
    }
}

TEST_F(ProfileStoreTest, WhatLoadsFromUnusualFiles) {
    const std::string id = "5a1c3e9b-77d2-4b0e-8f21-6d4c2b1a0e93";
    // The text carries a different id from the folder name, so the checks below can tell which of
    // the two wins.
    WriteProfileFolder("folder-name", ProfileText(id, "CD"));
    WriteProfileFolder("defaults", R"({"initials":"EF","shoeSize":44})");
    WriteProfileFolder("bad-date", R"({"initials":"GH","lastPlayed":"last tuesday"})");
    WriteText(ProfilesFolder() / "undecodable" / "Profile.txt", ProfileText("undecodable", "IJ"));
    WriteText(ProfilesFolder() / "undecodable" / "Icon.png", "not a picture");
    Restart();

    const Profile& renamed = ProfileManager::Profiles.at("folder-name");
    EXPECT_EQ(renamed.ID(), "folder-name") << "key and id both follow the folder";
    EXPECT_TRUE(renamed.hasCompletedTutorial);
    // 18:05:09 at +01:00 is 17:05:09 UTC. Comparing universal ticks keeps the check independent of
    // the zone of the machine running it.
    EXPECT_EQ(renamed.lastPlayed.UniversalTicks(), DateTime(2026, 3, 1, 17, 5, 9, 0, Orvo::CommonToolkit::Sequencing::DateTimeKind::Utc).Ticks());

    const Profile& defaults = ProfileManager::Profiles.at("defaults");
    EXPECT_EQ(defaults.initials, "EF");
    EXPECT_TRUE(defaults.highscores.empty());
    // Zero ticks stands for "no usable date"; a missing key and the unreadable "last tuesday" both
    // end there.
    EXPECT_EQ(defaults.lastPlayed.Ticks(), 0);
    EXPECT_FALSE(defaults.hasCompletedTutorial);
    EXPECT_EQ(ProfileManager::Profiles.at("bad-date").lastPlayed.Ticks(), 0);

    // The fallback picture is saved in place of the undecodable one, which stays set aside.
    const Profile& fallback = ProfileManager::Profiles.at("undecodable");
    EXPECT_EQ(fallback.profilePicture.rgba, ProfileManager::FallbackIcon().rgba);
    ASSERT_TRUE(ProfileManager::SaveProfile("undecodable"));
    EXPECT_EQ(ReadText(ProfilesFolder() / "undecodable" / "Icon.png.corrupt"), "not a picture");
}

TEST_F(ProfileStoreTest, MostRecentlyPlayedSortsFirstAndANewProfileLeads) {
    // Five and a half hours west of UTC, an offset none of the files use. Order has to follow the
    // instant: by written clock time "older" (10:00) would come before "tie" (09:00) and "newer"
    // (05:00).
    const LocalZone zone("XST+05:30");
    WriteProfileFolder("older", R"({"initials":"A","lastPlayed":"2026-03-01T10:00:00+01:00"})");
    WriteProfileFolder("newer", R"({"initials":"B","lastPlayed":"2026-03-01T05:00:00-05:00"})");
    // Without lastPlayed the profile has zero ticks, which puts it behind every dated one.
    WriteProfileFolder("never", R"({"initials":"C"})");
    WriteProfileFolder("tie", R"({"initials":"D","lastPlayed":"2026-03-01T09:00:00Z"})");
    Restart();
    const std::string created = ProfileManager::CreateProfile("E", Picture(1), true);
    std::vector<const Profile*> sorted;
    for (const auto& [id, profile] : ProfileManager::Profiles) sorted.push_back(&profile);
    // Sorting pointers avoids copying profiles with their pictures. The lambda dereferences both
    // sides so that Profile's own operator< decides, not the addresses.
    std::sort(sorted.begin(), sorted.end(), [](const Profile* a, const Profile* b) { return *a < *b; });
    std::vector<std::string> order;
    for (const auto* profile : sorted) order.push_back(profile->ID());
    // "newer" is 10:00 UTC; "older" and "tie" are both 09:00 UTC, so their ids decide.
    EXPECT_EQ(order, (std::vector<std::string>{created, "newer", "older", "tie", "never"}));
}

TEST_F(ProfileStoreTest, DeletingTakesOnlyAProfileFolder) {
    const std::string keep = ProfileManager::CreateProfile("KP", Picture(1), false);
    const std::string gone = ProfileManager::CreateProfile("GO", Picture(2), false);
    const auto outside = data.Path() / "outside";
    WriteText(outside / "precious.txt", "keep me");
    std::filesystem::create_directory_symlink(outside, ProfilesFolder() / "linked");
    // A real folder outside the store, reached below by its absolute path. Joining an absolute
    // path with operator/ discards the left side, so without a check on the id the deletion would
    // land here.
    WriteText(data.Path() / "x" / "y" / "Profile.txt", "keep me");
    // Both players score in the same table, which shows that deleting one removes that player's
    // entry and leaves the other's.
    HighScoreManager::AddScore(SongID, GameDifficulty::Easy, gone, 80.0f, false);
    HighScoreManager::AddScore(SongID, GameDifficulty::Easy, keep, 70.0f, false);

    // "." would name the profiles folder itself and ".." the whole data folder. The last id needs
    // its explicit length of 3; built from the literal alone it would end at the NUL and become
    // the ordinary name "a".
    for (const std::string& unsafe : std::vector<std::string>{"", ".", "..", "a/b", (data.Path() / "x" / "y").string(), std::string("a\0b", 3)}) {
        SCOPED_TRACE("'" + unsafe + "'");
        Engine::LogCapture log;
        ProfileManager::DeleteProfile(unsafe);
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "is not a profile id"));
    }
    EXPECT_TRUE(std::filesystem::exists(ProfilesFolder() / keep / "Profile.txt"));
    EXPECT_TRUE(std::filesystem::exists(data.Path() / "x" / "y" / "Profile.txt"));

    // A link in the profiles folder loses the link, never what it points at.
    ProfileManager::DeleteProfile("linked");
    // symlink_status looks at the link itself. A plain exists() follows it, and would report a
    // link left dangling as gone.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(ProfilesFolder() / "linked")));
    EXPECT_EQ(ReadText(outside / "precious.txt"), "keep me");

    ProfileManager::DeleteProfile(gone);
    EXPECT_FALSE(ProfileManager::HasProfile(gone));
    EXPECT_FALSE(std::filesystem::exists(ProfilesFolder() / gone));
    // Checked before Restart() for the table in memory, and again after it for the table on disk;
    // either could keep the deleted player's score by itself.
    const auto inMemory = HighScoreManager::GetHighScoreTable(SongID);
    ASSERT_TRUE(inMemory.has_value());
    ASSERT_EQ(inMemory->easyScores.size(), 1u);
    EXPECT_EQ(inMemory->easyScores[0].playerID, keep);

    Restart();
    EXPECT_FALSE(ProfileManager::HasProfile(gone));
    EXPECT_TRUE(ProfileManager::HasProfile(keep));
    const auto reloaded = HighScoreManager::GetHighScoreTable(SongID);
    ASSERT_EQ(reloaded->easyScores.size(), 1u);
    EXPECT_EQ(reloaded->easyScores[0].playerID, keep);
}

TEST_F(ProfileStoreTest, SavingRefusesUnsafeIdsAndLinkedFolders) {
    // Put straight into the map, past CreateProfile, so that SaveProfile has to refuse the id by
    // itself. From the profiles folder this name resolves to "escaped" in the data folder.
    ProfileManager::Profiles.emplace("../escaped", Profile());
    Engine::LogCapture log;
    EXPECT_FALSE(ProfileManager::SaveProfile("../escaped"));
    EXPECT_FALSE(std::filesystem::exists(data.Path() / "escaped"));
    EXPECT_TRUE(log.Contains("is not a profile id"));

    const auto outside = data.Path() / "outside";
    std::filesystem::create_directories(outside);
    std::filesystem::create_directory_symlink(outside, ProfilesFolder() / "linked");
    // The name is acceptable here; the folder is the problem, since writing through the link would
    // put files into "outside".
    ProfileManager::Profiles.emplace("linked", Profile());
    EXPECT_FALSE(ProfileManager::SaveProfile("linked"));
    EXPECT_TRUE(FileNames(outside).empty());
}

TEST_F(ProfileStoreTest, AFailedSaveKeepsTheOldFilesAndSaysWhy) {
    const std::string id = ProfileManager::CreateProfile("OLD", Picture(1), false);
    const std::string oldText = ReadText(ProfilesFolder() / id / "Profile.txt");
    const std::string oldIcon = ReadText(ProfilesFolder() / id / "Icon.png");
    using KinetraTesting::FailingCall;
    struct Row {
        const char* name;
        FailingCall call;
        int error;
        const char* reason;
    };
    // The reasons are the Linux strerror texts for these codes, so a message has to carry the
    // cause of the failed call and not just the fact of it.
    const Row rows[] = {{"open", FailingCall::Open, EACCES, "Permission denied"},
                        {"write", FailingCall::Write, ENOSPC, "No space left on device"},
                        {"fsync", FailingCall::Sync, EIO, "Input/output error"},
                        {"rename", FailingCall::Rename, EXDEV, "Invalid cross-device link"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Text and picture both change, so replacing either file would show up in the comparisons
        // below.
        ProfileManager::Profiles.at(id).initials = "NEW";
        ProfileManager::Profiles.at(id).profilePicture = Picture(2);
        Engine::LogCapture log;
        {
            // The path part limits only the open failure; the other calls fail for any file. In
            // the "open" row Profile.txt could still be opened, yet it must stay old as well, so a
            // save may not replace the text before the picture has succeeded. The inner block
            // restores the real calls before the checks.
            const KinetraTesting::InjectedWriteFailure failure(row.call, row.error, "Icon.png");
            EXPECT_FALSE(ProfileManager::SaveProfile(id));
        }
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "Error saving profile: "));
        EXPECT_TRUE(log.Contains(row.reason));
        EXPECT_EQ(ReadText(ProfilesFolder() / id / "Profile.txt"), oldText);
        EXPECT_EQ(ReadText(ProfilesFolder() / id / "Icon.png"), oldIcon);
        EXPECT_EQ(FileNames(ProfilesFolder() / id), (std::set<std::string>{"Icon.png", "Profile.txt"})) << "no temporary left";
        EXPECT_EQ(ProfileManager::Profiles.at(id).initials, "NEW") << "memory keeps the change";
    }
}

TEST_F(ProfileStoreTest, AProfileWhoseTextCouldNotBeWrittenIsNotReportedCreated) {
    RecordAnalytics();
    Engine::LogCapture log;
    std::string id;
    {
        // Only the text fails to open, so the picture may still reach the disk. CreateProfile
        // returns an id all the same, and the missing profile.create event is what shows the
        // failure.
        const KinetraTesting::InjectedWriteFailure failure(KinetraTesting::FailingCall::Open, EACCES, "Profile.txt");
        id = ProfileManager::CreateProfile("HS", Picture(1), true);
    }
    EXPECT_TRUE(log.Contains("Error saving profile: "));
    EXPECT_TRUE(ProfileManager::HasProfile(id)) << "memory keeps it for this run";
    EXPECT_EQ(RecordedEventNames(), (std::vector<std::string>{"kinetra.startup"}));
    // Loading rebuilds the map from disk, where this folder has no Profile.txt, so the profile is
    // gone.
    Restart();
    EXPECT_FALSE(ProfileManager::HasProfile(id));
}

TEST_F(ProfileStoreTest, DeleteAllLeavesAnEmptyFolder) {
    ProfileManager::CreateProfile("A", Picture(1), false);
    ProfileManager::DeleteAllProfiles();
    EXPECT_TRUE(ProfileManager::Profiles.empty());
    // FileNames() also returns an empty set for a folder that does not exist, so the folder's
    // presence needs its own check.
    EXPECT_TRUE(std::filesystem::is_directory(ProfilesFolder()));
    EXPECT_TRUE(FileNames(ProfilesFolder()).empty());
}

}  // namespace
