/*
 * Writes small song packs to a temporary folder, breaks them in a chosen way and checks which
 * problems the linter reports. SongFixture keeps the song and choreography as JSON in memory,
 * starting from a state with no problems; a test edits that JSON through the helpers, Write turns
 * it into files, and LintSongFolder reads the folder back. Edits made after Write do not reach the
 * folder it wrote. The lifespan test skips the disk and lints a choreography built in memory, and
 * the last test runs the linter over the shipped songs.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>

#include <nlohmann/json.hpp>

#include "gameplay/data/choreography_lint.h"
#include "engine/log.h"
#include "gameplay/data/song_data.h"

using namespace Kinetra::Gameplay::Data;
using Kinetra::Gameplay::MoveType;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Samples per second of the choreography's timeline. The silent WAV has its own rate of 8000, so
// music and events can be compared only in seconds.
constexpr int Rate = 48000;
// These numbers go straight into the JSON, so they must match the codes the move parser reads. The
// same holds for the move types below.
constexpr int LeftHand = 0, RightHand = 1, LeftFoot = 2, RightFoot = 3;
constexpr int Touch = 0, Clap = 1, Swipe = 2, Pose = 3;

// Events are placed on whole samples and any fraction is cut off: 4.75 s becomes sample 228000.
int At(double seconds) { return static_cast<int>(seconds * Rate); }

json Cell(int x, int y) { return {{"x", x}, {"y", y}}; }

// The payload is stored as a string of JSON text, not as a nested object. Leaving it out stores an
// empty string, which the swipe and pose cases without a payload rely on. The lifespan is in
// milliseconds, unlike the event times.
json Move(json limb, int type, int x, int y, double lifespan, const json& payload = nullptr) {
    return {{"limb", std::move(limb)}, {"type", type}, {"position", Cell(x, y)}, {"lifespan", lifespan},
            {"payload", payload.is_null() ? "" : payload.dump()}};
}

json SwipeTo(int x, int y) { return {{"endPosition", Cell(x, y)}, {"isCurvedSwipe", false}, {"isCounterClockwise", false}}; }

// An empty list still gives a payload, one whose "subSpots" is an empty array. That keeps a pose
// without sub-spots distinct from a pose without a payload.
json Spots(std::initializer_list<std::tuple<int, int, int>> spots) {
    json list = json::array();
    for (const auto& [limb, x, y] : spots) list.push_back({{"limb", limb}, {"position", Cell(x, y)}});
    return {{"subSpots", list}};
}

// One event of a move track; its collection is written into the event's text when the song is written.
json MoveEvent(double startSeconds, double endSeconds, json moves) {
    return {{"start", At(startSeconds)}, {"end", At(endSeconds)}, {"collection", {{"moves", std::move(moves)}}}};
}

// A minimal mono 16-bit WAV of silence.
void WriteSilence(const fs::path& file, double seconds) {
    constexpr std::uint32_t rate = 8000;
    // Each mono sample takes two bytes, so 10 s at 8000 samples a second gives 80000 samples and
    // 160000 bytes.
    const auto dataBytes = static_cast<std::uint32_t>(seconds * rate) * 2;
    std::ofstream out(file, std::ios::binary);
    // The value is written byte for byte as it lies in memory, which gives WAV's little-endian
    // fields on a little-endian host.
    const auto u32 = [&](std::uint32_t value) { out.write(reinterpret_cast<const char*>(&value), 4); };
    const auto u16 = [&](std::uint16_t value) { out.write(reinterpret_cast<const char*>(&value), 2); };
    // The comma operator runs these writes from left to right, which fixes the order of the header
    // fields. The RIFF size leaves out its own eight bytes of the 44-byte header, hence 36 plus
    // the samples: 160036 for 10 s. Bytes per second are rate * 2 because a frame is one 16-bit
    // sample.
    out.write("RIFF", 4), u32(36 + dataBytes), out.write("WAVEfmt ", 8), u32(16), u16(1), u16(1), u32(rate), u32(rate * 2), u16(2),
        u16(16), out.write("data", 4), u32(dataBytes);
    const std::vector<char> silence(dataBytes, 0);
    out.write(silence.data(), static_cast<std::streamsize>(silence.size()));
}

// A clean full-body song of 10 s of music: every move track holds one touch spot whose lead-in
// runs from 1 s to 2 s and that lives 2 s (until 4 s); a recording window and a cash grab open
// and close, and play ends at 7.5 s (a failed move is removed, and missed, a second after it fails).
struct SongFixture {
    // With supportsHandsOnly false the linter does not ask for the hands-only tracks, so a case
    // can add a single one of them without a complaint about the others.
    json song = {{"displayName", "Fixture"}, {"guid", "0b6f5a1e-3c2d-4e8f-9a7b-112233445566"},
                 {"songChoreography", "choreography.json"}, {"canBePlayedFullBody", true}, {"supportsHandsOnly", false}};
    // The audio name must match the file that Write creates. Erasing the key leaves the WAV in the
    // folder, with nothing pointing to it.
    json choreography = {{"format", "kinetra-choreography"}, {"version", 1}, {"sampleRate", Rate}, {"audio", "music.wav"},
                         {"tracks", json::array()}};
    // Makes Write store a song.json that stops after its first key, so it cannot be parsed.
    bool brokenSongFile = false;
    // Makes Write put plain text under the WAV's name, so the file is found but does not decode.
    bool brokenAudio = false;

    SongFixture() {
        for (const char* name : {"P1_Solo_Easy", "P1_Solo_Hard", "P1_Versus_Easy", "P1_Versus_Hard", "P2_Versus_Easy", "P2_Versus_Hard"})
            Events(name).push_back(MoveEvent(1, 2, {Move(LeftHand, Touch, 1, 1, 2000)}));
        Instructions({{0.5, "Start_Recording"}, {1, "Start_CashGrab"}, {2.5, "End_CashGrab"}, {3, "Pause_Recording"}, {7.5, "End_Gameplay"}});
    }

    // Finds the track's events, or adds an empty track of that name at the end. The reference
    // points into the tracks array, so adding another track can move the storage and leave it
    // dangling: take it once the last new track exists.
    json& Events(const std::string& track) {
        for (auto& entry : choreography["tracks"])
            if (entry["name"] == track) return entry["events"];
        choreography["tracks"].push_back({{"name", track}, {"events", json::array()}});
        return choreography["tracks"].back()["events"];
    }
    void RemoveTrack(const std::string& track) {
        auto& tracks = choreography["tracks"];
        for (auto it = tracks.begin(); it != tracks.end(); ++it)
            if ((*it)["name"] == track) {
                // Erasing invalidates the iterator, so the loop has to end here. A name that is
                // not found changes nothing.
                tracks.erase(it);
                return;
            }
    }
    // Works only while the track's first event still has its "collection"; an event replaced by
    // raw text has no moves to reach.
    json& FirstMove(const std::string& track = "P1_Solo_Easy") { return Events(track)[0]["collection"]["moves"][0]; }
    // Replaces the whole instruction track instead of adding to it, so each caller must list
    // everything it wants, the recording window and the end included. An instruction is a point in
    // time, with equal start and end.
    void Instructions(std::initializer_list<std::pair<double, const char*>> instructions) {
        auto& events = Events("GameInstructions");
        events = json::array();
        for (const auto& [seconds, text] : instructions) events.push_back({{"start", At(seconds)}, {"end", At(seconds)}, {"text", text}});
    }

    fs::path Write(const fs::path& folder) const {
        fs::create_directories(folder);
        // Each output stream here is a temporary that closes at the end of its statement, so the
        // files are complete before the folder is handed to the linter.
        std::ofstream(folder / "song.json") << (brokenSongFile ? std::string("{\"displayName\": ") : song.dump());
        // The conversion below runs on a copy, which keeps the fixture's own moves editable and
        // lets this method be const.
        json stored = choreography;
        for (auto& track : stored["tracks"])
            for (auto& event : track["events"])
                if (event.contains("collection")) {
                    // The moves become JSON text inside a JSON string, and their payloads are text
                    // inside that text. Events without a collection, such as instructions or the
                    // one with cut-off JSON, keep the text they already have.
                    event["text"] = event["collection"].dump();
                    event.erase("collection");
                }
        std::ofstream(folder / "choreography.json") << stored.dump(1);
        if (brokenAudio) std::ofstream(folder / "music.wav") << "not audio at all";
        else WriteSilence(folder / "music.wav", 10);
        return folder;
    }
};

class ChoreographyLintTest : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test runs that happen at the same time apart. Clearing the folder
        // first removes what an aborted run with the same id may have left.
        root = fs::temp_directory_path() / ("kinetra-lint-" + std::to_string(::getpid()));
        fs::remove_all(root);
    }
    void TearDown() override { fs::remove_all(root); }

    static std::string Lines(const SongLintReport& report) {
        std::string lines;
        for (const auto& problem : report.problems) lines += FormatProblem(report.song, problem, report.sampleRate) + "\n";
        return lines;
    }

    fs::path root;
};

TEST_F(ChoreographyLintTest, TheFixtureSongIsClean) {
    const auto report = LintSongFolder(SongFixture().Write(root / "clean"));
    // The report names the song after its folder, not after the display name "Fixture".
    EXPECT_EQ(report.song, "clean");
    EXPECT_TRUE(report.problems.empty()) << Lines(report);
    const auto music = MeasureMusicSeconds(root / "clean" / "music.wav");
    ASSERT_TRUE(music.has_value());
    EXPECT_NEAR(*music, 10.0, 0.01);
}

// Each bad song breaks one rule and only that rule fires.
TEST_F(ChoreographyLintTest, EachBrokenRuleIsReportedAlone) {
    using Rule = ChoreographyRule;
    // Each row pairs an edit with the one rule it should trip, so the edit must stay within all
    // the others. Rows of the grid count downwards: a hand in row 4 or a foot in row 3 is out of
    // reach, while the hands-only case puts its foot in row 4 so that Reach stays quiet. For
    // overlaps the fixture's own touch is the other party: it holds the left hand until 4 s, so a
    // second left-hand spot due at 3.5 s clashes.
    const struct {
        const char* name;
        std::function<void(SongFixture&)> breakSong;
        Rule rule;
    } cases[] = {
        {"song-file-not-json", [](SongFixture& f) { f.brokenSongFile = true; }, Rule::Pack},
        {"no-audio-named", [](SongFixture& f) { f.choreography.erase("audio"); }, Rule::Music},
        {"audio-does-not-decode", [](SongFixture& f) { f.brokenAudio = true; }, Rule::Music},
        {"move-track-missing", [](SongFixture& f) { f.RemoveTrack("P2_Versus_Hard"); }, Rule::Track},
        {"move-track-empty", [](SongFixture& f) { f.Events("P1_Versus_Easy") = json::array(); }, Rule::Track},
        {"instruction-track-missing", [](SongFixture& f) { f.RemoveTrack("GameInstructions"); }, Rule::Track},
        {"collection-not-json", [](SongFixture& f) { f.Events("P1_Solo_Easy")[0] = {{"start", At(1)}, {"end", At(2)}, {"text", "{\"moves\": ["}}; }, Rule::MoveData},
        {"unknown-limb-name", [](SongFixture& f) { f.FirstMove()["limb"] = "LeftElbow"; }, Rule::MoveData},
        {"lifespan-not-a-number", [](SongFixture& f) { f.FirstMove()["lifespan"] = "long"; }, Rule::MoveData},
        {"lead-in-too-short", [](SongFixture& f) { f.Events("P1_Solo_Hard")[0]["start"] = At(1.6); }, Rule::Span},
        {"touch-lifespan-too-short", [](SongFixture& f) { f.FirstMove()["lifespan"] = 1500; }, Rule::Lifespan},
        {"touch-off-grid", [](SongFixture& f) { f.FirstMove()["position"] = Cell(6, 1); }, Rule::Cell},
        {"swipe-end-off-grid", [](SongFixture& f) { f.FirstMove() = Move(RightHand, Swipe, 4, 1, 3000, SwipeTo(4, -1)); }, Rule::Cell},
        {"sub-spot-off-grid", [](SongFixture& f) { f.FirstMove() = Move(LeftHand, Pose, 0, 0, 3000, Spots({{LeftHand, 0, 0}, {RightHand, 7, 0}})); }, Rule::Cell},
        {"swipe-without-payload", [](SongFixture& f) { f.FirstMove() = Move(RightHand, Swipe, 4, 1, 3000); }, Rule::Payload},
        {"swipe-without-end", [](SongFixture& f) { f.FirstMove() = Move(RightHand, Swipe, 4, 1, 3000, json{{"isCurvedSwipe", true}}); }, Rule::Payload},
        {"pose-without-payload", [](SongFixture& f) { f.FirstMove() = Move(LeftHand, Pose, 0, 0, 3000); }, Rule::Payload},
        {"pose-without-sub-spots", [](SongFixture& f) { f.FirstMove() = Move(LeftHand, Pose, 0, 0, 3000, Spots({})); }, Rule::Payload},
        {"touch-payload-malformed", [](SongFixture& f) { f.FirstMove()["payload"] = "{oops"; }, Rule::Payload},
        {"swipe-ends-at-start", [](SongFixture& f) { f.FirstMove() = Move(RightHand, Swipe, 4, 1, 3000, SwipeTo(4, 1)); }, Rule::SwipeEnd},
        {"pose-limb-twice", [](SongFixture& f) { f.FirstMove() = Move(LeftHand, Pose, 0, 0, 3000, Spots({{LeftHand, 0, 0}, {LeftHand, 2, 2}})); }, Rule::PoseLimbs},
        {"clap-with-a-foot", [](SongFixture& f) { f.FirstMove() = Move(LeftFoot, Clap, 2, 2, 2000); }, Rule::ClapHands},
        {"hand-below-its-rows", [](SongFixture& f) { f.FirstMove() = Move(LeftHand, Touch, 1, 4, 2000); }, Rule::Reach},
        {"foot-above-its-rows", [](SongFixture& f) { f.FirstMove() = Move(RightFoot, Touch, 3, 3, 2000); }, Rule::Reach},
        {"swipe-ends-out-of-reach", [](SongFixture& f) { f.FirstMove() = Move(RightHand, Swipe, 4, 1, 3000, SwipeTo(4, 5)); }, Rule::Reach},
        {"clap-low", [](SongFixture& f) { f.FirstMove() = Move(LeftHand, Clap, 2, 5, 2000); }, Rule::Reach},
        {"hand-asked-twice-at-once", [](SongFixture& f) { f.Events("P1_Solo_Hard").push_back(MoveEvent(2, 3.5, {Move(LeftHand, Touch, 2, 0, 2000)})); }, Rule::LimbOverlap},
        {"clap-while-a-hand-is-held", [](SongFixture& f) { f.Events("P1_Versus_Easy").push_back(MoveEvent(2.5, 3, {Move(LeftHand, Clap, 2, 1, 2000)})); }, Rule::LimbOverlap},
        {"pose-on-a-held-hand", [](SongFixture& f) {
             // The pose names the right hand as its own limb, so the clash sits in its sub-spots:
             // the left hand is wanted at 3 s, but the fixture's touch holds it until 4 s.
             f.Events("P2_Versus_Easy").push_back(MoveEvent(1, 3, {Move(RightHand, Pose, 4, 0, 3000, Spots({{RightHand, 4, 0}, {LeftHand, 0, 0}}))}));
         }, Rule::LimbOverlap},
        {"foot-touch-hands-only", [](SongFixture& f) { f.Events("P1_Solo_Easy_HandsOnly").push_back(MoveEvent(1, 2, {Move(LeftFoot, Touch, 1, 4, 2000)})); }, Rule::HandsOnly},
        {"foot-spot-hands-only", [](SongFixture& f) {
             // The pose itself is on a hand and only a sub-spot uses a foot, so this fails unless
             // sub-spots are checked too.
             f.Events("P2_Versus_Hard_HandsOnly").push_back(MoveEvent(1, 2, {Move(LeftHand, Pose, 0, 0, 3000, Spots({{LeftHand, 0, 0}, {LeftFoot, 1, 5}}))}));
         }, Rule::HandsOnly},
        {"phases-overlap", [](SongFixture& f) {
             // The second phase starts at 2 s, inside the cash grab that runs from 1 s to 2.5 s.
             f.Instructions({{0.5, "Start_Recording"}, {1, "Start_CashGrab"}, {2, "Start_SwitchSides"}, {2.5, "End_CashGrab"}, {3, "Pause_Recording"}, {7.5, "End_Gameplay"}});
         }, Rule::Phases},
        {"phase-ends-unstarted", [](SongFixture& f) {
             f.Instructions({{0.5, "Start_Recording"}, {3, "Pause_Recording"}, {4, "End_Twisted"}, {7.5, "End_Gameplay"}});
         }, Rule::Phases},
        {"phase-left-open", [](SongFixture& f) {
             // The phase begun at 4 s is still open when play ends at 7.5 s.
             f.Instructions({{0.5, "Start_Recording"}, {3, "Pause_Recording"}, {4, "Start_Twisted"}, {7.5, "End_Gameplay"}});
         }, Rule::Phases},
        {"end-before-moves-resolve", [](SongFixture& f) {
             // The touches live until 4 s, so an end at 3.9 s cuts them off.
             f.Instructions({{0.5, "Start_Recording"}, {3, "Pause_Recording"}, {3.9, "End_Gameplay"}});
         }, Rule::EndGameplay},
        {"end-after-music", [](SongFixture& f) {
             // The end lies half a second past the 10 s of music.
             f.Instructions({{0.5, "Start_Recording"}, {3, "Pause_Recording"}, {10.5, "End_Gameplay"}});
         }, Rule::EndGameplay},
        {"no-end", [](SongFixture& f) { f.Instructions({{0.5, "Start_Recording"}, {3, "Pause_Recording"}}); }, Rule::EndGameplay},
        {"recording-ended-not-paused", [](SongFixture& f) {
             // A recording window has to be closed by Pause_Recording. End_Recording is still a
             // known instruction, as the Recording rule fires and not the Instruction rule.
             f.Instructions({{0.5, "Start_Recording"}, {3, "End_Recording"}, {7.5, "End_Gameplay"}});
         }, Rule::Recording},
        {"recording-left-open", [](SongFixture& f) { f.Instructions({{0.5, "Start_Recording"}, {7.5, "End_Gameplay"}}); }, Rule::Recording},
        {"recording-started-twice", [](SongFixture& f) {
             f.Instructions({{0.5, "Start_Recording"}, {2, "Start_Recording"}, {3, "Pause_Recording"}, {7.5, "End_Gameplay"}});
         }, Rule::Recording},
        {"unknown-instruction", [](SongFixture& f) {
             // Only the case of one letter differs from Start_CashGrab, so names must match
             // exactly. The unknown name opens no phase, or the Phases rule would fire as well.
             f.Instructions({{0.5, "Start_Recording"}, {1, "Start_Cashgrab"}, {3, "Pause_Recording"}, {7.5, "End_Gameplay"}});
         }, Rule::Instruction},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SongFixture song;
        c.breakSong(song);
        const auto report = LintSongFolder(song.Write(root / c.name));
        // A set, because one edit may be reported more than once: the check asks which rules
        // fired, not how often.
        std::set<Rule> fired;
        for (const auto& problem : report.problems) fired.insert(problem.rule);
        EXPECT_EQ(fired, std::set<Rule>{c.rule}) << "expected " << RuleName(c.rule) << ", got:\n" << Lines(report);
    }
}

// The fixture's music lasts 10 s; a song.json that says more than a second longer means the audio
// was cut (or re-encoded shorter) with a header to match, which neither the decoder nor play notices.
TEST_F(ChoreographyLintTest, AudioShorterThanSongJsonSaysIsWarnedAndFlagged) {
    // The tolerance is one second: 10.9 s against 10 s of music passes, 12.5 s does not. Without a
    // length in song.json there is nothing to compare.
    const struct {
        const char* name;
        std::optional<double> lengthSeconds;
        bool flagged;
    } cases[] = {
        {"matching", 10.0, false},
        {"within-a-second", 10.9, false},
        {"shorter-by-more-than-a-second", 12.5, true},
        {"no-length-given", std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SongFixture fixture;
        if (c.lengthSeconds) fixture.song["lengthSeconds"] = *c.lengthSeconds;
        const auto folder = fixture.Write(root / c.name);
        // The text holds the 12.5 s of the single flagged row, so another flagged row with a
        // different length would need its own text.
        const std::string expected = "music.wav' lasts 10.0 s but song.json says 12.5 s";

        const auto song = Kinetra::Gameplay::SongData::LoadPack(folder);
        // The capture starts after the pack is loaded, so only warnings from the length check are
        // counted.
        Engine::LogCapture log;
        song->WarnIfAudioIsShort(10.0);
        const auto warnings = log.Texts(Engine::LogLevel::Warning);
        ASSERT_EQ(warnings.size(), c.flagged ? 1u : 0u);
        if (c.flagged) {
            EXPECT_NE(warnings[0].find(expected), std::string::npos) << warnings[0];
        }

        // The linter measures the WAV itself, whereas the call above was handed 10.0. Both must
        // word the problem the same way.
        const auto report = LintSongFolder(folder);
        if (c.flagged) {
            ASSERT_EQ(report.problems.size(), 1u) << Lines(report);
            EXPECT_EQ(report.problems[0].rule, ChoreographyRule::Music);
            EXPECT_NE(report.problems[0].detail.find(expected), std::string::npos) << Lines(report);
        } else {
            EXPECT_TRUE(report.problems.empty()) << Lines(report);
        }
    }
}

// A lifespan must exceed hold plus reach: touch 1 + 0.5 s, clap 0 + 0.5 s, swipe 0 + 1 s, pose
// 1 + 1 s, and 0.5 + 1 s in the arms-only body mode that plays the hands-only tracks.
TEST_F(ChoreographyLintTest, LifespansMustExceedHoldPlusReachOfTheirKind) {
    const struct {
        MoveType type;
        const char* track;
        float limitMs;
        json payload;
    } cases[] = {
        {MoveType::TOUCH, "P1_Solo_Easy", 1500, nullptr},
        {MoveType::TOUCH, "P1_Solo_Easy_HandsOnly", 1500, nullptr},
        {MoveType::CLAP, "P1_Solo_Easy", 500, nullptr},
        {MoveType::SWIPE, "P1_Solo_Easy", 1000, SwipeTo(3, 3)},
        {MoveType::POSE, "P1_Solo_Easy", 2000, Spots({{LeftHand, 0, 0}, {RightHand, 5, 0}})},
        {MoveType::POSE, "P1_Solo_Easy_HandsOnly", 1500, Spots({{LeftHand, 0, 0}, {RightHand, 5, 0}})},
    };
    for (const auto& c : cases) {
        // The limit itself must fail and one millisecond more must pass, which pins the comparison
        // as strictly greater.
        for (const float lifespan : {c.limitMs, c.limitMs + 1}) {
            SCOPED_TRACE(std::string(c.track) + " type " + std::to_string(static_cast<int>(c.type)) + " lifespan " + std::to_string(lifespan));
            const json collection = {{"moves", {Move(LeftHand, static_cast<int>(c.type), 1, 1, lifespan, c.payload)}}};
            // The event runs from sample 0 to Rate, a lead-in of one second, so the Span rule
            // stays quiet.
            const Engine::Audio::Choreography choreography(
                {Engine::Audio::EventTrack(c.track, {Engine::Audio::TrackEvent(0, Rate, collection.dump())})}, Rate, {});
            ChoreographyLintOptions options;
            // With both modes off the linter does not demand the full set of tracks, so this
            // choreography of a single track can come out without problems.
            options.fullBody = options.handsOnly = false;
            const auto problems = LintChoreography(choreography, options);
            // The exact float comparison holds because the first lifespan is a plain copy of the
            // limit.
            const bool tooShort = lifespan == c.limitMs;
            ASSERT_EQ(problems.size(), tooShort ? 1u : 0u) << (problems.empty() ? "" : problems[0].detail);
            if (tooShort) {
                EXPECT_EQ(problems[0].rule, ChoreographyRule::Lifespan);
            }
        }
    }
}

TEST_F(ChoreographyLintTest, AProblemNamesSongTrackEventAndTime) {
    SongFixture song;
    auto& events = song.Events("P1_Solo_Hard");
    // This event is added before an earlier one on purpose. By start time the order is 1 s, 2.5 s
    // and 4.75 s, which gives this one index 2. Its lead-in of 0.25 s is the problem to be found.
    events.push_back(MoveEvent(4.75, 5, {Move(LeftHand, Touch, 1, 2, 2000)}));
    // Uses the right hand because the fixture's touch holds the left one until 4 s.
    events.push_back(MoveEvent(2.5, 3.5, {Move(RightHand, Touch, 4, 2, 2000)}));
    // The end moves from 7.5 s to 8.5 s because the last touch lives until 7 s and is removed a
    // second later; otherwise EndGameplay would be reported too.
    song.Instructions({{0.5, "Start_Recording"}, {3, "Pause_Recording"}, {8.5, "End_Gameplay"}});
    const auto report = LintSongFolder(song.Write(root / "located"));
    ASSERT_EQ(report.problems.size(), 1u) << Lines(report);
    // Events are indexed in start order, whatever order the file lists them in.
    EXPECT_EQ(report.problems[0].eventIndex, 2);
    EXPECT_EQ(FormatProblem(report.song, report.problems[0], report.sampleRate),
              "located: P1_Solo_Hard #2 at sample 228000 (4.750 s): span: lead-in of 0.25 s; it needs at least 0.5 s");
    // An empty track and -1 for event and sample mark a problem of the whole song, and the
    // formatted line then leaves out the location.
    const ChoreographyProblem songWide{ChoreographyRule::Music, "", -1, -1, "the choreography names no audio"};
    EXPECT_EQ(FormatProblem("located", songWide, Rate), "located: music: the choreography names no audio");
}

// Each instruction track is held to the moves of its own body mode.
TEST_F(ChoreographyLintTest, HandsOnlyInstructionsWaitForTheHandsOnlyMoves) {
    SongFixture song;
    song.song["supportsHandsOnly"] = song.song["canBePlayedHandsOnly"] = true;
    for (const char* name : {"P1_Solo_Easy_HandsOnly", "P1_Solo_Hard_HandsOnly", "P1_Versus_Easy_HandsOnly",
                             "P1_Versus_Hard_HandsOnly", "P2_Versus_Easy_HandsOnly", "P2_Versus_Hard_HandsOnly"})
        song.Events(name).push_back(MoveEvent(3, 4, {Move(RightHand, Touch, 4, 1, 2500)}));
    // Full-body moves resolve by 4 s, hands-only ones only at 6.5 s.
    auto& instructions = song.Events("GameInstructions_HandsOnly");
    // The hands-only touches run out at 4 + 2.5 = 6.5 s and are removed a second later, at 7.5 s.
    // An end at that very moment is still too early, while the same time suits the full-body
    // track, whose moves are gone by 5 s.
    instructions.push_back({{"start", At(7.5)}, {"end", At(7.5)}, {"text", "End_Gameplay"}});
    const auto report = LintSongFolder(song.Write(root / "hands-only"));
    ASSERT_EQ(report.problems.size(), 1u) << Lines(report);
    EXPECT_EQ(report.problems[0].rule, ChoreographyRule::EndGameplay);
    EXPECT_EQ(report.problems[0].track, "GameInstructions_HandsOnly");
}

TEST(ShippedSongsLintTest, EverySongKeepsTheRulesAndItsMusicOutlastsPlay) {
    const auto& shipped = Kinetra::Gameplay::SongDataCollection::Shipped();
    // Guards against passing on an empty list, where the loop would check nothing.
    ASSERT_GE(shipped.songList.size(), 2u);
    for (const auto& song : shipped.songList) {
        const auto report = LintSongFolder(song->folder);
        std::string lines;
        for (const auto& problem : report.problems) lines += FormatProblem(report.song, problem, report.sampleRate) + "\n";
        EXPECT_TRUE(report.problems.empty()) << lines;
        const auto music = MeasureMusicSeconds(song->songChoreography->AudioFile());
        ASSERT_TRUE(music.has_value()) << report.song;
        EXPECT_GT(*music, 10.0) << report.song << ": the shortest song (warm-up) has 16 s of music";
    }
}

}  // namespace
