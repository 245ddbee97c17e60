/*
 * Tests the store of high score tables: what a file holds, when a result is a new best, which
 * entries are kept, and what happens when a file cannot be read or written. The stores are reached
 * through static calls, and Restart makes them load their files again, so a test can write a file,
 * restart and look at the resulting table. Entries are tied to profiles, so a test that needs its
 * scores kept creates a player first. Write failures are forced by replacing the file calls, which
 * have to be put back afterwards.
 */
#include "storage/highscores/high_score_manager.h"

#include <cerrno>
#include <cmath>
#include <functional>
#include <limits>

#include <fcntl.h>
#include <unistd.h>

#include "engine/log.h"
#include "storage/profiles/profile_manager.h"
#include "storage/store_fixture.h"

namespace {

using Kinetra::Core::HighScores::HighScoreEntry;
using Kinetra::Core::HighScores::HighScoreManager;
using Kinetra::Core::HighScores::HighScoreTable;
using Kinetra::Core::HighScores::ScoreText;
using Kinetra::Core::Profiles::ProfileManager;
using Kinetra::Gameplay::GameDifficulty;
using KinetraTesting::FileNames;
using KinetraTesting::ReadText;
using KinetraTesting::WriteText;

// A song id is also the name of its table file. Two ids are needed to see that one song's table
// leaves the other's alone.
constexpr const char* Song = "0b7e6a52-3c1d-4f4e-9a55-2f1f6c3d8e10";
constexpr const char* OtherSong = "7c4d2e1f-0a9b-4c8d-8e7f-6a5b4c3d2e1f";

class HighScoreStoreTest : public KinetraTesting::StoreTest {
protected:
    // A profile that exists, so its entries are kept.
    std::string Player(const std::string& initials) {
        return ProfileManager::CreateProfile(initials, Engine::PixelImage(2, 2, Engine::Color::White()), false);
    }
    std::filesystem::path TableFile(const std::string& song = Song) const { return TablesFolder() / (song + ".json"); }
    // Keeps the list's order, so comparing the result also checks the sorting, highest first.
    static std::vector<float> Scores(const std::vector<HighScoreEntry>& list) {
        std::vector<float> scores;
        for (const auto& entry : list) scores.push_back(entry.playerScore);
        return scores;
    }
};

TEST(HighScoreText, ScoresAreTheShortestFloatTextWithAPoint) {
    // Whole numbers keep a ".0", and small ones are written out in full: 1e-7f becomes
    // "0.0000001", with no exponent.
    const std::pair<float, const char*> cases[] = {
        {100.0f, "100.0"}, {99.9f, "99.9"}, {0.00001f, "0.00001"}, {0.0f, "0.0"},
        {12.5f, "12.5"},   {1e-7f, "0.0000001"}, {33.333332f, "33.333332"},
    };
    for (const auto& [score, text] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ScoreText(score), text);
        // The comparison is exact on purpose. The text is short but must read back as the same
        // float, so 33.333332 needs eight digits where 99.9 needs three.
        EXPECT_EQ(std::stof(ScoreText(score)), score);
    }
}

TEST_F(HighScoreStoreTest, ATableIsOneLineWithTheKeysInOrder) {
    const std::string first = Player("AA");
    const std::string second = Player("BB");
    // The lower score goes in first, so the expected text can only match if the list is sorted by
    // score and not by arrival.
    EXPECT_TRUE(HighScoreManager::AddScore(Song, GameDifficulty::Easy, second, 99.9f, false));
    EXPECT_TRUE(HighScoreManager::AddScore(Song, GameDifficulty::Easy, first, 100.0f, false));
    // Compared as text, which fixes the key order and shows that empty lists are written out and
    // not omitted.
    EXPECT_EQ(ReadText(TableFile()),
              std::string(R"({"songID":")") + Song + R"(","easyScores":[{"playerID":")" + first +
                  R"(","playerScore":100.0},{"playerID":")" + second +
                  R"(","playerScore":99.9}],"hardScores":[],"handsOnlyEasyScores":[],"handsOnlyHardScores":[]})");
    Restart();
    const auto table = HighScoreManager::GetHighScoreTable(Song);
    ASSERT_TRUE(table.has_value());
    EXPECT_EQ(Scores(table->easyScores), (std::vector<float>{100.0f, 99.9f}));
    EXPECT_EQ(table->ToJson(), ReadText(TableFile()));
}

