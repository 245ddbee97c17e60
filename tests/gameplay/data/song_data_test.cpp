/*
 * Writes song packs and a songs.json to a temporary folder, loads them and checks what is kept,
 * skipped or logged. A pack that cannot be used is left out with an error and loading goes on,
 * while a number out of range costs only a warning and falls back to its default. GUIDs must be
 * plain and unique within the list. The last test loads the shipped songs and parses the moves of
 * their tracks.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/log.h"
#include "engine/paths.h"
#include "gameplay/data/move_data.h"
#include "gameplay/data/song_data.h"
#include "gameplay/data/track_names.h"

using namespace Kinetra::Gameplay;
namespace fs = std::filesystem;

namespace {

// Shared by many packs below. That is no clash where the packs are refused anyway, and the
// duplicate test depends on it.
constexpr const char* GoodGuid = "0b6f5a1e-3c2d-4e8f-9a7b-112233445566";

class SongPackTest : public testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("kinetra-songs-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    // Without the choreography, song.json still names a file that does not exist. The one written
    // here is minimal, a single track with one event.
    void WritePack(const std::string& name, const std::string& songJson, bool withChoreography = true) {
        fs::create_directories(folder / name);
        std::ofstream(folder / name / "song.json") << songJson;
        if (withChoreography)
            std::ofstream(folder / name / "choreography.json")
                << R"({"format": "kinetra-choreography", "version": 1, "tracks": [{"name": "BeatPulse", "events": [{"start": 0, "end": 0}]}]})";
    }
    // The extra text goes in just before the closing brace, so it must begin with a comma, as in ,
    // "tempo": 120.
    static std::string Song(const std::string& guid, const std::string& extra = "") {
        return R"({"displayName": "Test", "guid": ")" + guid + R"(", "songChoreography": "choreography.json")" + extra + "}";
    }
    // Takes the inside of the JSON array as it is, so the names must come quoted and separated by
    // commas.
    void WriteList(const std::string& names) { std::ofstream(folder / "songs.json") << R"({"songList": [)" + names + "]}"; }

    fs::path folder;
};

TEST_F(SongPackTest, MalformedPacksAreSkippedWithTheFileAndProblemNamed) {
    // Each row gives the pack, whether its choreography file exists, and words the error must
    // contain. The deep row is 100000 open brackets, which must be reported for its depth and not
    // as plain bad JSON. The 1e999 row is valid JSON syntax but overflows a double.
    const struct {
        const char* name;
        std::string songJson;
        bool choreography;
        const char* problem;
    } cases[] = {
        {"bad-guid", Song("../../etc/passwd"), true, "not a plain GUID"},
        {"short-guid", Song("0b6f5a1e"), true, "not a plain GUID"},
        {"no-name", R"({"guid": ")" + std::string(GoodGuid) + R"(", "songChoreography": "choreography.json"})", true, "\"displayName\" is missing"},
        {"wrong-kind", Song(GoodGuid, R"(, "tempo": "fast")"), true, "\"tempo\" has the wrong kind"},
        {"no-choreography", Song(GoodGuid), false, "choreography.json"},
        {"escaping", R"({"displayName": "T", "guid": ")" + std::string(GoodGuid) + R"(", "songChoreography": "../x.json"})", true, "inside the song's folder"},
        {"not-json", "{displayName", true, "not valid JSON"},
        {"deep", std::string(100000, '['), true, "nested deeper than 32 levels"},
        {"huge-number", Song(GoodGuid, R"(, "tempo": 1e999)"), true, "at tempo): number overflow"},
        {"absolute-choreography", R"({"displayName": "T", "guid": ")" + std::string(GoodGuid) + R"(", "songChoreography": "/etc/passwd"})", true, "inside the song's folder"},
    };
    std::string list;
    for (const auto& c : cases) {
        WritePack(c.name, c.songJson, c.choreography);
        list += std::string(list.empty() ? "" : ", ") + "\"" + c.name + "\"";
    }
    // Has a GUID of its own and follows the broken packs in the list, so it loads only if their
    // failures do not stop the loop.
    WritePack("good", Song("aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee", R"(, "tempo": 120, "supportsHandsOnly": true)"));
    // The last entry has no folder at all: the name itself must be refused because it leads out of
    // the songs folder.
    WriteList(list + R"(, "good", "../outside")");

    Engine::LogCapture log;
    const auto collection = SongDataCollection::Load(folder);
    ASSERT_EQ(collection.songList.size(), 1u);
    EXPECT_EQ(collection.songList[0]->folder.filename(), "good");
    EXPECT_DOUBLE_EQ(collection.songList[0]->tempo, 120);
    EXPECT_TRUE(collection.songList[0]->supportsHandsOnly);
    EXPECT_FALSE(collection.songList[0]->canBePlayedHandsOnly) << "missing keys keep their defaults";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool named = false;
        // One and the same line must name both the pack's path and its problem; finding the two in
        // separate errors is not enough.
        for (const auto& line : log.Texts(Engine::LogLevel::Error))
            named |= line.find((folder / c.name).string()) != std::string::npos && line.find(c.problem) != std::string::npos;
        EXPECT_TRUE(named);
    }
    EXPECT_TRUE(log.Contains("'../outside' is not a song folder name"));
}

TEST_F(SongPackTest, OutOfRangeNumbersGiveOneWarningAndTheDefault) {
    WritePack("odd", Song(GoodGuid, R"(, "tempo": -120, "previewStartSeconds": -3)"));
    Engine::LogCapture log;
    // Loads the pack directly, without a songs.json. The song must still come back, as bad numbers
    // do not make the pack unusable.
    const auto song = SongData::LoadPack(folder / "odd");
    EXPECT_EQ(song->tempo, 0) << "no tempo known";
    EXPECT_EQ(song->previewStartSeconds, 0);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "\"tempo\" -120 is out of range"));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "\"previewStartSeconds\" -3 is before the start"));
    EXPECT_TRUE(log.Contains((folder / "odd" / "song.json").string()));
}

TEST_F(SongPackTest, ASecondSongWithTheSameGuidIsSkipped) {
    WritePack("first", Song(GoodGuid));
    WritePack("second", Song(GoodGuid));
    WriteList(R"("first", "second")");
    Engine::LogCapture log;
    const auto collection = SongDataCollection::Load(folder);
    ASSERT_EQ(collection.songList.size(), 1u);
    // The order of the list decides which of the two songs keeps the GUID.
    EXPECT_EQ(collection.songList[0]->folder.filename(), "first");
    EXPECT_TRUE(log.Contains("already used"));
    EXPECT_NE(collection.FindByGuid(GoodGuid), nullptr);
    // Find accepts a folder name as well as a GUID, and both lead to the same song.
    EXPECT_EQ(collection.Find("first"), collection.Find(GoodGuid));
    EXPECT_EQ(collection.Find("second"), nullptr);
}

TEST(SongDataTest, NewGuidsArePlainAndDistinct) {
    const auto a = SongData::NewGUID();
    const auto b = SongData::NewGUID();
    EXPECT_TRUE(SongData::IsPlainGuid(a)) << a;
    EXPECT_NE(a, b);
    // The two refused texts have the right length. One ends in g, which is not a hex digit, and
    // the other has an underscore in place of the first hyphen.
    EXPECT_FALSE(SongData::IsPlainGuid("0b6f5a1e-3c2d-4e8f-9a7b-11223344556g"));
    EXPECT_FALSE(SongData::IsPlainGuid("0b6f5a1e_3c2d-4e8f-9a7b-112233445566"));
}

// The shipped songs load, and every move track of each holds collections that parse whole.
TEST(ShippedSongsTest, LoadWithPlayableMoveTracks) {
    const auto& shipped = SongDataCollection::Shipped();
    ASSERT_GE(shipped.songList.size(), 2u);
    using Names = Data::GlobalEventTrackNames;
    for (const auto& song : shipped.songList) {
        SCOPED_TRACE(song->displayName);
        for (std::string_view track : {Names::SoloEasy, Names::SoloHard, Names::SoloEasyHandsOnly, Names::SoloHardHandsOnly,
                                       Names::P1VersusEasy, Names::P1VersusHard, Names::P2VersusEasy, Names::P2VersusHard,
                                       Names::P1VersusEasyHandsOnly, Names::P1VersusHardHandsOnly,
                                       Names::P2VersusEasyHandsOnly, Names::P2VersusHardHandsOnly}) {
            // FindTrack gives null for a track that does not exist, so this is asserted before the
            // events are read.
            const auto* events = song->songChoreography->FindTrack(track);
            ASSERT_NE(events, nullptr) << track;
            ASSERT_GT(events->EventCount(), 0u) << track;
            // Parsing drops unplayable moves and returns the others, so a collection that is not
            // empty could still have lost some. The empty error log is what shows that each one
            // parsed whole.
            Engine::LogCapture log;
            for (const auto& event : events->Events()) EXPECT_FALSE(MoveCollection::Parse(event.Text(), track).moves.empty());
            EXPECT_TRUE(log.Texts(Engine::LogLevel::Error).empty()) << track;
        }
    }
}

}  // namespace
