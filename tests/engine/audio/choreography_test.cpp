// Stored choreographies: reading, the order and indices of events, the errors of malformed
// documents, and writing them back.
#include "engine/audio/choreography.h"

#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "test_audio_files.h"

namespace Engine::Audio {
namespace {

using nlohmann::json;

json Document(json tracks) {
    return {{"format", "kinetra-choreography"}, {"version", 1}, {"audio", "song.ogg"}, {"tracks", std::move(tracks)}};
}

TEST(Choreography, TracksSortTheirEventsByStartAndIndexThemInThatOrder) {
    const auto choreography = Choreography::FromJson(
        Document({{{"name", "P1_Solo_Easy"},
                   {"events",
                    {{{"start", 9000}, {"end", 12000}, {"text", "late"}},
                     {{"start", 100}, {"end", 4000}, {"text", "first"}},
                     {{"start", 9000}, {"end", 9000}, {"text", "late, but written second"}},
                     {{"start", 2000}, {"end", 2000}}}}},
                  {{"name", "BeatPulse"}, {"events", json::array()}}}),
        "/songs/demo/demo.choreography.json");

    EXPECT_EQ(choreography->SampleRate(), 48000);
    EXPECT_EQ(choreography->AudioFile(), std::filesystem::path("/songs/demo/song.ogg"));
    ASSERT_EQ(choreography->Tracks().size(), 2U);
    const EventTrack* track = choreography->FindTrack("P1_Solo_Easy");
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(choreography->FindTrack("P2_Versus_Easy"), nullptr);
    EXPECT_EQ(choreography->FindTrack("BeatPulse")->EventCount(), 0U);

    ASSERT_EQ(track->EventCount(), 4U);
    EXPECT_EQ(track->Event(0).Text(), "first");
    EXPECT_EQ(track->Event(1).StartSample(), 2000);
    EXPECT_FALSE(track->Event(1).HasText());
    EXPECT_EQ(track->Event(1).Text(), "");
    EXPECT_EQ(track->Event(2).Text(), "late");
    EXPECT_EQ(track->Event(3).Text(), "late, but written second");
    for (std::size_t index = 0; index < track->EventCount(); ++index)
        EXPECT_EQ(track->IndexOf(track->Event(index)), static_cast<int>(index));
    const TrackEvent stranger(100, 4000, "first");
    EXPECT_EQ(track->IndexOf(stranger), -1) << "an equal event of no track has no index";
}

TEST(Choreography, RangeSearchesSeeEveryEventStillReachingPastASample) {
    // A long event early on must not hide behind later short ones.
    const EventTrack track("T", {{0, 10000}, {100, 200}, {300, 400}, {500, 20000}, {600, 700}});
    struct Case {
        std::int64_t sample;
        std::size_t firstEndingAfter;
        std::size_t startingAtOrBefore;
    };
    for (const Case& test : {Case{-1, 0, 0}, Case{0, 0, 1}, Case{9999, 0, 5}, Case{10000, 3, 5}, Case{20000, 5, 5}}) {
        EXPECT_EQ(track.FirstEndingAfter(test.sample), test.firstEndingAfter) << test.sample;
        EXPECT_EQ(track.CountStartingAtOrBefore(test.sample), test.startingAtOrBefore) << test.sample;
    }
}

TEST(Choreography, MalformedDocumentsAreRefusedNamingTheFileAndThePlace) {
    const json event = {{"start", 0}, {"end", 10}};
    struct Case {
        const char* name;
        json document;
        const char* fragment;
    };
    const auto withTracks = [](json tracks) { return Document(std::move(tracks)); };
    const std::vector<Case> cases = {
        {"not an object", json::array(), "not an object"},
        {"wrong format", {{"format", "other"}, {"version", 1}, {"tracks", json::array()}}, "\"format\""},
        {"newer version", {{"format", "kinetra-choreography"}, {"version", 2}, {"tracks", json::array()}}, "\"version\""},
        {"no tracks", {{"format", "kinetra-choreography"}, {"version", 1}}, "\"tracks\""},
        {"bad sample rate",
         {{"format", "kinetra-choreography"}, {"version", 1}, {"sampleRate", 0}, {"tracks", json::array()}},
         "\"sampleRate\""},
        {"empty audio name", {{"format", "kinetra-choreography"}, {"version", 1}, {"audio", ""}, {"tracks", json::array()}}, "\"audio\""},
        {"absolute audio", {{"format", "kinetra-choreography"}, {"version", 1}, {"audio", "/etc/passwd"}, {"tracks", json::array()}},
         "\"audio\" must name a file inside the choreography's folder"},
        {"audio climbs out", {{"format", "kinetra-choreography"}, {"version", 1}, {"audio", "../../x.ogg"}, {"tracks", json::array()}},
         "\"audio\" must name a file inside the choreography's folder"},
        {"nameless track", withTracks({{{"events", json::array()}}}), "tracks[0]: missing \"name\""},
        {"duplicate track",
         withTracks({{{"name", "A"}, {"events", json::array()}}, {{"name", "A"}, {"events", json::array()}}}),
         "tracks[1]: second track named \"A\""},
        {"events not a list", withTracks({{{"name", "A"}, {"events", 3}}}), "tracks[0]: \"events\""},
        {"end before start", withTracks({{{"name", "A"}, {"events", {event, {{"start", 50}, {"end", 40}}}}}}),
         "tracks[0].events[1]: end before start"},
        {"missing start", withTracks({{{"name", "A"}, {"events", {{{"end", 40}}}}}}), "events[0]: missing \"start\""},
        {"fractional sample", withTracks({{{"name", "A"}, {"events", {{{"start", 1.5}, {"end", 40}}}}}}), "not an integer"},
        {"negative sample", withTracks({{{"name", "A"}, {"events", {{{"start", -1}, {"end", 40}}}}}}), "out of range"},
        {"beyond 32 bits", withTracks({{{"name", "A"}, {"events", {{{"start", 0}, {"end", 3000000000LL}}}}}}), "out of range"},
        {"text not a string", withTracks({{{"name", "A"}, {"events", {{{"start", 0}, {"end", 1}, {"text", 7}}}}}}),
         "\"text\" is not a string"},
    };
    for (const Case& test : cases) {
        try {
            Choreography::FromJson(test.document, "broken.choreography.json");
            ADD_FAILURE() << test.name << ": accepted";
        } catch (const ChoreographyError& error) {
            const std::string message = error.what();
            EXPECT_NE(message.find("broken.choreography.json"), std::string::npos) << test.name << ": " << message;
            EXPECT_NE(message.find(test.fragment), std::string::npos) << test.name << ": " << message;
        }
    }
}

TEST(Choreography, FilesRoundTripAndUnreadableFilesFailWithTheirName) {
    const Testing::TemporaryFolder folder;
    const auto file = folder / "demo.choreography.json";
    json document = Document({{{"name", "GameInstructions"},
                               {"events", {{{"start", 96000}, {"end", 96000}, {"text", "Start_Recording"}}}},
                               {"comment", "tools may add their own keys"}}});
    document["sampleRate"] = 44100;
    document["generator"] = "test";
    std::ofstream(file) << document.dump();

    const auto loaded = Choreography::LoadFile(file);
    EXPECT_EQ(loaded->SampleRate(), 44100);
    EXPECT_EQ(loaded->AudioFile(), folder.Path() / "song.ogg");
    const auto again = Choreography::FromJson(loaded->ToJson(folder.Path()), file);
    EXPECT_EQ(again->ToJson(folder.Path()), loaded->ToJson(folder.Path()));
    EXPECT_EQ(loaded->ToJson(folder.Path())["audio"], "song.ogg");
    EXPECT_EQ(again->FindTrack("GameInstructions")->Event(0).Text(), "Start_Recording");

    const auto broken = folder / "broken.choreography.json";
    std::ofstream(broken) << "{\"format\": \"kinetra-choreography\", ";
    const auto deep = folder / "deep.choreography.json";
    std::ofstream(deep) << R"({"format": "kinetra-choreography", "version": 1, "tracks": )" << std::string(100000, '[');
    const auto far = folder / "far.choreography.json";
    std::ofstream(far) << R"({"format": "kinetra-choreography", "version": 1, "sampleRate": 1e999, "tracks": []})";
    for (const auto& bad : {broken, deep, far, folder / "missing.choreography.json"}) {
        try {
            Choreography::LoadFile(bad);
            ADD_FAILURE() << bad << " loaded";
        } catch (const ChoreographyError& error) {
            EXPECT_NE(std::string(error.what()).find(bad.string()), std::string::npos) << error.what();
        }
    }
}

}  // namespace
}  // namespace Engine::Audio