TEST_F(HighScoreStoreTest, TheListFollowsDifficultyAndBodyMode) {
    struct Row {
        const char* name;
        GameDifficulty difficulty;
        bool armsOnly;
        // A pointer to a member and not to a list, so a row can be applied to any table and all
        // four lists checked in one loop.
        std::vector<HighScoreEntry> HighScoreTable::*list;
    };
    const Row rows[] = {
        {"easy", GameDifficulty::Easy, false, &HighScoreTable::easyScores},
        {"hard", GameDifficulty::Hard, false, &HighScoreTable::hardScores},
        {"arms-only easy", GameDifficulty::Easy, true, &HighScoreTable::handsOnlyEasyScores},
        {"arms-only hard", GameDifficulty::Hard, true, &HighScoreTable::handsOnlyHardScores},
    };
    const std::string player = Player("AA");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts from nothing, or entries from earlier rows would upset the counts.
        // VerifyDirectory then sees to the folder before the next save.
        HighScoreManager::ClearAllHighScores();
        HighScoreManager::VerifyDirectory();
        EXPECT_TRUE(HighScoreManager::AddScore(Song, row.difficulty, player, 50.0f, row.armsOnly));
        const auto table = HighScoreManager::GetHighScoreTable(Song);
        for (const Row& other : rows) EXPECT_EQ(((*table).*other.list).size(), other.list == row.list ? 1u : 0u) << other.name;
        EXPECT_EQ(table->GetHighScore(row.difficulty, row.armsOnly)->playerScore, 50.0f);
        // Changing the body mode alone must lead to another list, which is still empty.
        EXPECT_FALSE(table->GetHighScore(row.difficulty, !row.armsOnly).has_value());
    }
}

TEST_F(HighScoreStoreTest, NullAddsNothingYetCreatesTheFileAndOtherValuesThrow) {
    const std::string player = Player("AA");
    // Null is an accepted value with no list of its own, so the answer is false although the table
    // is made and saved. A value such as 7 throws instead.
    EXPECT_FALSE(HighScoreManager::AddScore(Song, GameDifficulty::Null, player, 90.0f, false));
    ASSERT_TRUE(std::filesystem::exists(TableFile()));
    const auto table = HighScoreManager::GetHighScoreTable(Song);
    EXPECT_TRUE(table->easyScores.empty() && table->hardScores.empty());
    EXPECT_FALSE(table->GetHighScore(GameDifficulty::Null, false).has_value());
    try {
        HighScoreManager::AddScore(Song, static_cast<GameDifficulty>(7), player, 90.0f, false);
        FAIL() << "expected an error";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "Handling for difficulty [7] not implemented.");
    }
    EXPECT_TRUE(HighScoreManager::AddScore(Song, GameDifficulty::Easy, player, 1.0f, false)) << "the lock was released";
}

TEST_F(HighScoreStoreTest, NewBestAnswers) {
    const std::string one = Player("P1");
    const std::string two = Player("P2");
    int renames = 0;
    // The lambda captures nothing, so it reaches the local count through this static pointer.
    static int* counter = nullptr;
    counter = &renames;
    Engine::FileWriterCallsForTesting().rename = [](const char* from, const char* to) {
        ++*counter;
        return ::rename(from, to);
    };
    EXPECT_TRUE(HighScoreManager::AddScore(Song, GameDifficulty::Hard, one, 80.0f, false)) << "first";
    EXPECT_FALSE(HighScoreManager::AddScore(Song, GameDifficulty::Hard, one, 80.0f, false)) << "equal";
    EXPECT_TRUE(HighScoreManager::AddScore(Song, GameDifficulty::Hard, one, 80.01f, false)) << "+0.01";
    // The list already holds 80, 80 and 80.01, since an equal score is stored even though it is no
    // new best. Seven more, from 60 to 66, fill it to ten.
    for (int round = 0; round < 7; ++round) HighScoreManager::AddScore(Song, GameDifficulty::Hard, one, 60.0f + round, false);
    const auto before = ReadText(TableFile());
    // A save makes one rename, so one more rename shows that the file was written again although
    // its text stayed the same.
    const int renamesBefore = renames;
    EXPECT_FALSE(HighScoreManager::AddScore(Song, GameDifficulty::Hard, one, 10.0f, false)) << "a lower eleventh";
    EXPECT_EQ(renames, renamesBefore + 1) << "the file is rewritten all the same";
    EXPECT_EQ(ReadText(TableFile()), before);
    EXPECT_EQ(HighScoreManager::GetHighScoreTable(Song)->hardScores.size(), 10u);

    // Versus: player 2 sees player 1's entry and is a new best only by beating it.
    EXPECT_TRUE(HighScoreManager::AddScore(OtherSong, GameDifficulty::Easy, one, 70.0f, false));
    // This is player two's first score and still no new best: it is compared with the whole list,
    // not with the player's own entries.
    EXPECT_FALSE(HighScoreManager::AddScore(OtherSong, GameDifficulty::Easy, two, 65.0f, false));
    EXPECT_TRUE(HighScoreManager::AddScore(OtherSong, GameDifficulty::Easy, two, 75.0f, false));
    // Later tests would otherwise run the lambda with a pointer to a count that no longer exists.
    // The checks above are EXPECT and not ASSERT, so a failed one still gets here.
    Engine::RestoreFileWriterCalls();
}

