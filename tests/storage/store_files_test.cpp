/*
 * Checks the helpers that keep store paths inside their folder and limit how much is read, then
 * how both stores behave when another process holds the data folder. For the latter a forked child
 * takes the lock and reports through a pipe; the parent then claims the folder, reloads the stores
 * and tries to change them. The files must come out as they went in, although the changes are
 * accepted in memory.
 */
#include "storage/store_files.h"

#include <csignal>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/data_folder.h"

#include "storage/store_fixture.h"

namespace {

using namespace Kinetra::Storage;
using KinetraTesting::FileNames;
using KinetraTesting::ReadText;
using KinetraTesting::WriteText;

TEST(StoreFiles, ChildNamesStayInTheirFolder) {
    KinetraTesting::TemporaryFolder folder("children");
    // The backslash is refused even though Linux allows it in a file name. The explicit length
    // keeps the NUL inside the last name.
    for (const std::string& name : std::vector<std::string>{"", ".", "..", "a/b", "/etc", "a\\b", std::string("a\0b", 3)}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(IsSafeChildName(name));
        EXPECT_FALSE(ChildOf(folder.Path(), name).has_value());
    }
    ASSERT_TRUE(ChildOf(folder.Path(), "..a").has_value());
    // "..a" starts like a parent reference but is an ordinary name. ChildOf returns a resolved
    // path, so the expected folder is resolved too in case the temporary path contains a link.
    EXPECT_EQ(ChildOf(folder.Path(), "..a")->parent_path(), std::filesystem::weakly_canonical(folder.Path()));
}

TEST(StoreFiles, SmallFileReadsAreBounded) {
    KinetraTesting::TemporaryFolder folder("reads");
    WriteText(folder / "big", std::string(2000, 'x'));
    std::string error;
    EXPECT_FALSE(ReadSmallFile(folder / "big", 1000, error).has_value());
    EXPECT_NE(error.find("more than the 1000 allowed"), std::string::npos) << error;
    // The limit is inclusive: 2000 bytes pass a limit of 2000.
    EXPECT_EQ(ReadSmallFile(folder / "big", 2000, error)->size(), 2000u);
    EXPECT_FALSE(ReadSmallFile(folder / "missing", 1000, error).has_value());
    EXPECT_NE(error.find((folder / "missing").string()), std::string::npos) << error;
    EXPECT_FALSE(ReadSmallFile(folder.Path(), 1000, error).has_value()) << "a folder is no file";
}

}  // namespace

namespace {

using Kinetra::Core::HighScores::HighScoreManager;
using Kinetra::Core::Profiles::ProfileManager;

// Adds nothing to StoreTest; it only gives these tests a suite name of their own.
class SharedDataFolderTest : public KinetraTesting::StoreTest {};

// A second game on the same data folder reads it and changes nothing, not even a bad file.
TEST_F(SharedDataFolderTest, AFolderHeldByAnotherGameIsReadAndNeverChanged) {
    const std::string id = ProfileManager::CreateProfile("AB", Engine::PixelImage(2, 2, Engine::Color::White()), false);
    const std::string song = "0b7e6a52-3c1d-4f4e-9a55-2f1f6c3d8e10";
    HighScoreManager::AddScore(song, Kinetra::Gameplay::GameDifficulty::Easy, id, 50.0f, false);
    // Both this table and the temporary below are files that a load with write access would rename
    // or remove.
    WriteText(TablesFolder() / "7c4d2e1f-0a9b-4c8d-8e7f-6a5b4c3d2e1f.json", "garbage");
    WriteText(ProfilesFolder() / id / ".Profile.txt.tmp-99999999-1", "{");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    // The child makes only direct system calls and never returns into the test framework. It holds
    // the lock until it is killed, when the kernel drops it.
    const pid_t holder = ::fork();
    if (holder == 0) {
        const int lock = ::open((data.Path() / Engine::DataFolder::LockFileName).c_str(), O_RDWR | O_CREAT, 0644);
        ::flock(lock, LOCK_EX);
        [[maybe_unused]] const auto written = ::write(ready[1], "x", 1);
        ::pause();
        ::_exit(0);
    }
    char byte = 0;
    // Blocks until the child has the lock, for the byte is sent only after flock() returns.
    // Without this wait Claim() could win the race and find the folder free.
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    // Has to precede Restart(), since the failed claim is what makes the stores leave the files
    // alone.
    const auto claim = Engine::DataFolder::Claim(data.Path());
    EXPECT_EQ(claim.problem, Engine::DataFolderProblem::InUse);
    const auto before = FileNames(TablesFolder());
    const std::string text = ReadText(ProfilesFolder() / id / "Profile.txt");

    Restart();
    ProfileManager::Profiles.at(id).initials = "CD";
    EXPECT_FALSE(ProfileManager::SaveProfile(id));
    // Accepted because it counts in memory; the last check shows that 60.0 never reached the
    // table's file.
    EXPECT_TRUE(HighScoreManager::AddScore(song, Kinetra::Gameplay::GameDifficulty::Easy, id, 60.0f, false));
    ProfileManager::DeleteProfile(id);
    EXPECT_EQ(FileNames(TablesFolder()), before) << "the bad table is not set aside";
    EXPECT_EQ(ReadText(ProfilesFolder() / id / "Profile.txt"), text);
    EXPECT_TRUE(std::filesystem::exists(ProfilesFolder() / id / ".Profile.txt.tmp-99999999-1"));
    EXPECT_EQ(ReadText(TablesFolder() / (song + ".json")).find("60.0"), std::string::npos);

    // TearDown does not release the claim, so it is done here, before later tests use other
    // folders.
    Engine::DataFolder::Release();
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
}

}  // namespace
