/*
 * Tests two helpers that tidy a folder after trouble. KeepAside renames a damaged file to a free
 * ".corrupt" name, which IsKeptAsideName recognises later, and RemoveStaleTemporaries deletes
 * temporary files whose writing process is gone. The tests judge the result by the names left in
 * the folder.
 */
#include "engine/file_recovery.h"

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "support/temporary_folder.h"

namespace Engine {
namespace {

void WriteText(const std::filesystem::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream stream(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), {});
}

std::set<std::string> FileNames(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

TEST(FileRecovery, KeepAsideNumbersWhatIsTaken) {
    KinetraTesting::TemporaryFolder folder("aside");
    const auto file = folder / "a.json";
    for (const char* text : {"one", "two", "three"}) {
        // The file has to be written anew in each round because KeepAside moves it away. The first
        // copy gets no number, the next ones .2 and .3, so "three" ends up in the last.
        WriteText(file, text);
        ASSERT_TRUE(KeepAside(file).has_value());
    }
    EXPECT_EQ(FileNames(folder.Path()), (std::set<std::string>{"a.json.corrupt", "a.json.corrupt.2", "a.json.corrupt.3"}));
    EXPECT_EQ(ReadText(folder / "a.json.corrupt.3"), "three");
    // A kept name ends in ".corrupt", or in ".corrupt." and digits; a bare dot or a letter after
    // it does not count.
    for (const auto& [name, kept] : std::vector<std::pair<std::string, bool>>{
             {"a.json.corrupt", true}, {"a.json.corrupt.12", true}, {"a.json", false}, {"a.corrupt.json", false},
             {"a.json.corrupt.x", false}, {"a.json.corrupt.", false}}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(IsKeptAsideName(name), kept);
    }
}

TEST(FileRecovery, OnlyTemporariesOfFinishedWritersAreRemoved) {
    KinetraTesting::TemporaryFolder folder("temporaries");
    const std::string parent = std::to_string(::getppid());
    // The number after "tmp-" is the writer's process. 99999999 is above the highest process
    // number Linux gives out, so that writer cannot be alive, while the parent of this test is.
    // The last two names lack the leading dot or the closing number.
    for (const std::string& name : std::vector<std::string>{".a.json.tmp-99999999-1", ".a.json.tmp-" + parent + "-1", "a.json", "a.json.tmp-x-1",
                                   ".a.json.tmp-12-"})
        WriteText(folder / name, "x");
    EXPECT_EQ(RemoveStaleTemporaries(folder.Path()), 1);
    EXPECT_EQ(FileNames(folder.Path()),
              (std::set<std::string>{".a.json.tmp-" + parent + "-1", "a.json", "a.json.tmp-x-1", ".a.json.tmp-12-"}))
        << "a live process's temporary, and names that are no temporaries, stay";
}

}  // namespace
}  // namespace Engine