TEST_F(HighScoreStoreTest, ResultsWithoutAProfileNeverPushOutRealOnes) {
    std::vector<std::string> players;
    for (int index = 0; index < 10; ++index) players.push_back(Player("P" + std::to_string(index)));
    for (int index = 0; index < 9; ++index)
        HighScoreManager::AddScore(Song, GameDifficulty::Easy, players[index], 50.0f + index, false);
    // An empty id stands for no profile. Nine real scores from 50 to 58 are stored, so 95 is a new
    // best.
    EXPECT_TRUE(HighScoreManager::AddScore(Song, GameDifficulty::Easy, "", 95.0f, false)) << "anonymous best";
    // 40 is lower than every other score, yet it must be kept as the tenth real entry, and the
    // anonymous 95 must not be in the list.
    EXPECT_FALSE(HighScoreManager::AddScore(Song, GameDifficulty::Easy, players[9], 40.0f, false));
    auto table = HighScoreManager::GetHighScoreTable(Song);
    ASSERT_EQ(table->easyScores.size(), 10u);
    for (const auto& entry : table->easyScores) EXPECT_FALSE(entry.playerID.empty());
    EXPECT_EQ(table->easyScores.back().playerID, players[9]);
    // Ten real entries and an anonymous best: the answer stays true, the real ones stay.
    EXPECT_TRUE(HighScoreManager::AddScore(Song, GameDifficulty::Easy, "", 99.0f, false));
    EXPECT_EQ(HighScoreManager::GetHighScoreTable(Song)->easyScores.size(), 10u);
    // Loading drops entries without a profile, so an anonymous one holding a place would show up
    // here as fewer than ten.
    Restart();
    table = HighScoreManager::GetHighScoreTable(Song);
    EXPECT_EQ(table->easyScores.size(), 10u) << "all ten survive the restart";
}

