// One lookup for every song the game can play: the shipped songs, song folders added by path and the
// player's charted songs, by folder name or guid.
#include "gameplay/data/song_lookup.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace Kinetra::Gameplay {
namespace {

namespace fs = std::filesystem;

// Each test works in a folder tree of its own under the system's temporary directory: "songs"
// stands for the player's folder, and anything else under root lies outside it.
class SongLookupTest : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run side by side apart. An earlier process may
        // have had the same id and stopped before TearDown, so the folder is cleared first.
        root = fs::temp_directory_path() / ("kinetra-song-lookup-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "songs");
        // The tests take front() of this list, which is undefined on an empty one. A fatal failure
        // in SetUp makes gtest skip the test body.
        ASSERT_FALSE(SongDataCollection::Shipped().songList.empty());
    }
    void TearDown() override { fs::remove_all(root); }

    // A copy of the first shipped song under a guid of its own.
    fs::path CopyOfShipped(const fs::path& folder, const std::string& guid) {
        const auto& shipped = *SongDataCollection::Shipped().songList.front();
        fs::create_directories(folder);
        for (const auto& item : fs::directory_iterator(shipped.folder)) fs::copy(item.path(), folder / item.path().filename());
        std::ifstream in(folder / "song.json");
        auto json = nlohmann::json::parse(in);
        // The same path is written again below, so the reading stream lets go of it first.
        in.close();
        json["guid"] = guid;
        json["displayName"] = "Copied " + guid.substr(0, 4);
        // The unnamed stream is flushed and closed at the end of this statement, so the caller
        // finds the whole file on disk.
        std::ofstream(folder / "song.json") << json.dump(2);
        return folder;
    }

    fs::path root;
};

TEST_F(SongLookupTest, ShippedAddedAndUserSongsByNameOrGuid) {
    const auto& shipped = *SongDataCollection::Shipped().songList.front();
    const std::string shippedName = shipped.folder.filename().string();
    const fs::path songs = root / "songs";
    CopyOfShipped(songs / "my-song", "11111111-2222-5333-8444-555555555555");
    CopyOfShipped(root / "elsewhere" / "party-mix", "66666666-7777-5888-8999-aaaaaaaaaaaa");
    std::ofstream(songs / "notes.txt") << "not a song";

    // The player's songs are found on disk by folder name or guid, and a name never leaves the folder.
    EXPECT_EQ(FindUserSongFolder(songs, "my-song"), songs / "my-song");
    EXPECT_EQ(FindUserSongFolder(songs, "11111111-2222-5333-8444-555555555555"), songs / "my-song");
    // Several of these would reach something real if simply joined to the folder:
    // "../elsewhere/party-mix" is a complete song outside it, and "my-song/../my-song" leads back
    // to a song inside it. They must still give nothing, as must a plain file.
    for (const char* name : {"", ".", "..", "../elsewhere/party-mix", "my-song/../my-song", "no-such-song", "notes.txt"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(FindUserSongFolder(songs, name));
    }
    // A player's folder that does not exist gives an empty result, not an exception.
    EXPECT_FALSE(FindUserSongFolder(root / "missing", "my-song"));

    const struct {
        const char* name;
        std::string argument;
        std::string guid;  // empty: nothing by that name
    } cases[] = {
        {"shipped by folder", shippedName, shipped.guid},
        {"shipped by guid", shipped.guid, shipped.guid},
        {"user song by folder", "my-song", "11111111-2222-5333-8444-555555555555"},
        {"user song by guid, once added", "11111111-2222-5333-8444-555555555555", "11111111-2222-5333-8444-555555555555"},
        {"a song folder by path", (root / "elsewhere" / "party-mix").string(), "66666666-7777-5888-8999-aaaaaaaaaaaa"},
        {"a shipped song's folder by path", (shipped.folder / ".").string(), shipped.guid},
        {"an added folder by its name", "party-mix", "66666666-7777-5888-8999-aaaaaaaaaaaa"},
        {"nothing", "no-such-song", ""},
        {"a folder without song.json", (root / "elsewhere").string(), ""},
    };
    // The order of the rows matters: "party-mix" lies outside the player's folder, so its name is
    // known only after the earlier row has added it by path.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SongData* song = ResolveSongArgument(c.argument, songs);
        if (c.guid.empty()) {
            EXPECT_EQ(song, nullptr);
            continue;
        }
        ASSERT_NE(song, nullptr);
        EXPECT_EQ(song->guid, c.guid);
        // Comparing pointers shows that both lookups hand out the same object, not two loads of
        // one folder.
        EXPECT_EQ(FindSong(c.guid), song) << "what was resolved is found again by guid";
    }
    // Adding a folder twice keeps one song.
    EXPECT_EQ(&AddSongFolder(root / "elsewhere" / "party-mix"), FindSong("party-mix"));
}

TEST_F(SongLookupTest, AFolderThatDoesNotLoadOrCopiesAGuidIsRefused) {
    const auto& shipped = *SongDataCollection::Shipped().songList.front();
    // The twin is a complete copy, so its guid, already held by the shipped song, is the reason
    // for the refusal.
    const fs::path twin = CopyOfShipped(root / "twin", shipped.guid);
    EXPECT_THROW(AddSongFolder(twin), std::runtime_error);
    // The refused twin has not taken the place of the song that holds the guid.
    EXPECT_EQ(FindSong(shipped.guid), &shipped);

    const fs::path broken = root / "broken";
    fs::create_directories(broken);
    std::ofstream(broken / "song.json") << "{ not json";
    // A folder whose song.json cannot be parsed throws, unlike a folder with no song.json, which
    // resolves to null in the test above.
    EXPECT_THROW(ResolveSongArgument(broken.string(), root / "songs"), std::runtime_error);
}

}  // namespace
}  // namespace Kinetra::Gameplay
