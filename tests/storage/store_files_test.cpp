#include "storage/store_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "storage/store_fixture.h"

namespace {

using namespace Kinetra::Storage;
using KinetraTesting::FileNames;
using KinetraTesting::ReadText;
using KinetraTesting::WriteText;

TEST(StoreFiles, KeepAsideNumbersWhatIsTaken) {
    KinetraTesting::TemporaryFolder folder("aside");
    const auto file = folder / "a.json";
    for (const char* text : {"one", "two", "three"}) {
        WriteText(file, text);
        ASSERT_TRUE(KeepAside(file).has_value());
    }
    EXPECT_EQ(FileNames(folder.Path()), (std::set<std::string>{"a.json.corrupt", "a.json.corrupt.2", "a.json.corrupt.3"}));
    EXPECT_EQ(ReadText(folder / "a.json.corrupt.3"), "three");
    for (const auto& [name, kept] : std::vector<std::pair<std::string, bool>>{
             {"a.json.corrupt", true}, {"a.json.corrupt.12", true}, {"a.json", false}, {"a.corrupt.json", false},
             {"a.json.corrupt.x", false}, {"a.json.corrupt.", false}}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(IsKeptAsideName(name), kept);
    }
}

TEST(StoreFiles, OnlyTemporariesOfFinishedWritersAreRemoved) {
    KinetraTesting::TemporaryFolder folder("temporaries");
    const std::string parent = std::to_string(::getppid());
    for (const std::string& name : std::vector<std::string>{".a.json.tmp-99999999-1", ".a.json.tmp-" + parent + "-1", "a.json", "a.json.tmp-x-1",
                                   ".a.json.tmp-12-"})
        WriteText(folder / name, "x");
    EXPECT_EQ(RemoveStaleTemporaries(folder.Path()), 1);
    EXPECT_EQ(FileNames(folder.Path()),
              (std::set<std::string>{".a.json.tmp-" + parent + "-1", "a.json", "a.json.tmp-x-1", ".a.json.tmp-12-"}))
        << "a live process's temporary, and names that are no temporaries, stay";
}

TEST(StoreFiles, ChildNamesStayInTheirFolder) {
    KinetraTesting::TemporaryFolder folder("children");
    for (const std::string& name : std::vector<std::string>{"", ".", "..", "a/b", "/etc", "a\\b", std::string("a\0b", 3)}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(IsSafeChildName(name));
        EXPECT_FALSE(ChildOf(folder.Path(), name).has_value());
    }
    ASSERT_TRUE(ChildOf(folder.Path(), "..a").has_value());
    EXPECT_EQ(ChildOf(folder.Path(), "..a")->parent_path(), std::filesystem::weakly_canonical(folder.Path()));
}

TEST(StoreFiles, SmallFileReadsAreBounded) {
    KinetraTesting::TemporaryFolder folder("reads");
    WriteText(folder / "big", std::string(2000, 'x'));
    std::string error;
    EXPECT_FALSE(ReadSmallFile(folder / "big", 1000, error).has_value());
    EXPECT_NE(error.find("more than the 1000 allowed"), std::string::npos) << error;
    EXPECT_EQ(ReadSmallFile(folder / "big", 2000, error)->size(), 2000u);
    EXPECT_FALSE(ReadSmallFile(folder / "missing", 1000, error).has_value());
    EXPECT_NE(error.find((folder / "missing").string()), std::string::npos) << error;
    EXPECT_FALSE(ReadSmallFile(folder.Path(), 1000, error).has_value()) << "a folder is no file";
}

}  // namespace
