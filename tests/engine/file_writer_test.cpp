/*
 * Tests that replacing a file is all or nothing: readers find the old text or the new one, and a
 * failed write leaves the old file and no temporary behind. The writer makes its system calls
 * through a table of function pointers, so a test can swap in one failing call and see which error
 * comes out. That table belongs to the whole process and has to be restored before anything else
 * writes. The last test drops the fakes and lets two real processes save to one path while the
 * parent keeps reading it.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "engine/file_writer.h"
#include "engine/paths.h"
#include "engine/preferences.h"
#include "support/temporary_folder.h"

using namespace Engine;

namespace {

// A missing file reads as an empty string, the same as an empty one.
std::string Read(const std::filesystem::path& path) {
    std::ifstream stream(path, std::ios::binary);
    std::ostringstream buffer;
    buffer << stream.rdbuf();
    return buffer.str();
}

// Counts folders as well as files, but does not look inside them.
int FilesIn(const std::filesystem::path& folder) {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
    return count;
}

// Injected failures: each fails its call with the given errno.
int injectedErrno = 0;
// Has to be set to 0 before each case, or FailSecondWrite would fail on its first call and never
// leave a half-written temporary.
int writeCalls = 0;
int FailOpen(const char*, int, mode_t) { errno = injectedErrno; return -1; }
// Writes part of the first buffer, then fails: a disk that fills up part-way.
ssize_t FailSecondWrite(int descriptor, const void* bytes, size_t count) {
    if (writeCalls++ == 0) return ::write(descriptor, bytes, count / 2);
    errno = injectedErrno;
    return -1;
}
// A write that returns 0 sets no errno. A writer that simply tried again would loop forever, so no
// progress has to count as a failure.
ssize_t WriteNothing(int, const void*, size_t) { return 0; }
int FailSync(int) { errno = injectedErrno; return -1; }
// Really closes the descriptor before reporting the failure, so the test does not leak one.
int FailClose(int descriptor) { ::close(descriptor); errno = injectedErrno; return -1; }
int FailRename(const char*, const char*) { errno = injectedErrno; return -1; }
// Every temporary is really /dev/full, so the kernel itself reports the full disk.
int OpenDevFull(const char*, int, mode_t) { return ::open("/dev/full", O_WRONLY | O_CLOEXEC); }

class FileWriterTest : public testing::Test {
protected:
    // Runs even when an ASSERT leaves a test early, so a fake call cannot reach the next test.
    void TearDown() override { RestoreFileWriterCalls(); }
    KinetraTesting::TemporaryFolder folder{"file-writer"};
};

TEST_F(FileWriterTest, WritesReplacesAndKeepsTheModeLeavingNoTemporary) {
    const auto path = folder / "nested/prefs.json";
    ASSERT_TRUE(WriteFileAtomically(path, "first"));
    EXPECT_EQ(Read(path), "first");
    ::chmod(path.c_str(), 0640);
    const auto replaced = WriteFileAtomically(path, "second, longer");
    ASSERT_TRUE(replaced) << replaced.error;
    EXPECT_TRUE(replaced.error.empty());
    EXPECT_EQ(Read(path), "second, longer");
    // The first write created the file and chmod then gave it 0640. The replacement is a new file
    // under the same name, so the mode survives only if the writer copies it over.
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(FilesIn(path.parent_path()), 1) << "the temporary is gone";
    ASSERT_TRUE(WriteFileAtomically(path, ""));
    EXPECT_EQ(Read(path), "") << "an empty file is a valid write";
}

TEST_F(FileWriterTest, AnyFailedStepLeavesTheOldFileAndNoTemporary) {
    struct Case {
        const char* name;
        std::function<void(FileWriterCalls&)> inject;
        int number;
        const char* reason;
    };
    // A row with number 0 does not rely on an injected errno: WriteNothing reports none, and for
    // /dev/full the kernel supplies the reason itself.
    const Case cases[] = {
        {"open", [](FileWriterCalls& calls) { calls.open = &FailOpen; }, EACCES, "cannot create a temporary file"},
        {"write part-way", [](FileWriterCalls& calls) { calls.write = &FailSecondWrite; }, ENOSPC, "write failed"},
        {"write makes no progress", [](FileWriterCalls& calls) { calls.write = &WriteNothing; }, 0, "write failed"},
        {"fsync", [](FileWriterCalls& calls) { calls.fsync = &FailSync; }, EIO, "sync failed"},
        {"flush at close", [](FileWriterCalls& calls) { calls.close = &FailClose; }, EDQUOT, "flush failed"},
        {"rename", [](FileWriterCalls& calls) { calls.rename = &FailRename; }, EXDEV, "cannot replace the file"},
        {"/dev/full", [](FileWriterCalls& calls) { calls.open = &OpenDevFull; }, 0, "No space left on device"},
    };
    const auto path = folder / "scores.json";
    const std::string old = "{\"old\": true}";
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        RestoreFileWriterCalls();
        // Uses the real calls to put the old text back, so a row does not depend on what the one
        // before it left.
        ASSERT_TRUE(WriteFileAtomically(path, old));
        injectedErrno = row.number;
        writeCalls = 0;
        row.inject(FileWriterCallsForTesting());
        // Much longer than the old text, so even a partly written file could not pass for the old
        // one in the comparison below.
        const auto result = WriteFileAtomically(path, std::string(100000, 'x'));
        RestoreFileWriterCalls();
        EXPECT_FALSE(result);
        EXPECT_NE(result.error.find(path.string()), std::string::npos) << result.error;
        EXPECT_NE(result.error.find(row.reason), std::string::npos) << result.error;
        EXPECT_EQ(Read(path), old);
        EXPECT_EQ(FilesIn(folder.Path()), 1) << "the temporary was removed";
    }
}

// Renaming a temporary over /dev/full would, for root, turn the device into a plain file for the
// whole system. The stat afterwards confirms that it is still a character device.
TEST_F(FileWriterTest, RefusesToReplaceADeviceOrAFolder) {
    for (const std::filesystem::path& target : {std::filesystem::path("/dev/full"), folder.Path()}) {
        SCOPED_TRACE(target.string());
        const auto result = WriteFileAtomically(target, "x");
        EXPECT_FALSE(result);
        EXPECT_NE(result.error.find("not a regular file"), std::string::npos) << result.error;
    }
    struct stat info {};
    ASSERT_EQ(::stat("/dev/full", &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode));
    EXPECT_FALSE(WriteFileAtomically(folder / "", "x")) << "a folder path is not a file name";
}

// Replacing a file takes write permission on its folder, not on the file. The mode is given back
// before the checks, so the folder can be cleaned up whatever they find.
TEST_F(FileWriterTest, AnUnwritableFolderIsAnError) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    const auto locked = folder / "locked";
    std::filesystem::create_directories(locked);
    ASSERT_TRUE(WriteFileAtomically(locked / "a.json", "old"));
    ::chmod(locked.c_str(), 0555);
    const auto result = WriteFileAtomically(locked / "a.json", "new");
    ::chmod(locked.c_str(), 0755);
    EXPECT_FALSE(result);
    EXPECT_NE(result.error.find("Permission denied"), std::string::npos) << result.error;
    EXPECT_EQ(Read(locked / "a.json"), "old");
}

// Two game processes saving preferences into one folder while a third reads: every read is a whole
// file (the old fixed ".tmp" name let them tear each other's writes).
TEST_F(FileWriterTest, TwoProcessesSavingToOneFolderNeverTearAFile) {
    // A whole document has to be there before the children start, or the first reads would find no
    // file and count as torn.
    const auto path = folder / "preferences.json";
    ASSERT_TRUE(WriteFileAtomically(path, R"({"seed":{"kind":"int","value":0}})"));
    constexpr int Saves = 150;
    pid_t children[2] = {};
    for (int child = 0; child < 2; ++child) {
        children[child] = ::fork();
        ASSERT_GE(children[child], 0);
        if (children[child] == 0) {
            Paths::SetPersistentDataPath(folder.Path());
            Preferences::Reload();
            bool all = true;
            for (int save = 0; save < Saves; ++save) {
                // The length changes with each save and differs between the children: 20000 and
                // 20001 characters at first, 21043 and 21044 at the end. Two writes mixed in one
                // file would thus rarely leave valid JSON.
                Preferences::SetString("owner", std::string(20000 + save * 7 + child, child == 0 ? 'a' : 'b'));
                Preferences::SetInt("save", save);
                all = Preferences::Save() && all;
            }
            ::_exit(all ? 0 : 1);
        }
    }
    int reads = 0;
    int torn = 0;
    const auto whole = [&] {
        try {
            const auto document = nlohmann::json::parse(Read(path));
            return document.is_object();
        } catch (const nlohmann::json::exception&) {
            return false;
        }
    };
    bool done[2] = {false, false};
    int status[2] = {0, 0};
    while (!done[0] || !done[1]) {
        ++reads;
        if (!whole()) ++torn;
        // WNOHANG returns 0 while a child still runs, so the parent goes on reading. A child
        // already collected must not be waited for again, since waitpid would then return -1.
        for (int child = 0; child < 2; ++child)
            if (!done[child] && ::waitpid(children[child], &status[child], WNOHANG) == children[child]) done[child] = true;
    }
    for (int child = 0; child < 2; ++child) {
        EXPECT_TRUE(WIFEXITED(status[child]) && WEXITSTATUS(status[child]) == 0) << "every save succeeded";
    }
    EXPECT_EQ(torn, 0) << "of " << reads << " reads";
    EXPECT_TRUE(whole());
    EXPECT_EQ(FilesIn(folder.Path()), 1) << "no temporary left behind";
}

}  // namespace
