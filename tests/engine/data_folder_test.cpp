/*
 * Tests how a process claims a data folder and how that claim decides whether preferences can be
 * saved. The claim is state of the whole process, so the fixture releases it and reloads the
 * preferences after each test. A rival game therefore has to be a second process: a forked child
 * claims the folder, tries to save and reports through its exit status. Folders that cannot be
 * used or written must turn saving off and give a message that says so.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/wait.h>
#include <unistd.h>

#include "engine/data_folder.h"
#include "engine/paths.h"
#include "engine/preferences.h"
#include "support/temporary_folder.h"

using namespace Engine;

namespace {

class DataFolderTest : public testing::Test {
protected:
    void TearDown() override {
        DataFolder::Release();
        Preferences::Reload();
    }
    // Claims the folder in a child process and returns what it found (the problem's number), after
    // trying to save a preference there.
    static int ClaimInChild(const std::filesystem::path& path) {
        // The child has to end in _exit: returning would run the rest of the test a second time,
        // and _exit also skips the exit handlers and buffered output copied from the parent.
        const pid_t child = ::fork();
        if (child == 0) {
            const auto claim = DataFolder::Claim(path);
            Paths::SetPersistentDataPath(path);
            Preferences::Reload();
            Preferences::SetInt("child", 1);
            // Saving has to agree with the claim. A child that finds InUse but saves anyway exits
            // with 20 + InUse, so the parent's comparison with 10 + InUse fails.
            const bool saved = Preferences::Save();
            // 10 + problem; 20 + problem when it claimed to save while it should not have.
            const bool honest = saved == (claim.problem == DataFolderProblem::None);
            ::_exit((honest ? 10 : 20) + static_cast<int>(claim.problem));
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        // A child killed by a signal has no exit status; -1 matches none of the expected sums.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    KinetraTesting::TemporaryFolder folder{"data-folder"};
};

TEST_F(DataFolderTest, ASecondGameSavesNothingUntilTheFirstLetsGo) {
    const auto data = folder / "data";
    const auto claim = DataFolder::Claim(data);
    EXPECT_EQ(claim.problem, DataFolderProblem::None) << claim.message;
    EXPECT_TRUE(DataFolder::SavingEnabled());
    EXPECT_TRUE(std::filesystem::exists(data / DataFolder::LockFileName));

    EXPECT_EQ(ClaimInChild(data), 10 + static_cast<int>(DataFolderProblem::InUse));
    EXPECT_FALSE(std::filesystem::exists(data / "preferences.json")) << "the second game wrote nothing";
    EXPECT_TRUE(DataFolder::SavingEnabled()) << "the first game still saves";

    DataFolder::Release();
    EXPECT_EQ(ClaimInChild(data), 10 + static_cast<int>(DataFolderProblem::None));
    EXPECT_TRUE(std::filesystem::exists(data / "preferences.json"));
}

TEST_F(DataFolderTest, UnusableAndReadOnlyFoldersTurnSavingOffWithAMessage) {
    std::ofstream(folder / "file") << "x";
    struct Case {
        const char* name;
        std::filesystem::path path;
        DataFolderProblem problem;
        const char* message;
    };
    std::vector<Case> cases = {
        {"a file, not a folder", folder / "file", DataFolderProblem::Unusable, "cannot be used"},
        {"below a file", folder / "file/data", DataFolderProblem::Unusable, "cannot be used"},
    };
    // sysfs refuses new files even to root; a folder without write permission refuses everyone else.
    if (std::filesystem::is_directory("/sys") && (::access("/sys", W_OK) != 0 || ::geteuid() == 0))
        cases.push_back({"read-only (sysfs)", "/sys", DataFolderProblem::ReadOnly, "is read-only"});
    // Permission bits do not stop root, so this row is for other users. The write bit is given
    // back after the loop so that the folder can be emptied and removed.
    if (::geteuid() != 0) {
        std::filesystem::create_directories(folder / "locked");
        ::chmod((folder / "locked").c_str(), 0555);
        cases.push_back({"read-only (permissions)", folder / "locked", DataFolderProblem::ReadOnly, "is read-only"});
    }
    // No Release comes between the rows: each claim replaces the result of the one before, and
    // Notice has to repeat the latest message.
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const auto claim = DataFolder::Claim(row.path);
        EXPECT_EQ(claim.problem, row.problem) << claim.message;
        EXPECT_NE(claim.message.find(row.path.string()), std::string::npos) << claim.message;
        EXPECT_NE(claim.message.find(row.message), std::string::npos) << claim.message;
        EXPECT_NE(claim.message.find("nothing will be saved"), std::string::npos) << claim.message;
        EXPECT_FALSE(DataFolder::SavingEnabled());
        EXPECT_EQ(DataFolder::Notice(), claim.message);
        EXPECT_FALSE(Preferences::Save()) << "nothing is saved";
    }
    ::chmod((folder / "locked").c_str(), 0755);
    EXPECT_EQ(DataFolder::Claim(folder / "fine").problem, DataFolderProblem::None) << "a later claim can succeed";
    EXPECT_TRUE(DataFolder::SavingEnabled());
}

}  // namespace
