/*
 * Checks the two rules that keep names found in data from reaching outside their folder.
 * Paths::Inside is run against a real folder tree with symbolic links, because its answer depends
 * on where links lead and not just on the text of the path. Paths::IsPlainName needs no files and
 * is checked on strings alone.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/paths.h"
#include "support/temporary_folder.h"

using namespace Engine;

namespace {

TEST(PathsTest, DataNamedPathsStayInsideTheirFolder) {
    KinetraTesting::TemporaryFolder root("paths");
    const auto song = root / "songs/neon";
    std::filesystem::create_directories(song / "stems");
    // Its name begins with "neon", so a plain text prefix comparison would take songs/neonlight
    // for a path inside songs/neon.
    std::filesystem::create_directories(root / "songs/neonlight");
    std::ofstream(song / "a.ogg") << "x";
    std::ofstream(root / "secret") << "x";
    std::filesystem::create_symlink(root / "secret", song / "link-out.ogg");
    std::filesystem::create_symlink(song / "a.ogg", song / "link-in.ogg");
    struct Case {
        const char* name;
        std::filesystem::path relative;
        bool inside;
    };
    const Case cases[] = {
        {"plain file", "a.ogg", true},
        {"file to be written later", "new.ogg", true},
        {"below", "stems/drums.ogg", true},
        {"down and back", "stems/../a.ogg", true},
        {"link inside", "link-in.ogg", true},
        {"empty", "", false},
        {"absolute", "/etc/passwd", false},
        {"climbs out", "../../secret", false},
        {"sibling with the same prefix", "../neonlight/x.ogg", false},
        {"link leads out", "link-out.ogg", false},
        {"the folder itself", ".", false},
    };
    // A file need not exist to be inside: new.ogg and stems/drums.ogg are never created.
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const auto resolved = Paths::Inside(song, row.relative);
        EXPECT_EQ(resolved.has_value(), row.inside);
        if (resolved && row.relative == "link-in.ogg") {
            EXPECT_EQ(resolved->filename(), "a.ogg") << "links are resolved";
        }
    }
}

TEST(PathsTest, PlainNamesHaveNoSeparatorsOrLeadingDots) {
    for (const char* name : {"Menu", "SongPreview", "band-colors_2", "v1.2", "Main Menu"}) EXPECT_TRUE(Paths::IsPlainName(name)) << name;
    for (const char* name : {"", "../Menu", "a/b", ".hidden", "..", "a\\b", "tab\tname", "nul\x01"})
        EXPECT_FALSE(Paths::IsPlainName(name)) << name;
    // Length is limited too: 129 harmless letters are refused.
    EXPECT_FALSE(Paths::IsPlainName(std::string(129, 'a')));
}

}  // namespace