TEST_F(HighScoreStoreTest, LoadingBadTables) {
    struct Row {
        const char* name;
        std::string text;
        bool loads;
        // Pieces of text that must be logged as errors. For a table that loads the list is empty,
        // and then no error may be logged at all.
        std::vector<const char*> logged;
    };
    // A sound table lies beside the bad one in each round, to show that one failed file does not
    // stop the others from loading. It has only a songID, so absent lists are accepted.
    const std::string good = std::string(R"({"songID":")") + OtherSong + R"("})";
    // 1e300 is a valid JSON number but far above the largest float, about 3.4e38, so the table is
    // refused. Unknown keys and absent lists are tolerated, but a proper songID is required: it
    // names the file, and "../../preferences" would lead out of the folder.
    const Row rows[] = {
        {"null", "null", false, {"Error in file: ", "Error deserializing high score table from JSON: [null]"}},
        {"broken JSON", R"({"songID":")", false, {"Error in file: ", "Error deserializing high score table: "}},
        {"wrong type", std::string(R"({"songID":")") + Song + R"(","easyScores":{}})", false,
         {"Error deserializing high score table: "}},
        {"score not a number", std::string(R"({"songID":")") + Song + R"(","easyScores":[{"playerID":"a","playerScore":"9"}]})",
         false, {"Error deserializing high score table: "}},
        {"score beyond a float", std::string(R"({"songID":")") + Song + R"(","easyScores":[{"playerID":"a","playerScore":1e300}]})",
         false, {"Error deserializing high score table: "}},
        {"unsafe songID", R"({"songID":"../../preferences"})", false, {"is not a song id"}},
        {"missing songID", R"({"easyScores":[]})", false, {"'' is not a song id"}},
        {"unknown and missing keys", std::string(R"({"songID":")") + Song + R"(","colour":"red"})", true, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        HighScoreManager::ClearAllHighScores();
        WriteText(TableFile(OtherSong), good);
        WriteText(TableFile(), row.text);
        // Capturing has to start before Restart, because loading is what logs these messages.
        Engine::LogCapture log;
        Restart();
        EXPECT_TRUE(HighScoreManager::HasHighScoreTable(OtherSong));
        EXPECT_EQ(HighScoreManager::HasHighScoreTable(Song), row.loads);
        for (const char* fragment : row.logged) EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, fragment)) << fragment;
        if (!row.loads) {
            EXPECT_TRUE(log.Contains(TableFile().string())) << "the message names the file";
            // A bad file is renamed with its text untouched. That keeps its contents and frees the
            // normal name for a new table.
            EXPECT_EQ(FileNames(TablesFolder()), (std::set<std::string>{std::string(OtherSong) + ".json", std::string(Song) + ".json.corrupt"}));
            EXPECT_EQ(ReadText(TableFile().string() + ".corrupt"), row.text);
        } else {
            EXPECT_TRUE(log.Texts(Engine::LogLevel::Error).empty());
        }
    }
}

TEST_F(HighScoreStoreTest, AKeptAsideTableIsNeverReplacedAndTheNextResultStartsAFreshOne) {
    const std::string player = Player("AA");
    WriteText(TableFile(), "garbage");
    // An earlier bad file already has the .corrupt name, so the new one must take the next free
    // name, .corrupt.2, and neither text is lost.
    WriteText(TableFile().string() + ".corrupt", "older garbage");
    Restart();
    EXPECT_EQ(ReadText(TableFile().string() + ".corrupt"), "older garbage");
    EXPECT_EQ(ReadText(TableFile().string() + ".corrupt.2"), "garbage");
    // The bad table was not loaded and its file has moved away, so this result starts a new table
    // under the normal name.
    EXPECT_TRUE(HighScoreManager::AddScore(Song, GameDifficulty::Easy, player, 42.0f, false));
    Restart();
    EXPECT_EQ(HighScoreManager::GetHighScoreTable(Song)->easyScores.size(), 1u);
    EXPECT_EQ(ReadText(TableFile().string() + ".corrupt.2"), "garbage");
}

TEST_F(HighScoreStoreTest, AnUnsortedFileIsSortedOnLoad) {
    const std::string player = Player("AA");
    // The lower score stands first, unlike in the files the manager writes. Kept in that order, 10
    // would pass for the best and 50 would count as a new one.
    WriteText(TableFile(), std::string(R"({"songID":")") + Song + R"(","easyScores":[{"playerID":")" + player +
                               R"(","playerScore":10.0},{"playerID":")" + player + R"(","playerScore":90.0}]})");
    Restart();
    EXPECT_EQ(Scores(HighScoreManager::GetHighScoreTable(Song)->easyScores), (std::vector<float>{90.0f, 10.0f}));
    EXPECT_FALSE(HighScoreManager::AddScore(Song, GameDifficulty::Easy, player, 50.0f, false)) << "90 is the best, not 10";
}

TEST_F(HighScoreStoreTest, AProfileThatFailedToLoadKeepsItsScores) {
    const std::string player = Player("AA");
    // Three kinds of owner: a profile whose file is about to be broken, no profile at all, and an
    // id that no profile has. Only the first entry may survive the restart.
    HighScoreManager::AddScore(Song, GameDifficulty::Easy, player, 42.0f, false);
    HighScoreManager::AddScore(Song, GameDifficulty::Easy, "", 41.0f, false);
    HighScoreManager::AddScore(Song, GameDifficulty::Easy, "gone-profile", 40.0f, false);
    WriteText(ProfilesFolder() / player / "Profile.txt", "{broken");
    Restart();
    // The profile is not loaded, so HasProfile alone cannot decide which entries to drop. One that
    // exists but cannot be read must not be treated as gone.
    EXPECT_FALSE(ProfileManager::HasProfile(player));
    const auto table = HighScoreManager::GetHighScoreTable(Song);
    ASSERT_EQ(table->easyScores.size(), 1u);
    EXPECT_EQ(table->easyScores[0].playerID, player);
}

TEST_F(HighScoreStoreTest, RefusesUnsafeSongIdsAndScoresThatAreNotNumbers) {
    const std::string player = Player("AA");
    // The last id differs from a good one only in its final character, a slash, so a check of the
    // length alone would let it through.
    for (const std::string& song : std::vector<std::string>{"", "../preferences", "0b7e6a52-3c1d-4f4e-9a55-2f1f6c3d8e1/"}) {
        SCOPED_TRACE(song);
        Engine::LogCapture log;
        EXPECT_FALSE(HighScoreManager::AddScore(song, GameDifficulty::Easy, player, 50.0f, false));
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "is not a song id"));
        // This call returns nothing to check, so the save after it shows that no table was made
        // for the refused id.
        HighScoreManager::AddNewScoreTable(song);
        EXPECT_FALSE(HighScoreManager::SaveScoreTable(song));
    }
    // NaN compares false with every number and would upset the sorting, and JSON has no way to
    // write infinity, so neither may enter a list.
    for (const float score : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        Engine::LogCapture log;
        EXPECT_FALSE(HighScoreManager::AddScore(Song, GameDifficulty::Easy, player, score, false));
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "is not a number"));
    }
    // The refusal has to come before a table is made: unlike a Null difficulty, these calls leave
    // neither a table nor a file behind.
    EXPECT_FALSE(HighScoreManager::HasHighScoreTable(Song));
    EXPECT_EQ(FileNames(TablesFolder()), std::set<std::string>{});
}

TEST_F(HighScoreStoreTest, AFailedSaveKeepsTheOldTableAndTheResultInMemory) {
    const std::string player = Player("AA");
    // This save succeeds, and its text is what must still be on disk after each failure below.
    HighScoreManager::AddScore(Song, GameDifficulty::Easy, player, 10.0f, false);
    const std::string old = ReadText(TableFile());
    using KinetraTesting::FailingCall;
    struct Row {
        FailingCall call;
        int error;
        const char* reason;
    };
    // One row for each step of a save: open, write, sync and rename. The old file is replaced only
    // by the rename, so a failure at any of the steps leaves it whole.
    const Row rows[] = {{FailingCall::Open, EROFS, "Read-only file system"},
                        {FailingCall::Write, ENOSPC, "No space left on device"},
                        {FailingCall::Sync, EIO, "Input/output error"},
                        {FailingCall::Rename, EXDEV, "Invalid cross-device link"}};
    // Rises by 10 for each row because failed results stay in memory: after 20 in the first row,
    // the second needs 30 to be a new best.
    float score = 20.0f;
    for (const Row& row : rows) {
        const char* reason = row.reason;
        SCOPED_TRACE(reason);
        Engine::LogCapture log;
        {
            // The failure is in force only inside this block, so the checks that follow run with
            // the normal file calls.
            const KinetraTesting::InjectedWriteFailure failure(row.call, row.error);
            // True tells of a new best and not of a save that worked. SaveScoreTable is the call
            // that reports the failure.
            EXPECT_TRUE(HighScoreManager::AddScore(Song, GameDifficulty::Easy, player, score, false));
            EXPECT_FALSE(HighScoreManager::SaveScoreTable(Song)) << "a save on its own says it failed";
        }
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "Error saving high score table: "));
        EXPECT_TRUE(log.Contains(reason));
        EXPECT_EQ(ReadText(TableFile()), old);
        EXPECT_EQ(FileNames(TablesFolder()), std::set<std::string>{std::string(Song) + ".json"}) << "no temporary left";
        EXPECT_EQ(HighScoreManager::GetHighScoreTable(Song)->easyScores.front().playerScore, score);
        score += 10.0f;
    }
}

TEST_F(HighScoreStoreTest, TablesFollowTheirSongIdAndOnlyJsonFilesLoad) {
    const std::string player = Player("AA");
    // The songID inside decides which song a table belongs to, so this one loads as Song whatever
    // its file is called.
    WriteText(TablesFolder() / "renamed.json", std::string(R"({"songID":")") + Song + R"(","easyScores":[{"playerID":")" +
                                                 player + R"(","playerScore":5.0}]})");
    // Both of these hold a valid table, so only the extension here and the subfolder below can be
    // what keeps them out.
    WriteText(TablesFolder() / (std::string(OtherSong) + ".txt"), std::string(R"({"songID":")") + OtherSong + R"("})");
    WriteText(TablesFolder() / "sub" / (std::string(OtherSong) + ".json"), std::string(R"({"songID":")") + OtherSong + R"("})");
    Restart();
    EXPECT_TRUE(HighScoreManager::HasHighScoreTable(Song));
    EXPECT_FALSE(HighScoreManager::HasHighScoreTable(OtherSong));
    // Saving takes the name from the song id, so a second file appears, and renamed.json is
    // neither moved nor deleted.
    HighScoreManager::AddScore(Song, GameDifficulty::Easy, player, 6.0f, false);
    EXPECT_TRUE(std::filesystem::exists(TableFile()));
    EXPECT_TRUE(std::filesystem::exists(TablesFolder() / "renamed.json"));
}

}  // namespace
