// Reading simulation scripts: defaults and carry-over between keyframes, looks and bands, and errors
// that name the file and the field.
#include "testing/simulation/script.h"

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/data_assets.h"
#include "engine/paths.h"

namespace Kinetra::Testing::Simulation {
namespace {

using Json = nlohmann::json;

// Checks how simulation scripts are read, from JSON text to finished people, keyframes, looks,
// bands and dancers, and what is reported when a script is wrong. Most tests pass inline JSON
// through Parse, whose fixed label "test.json" is the file name the expected error messages begin
// with. The ScriptFiles tests go through LoadScript instead, with files written to a temporary
// folder, to cover reading and JSON syntax errors. The last test loads the scripts in the asset
// folder, so a change to the reader that breaks one of them shows up here.
Script Parse(const char* text) { return ParseScript(Json::parse(text), "test.json"); }

TEST(ParseScript, FillsDefaultsForAMinimalScript) {
    const Script script = Parse(R"({"people": [{"keyframes": [{"time": 0}]}]})");
    EXPECT_EQ(script.width, 640);
    EXPECT_EQ(script.height, 480);
    EXPECT_DOUBLE_EQ(script.frameRate, 30.0);
    EXPECT_DOUBLE_EQ(script.duration, 0.0);
    // A script of zero duration still has one frame, the one at time 0.
    EXPECT_EQ(script.FrameCount(), 1);
    ASSERT_EQ(script.people.size(), 1u);
    const Pose pose = script.people[0].timeline.At(0.0);
    // The default placement follows the frame size: half the width, 0.94 * 480 = 451.2 for the
    // floor and 0.69 * 480 = 331.2 for the stature.
    EXPECT_FLOAT_EQ(pose.placement.floor.x, 320.0f);
    EXPECT_FLOAT_EQ(pose.placement.floor.y, 0.94f * 480.0f);
    EXPECT_FLOAT_EQ(pose.placement.stature, 0.69f * 480.0f);
    // Default names count from 1, while the array index and the paths in error messages count from
    // 0.
    EXPECT_EQ(script.people[0].name, "person 1");
}

// The first keyframe sets everything that could carry over and the second gives only a leg angle,
// so whatever else the second pose shows was either inherited or reset to its default.
TEST(ParseScript, CarriesPlacementAndAnglesOverButNotReachOrJoints) {
    const Script script = Parse(R"({
        "width": 800, "height": 600, "frameRate": 25, "noise": 3, "brightness": 0.8, "seed": 11,
        "people": [{"keyframes": [
            {"time": 0, "floor": [200, 500], "stature": 280, "angles": {"leftArm": [90, 90]},
             "reach": {"rightWrist": [100, 300]}, "joints": {"nose": [210, 240]}},
            {"time": 1.5, "easing": "smooth", "angles": {"rightLeg": [30, 10]}}
        ]}]})");
    EXPECT_EQ(script.width, 800);
    // No duration is given, so it comes from the time of the last keyframe.
    EXPECT_DOUBLE_EQ(script.duration, 1.5);
    // 1.5 s at 25 frames per second is 37.5 steps, so the last frame, number 37, lies at 1.48 s.
    EXPECT_EQ(script.FrameCount(), 38);  // 0 .. 37 / 25 s, the last keyframe's time included
    EXPECT_FLOAT_EQ(script.effects.noise, 3.0f);
    EXPECT_FLOAT_EQ(script.effects.brightness, 0.8f);
    EXPECT_EQ(script.effects.seed, 11u);

    const std::vector<Keyframe>& keyframes = script.people[0].timeline.Keyframes();
    ASSERT_EQ(keyframes.size(), 2u);
    const Pose& first = keyframes[0].pose;
    EXPECT_FLOAT_EQ(first[Joint::RightWrist].x, 100.0f);
    EXPECT_FLOAT_EQ(first[Joint::RightWrist].y, 300.0f);
    EXPECT_FLOAT_EQ(first[Joint::Nose].x, 210.0f);
    EXPECT_NEAR(AnglesOf(first, Limb::LeftArm).upper, 90.0f, 1e-3f);

    const Pose& second = keyframes[1].pose;
    EXPECT_EQ(keyframes[1].easing, Easing::Smooth);
    EXPECT_FLOAT_EQ(second.placement.floor.x, 200.0f);
    EXPECT_FLOAT_EQ(second.placement.stature, 280.0f);
    // Angles carry over limb by limb: naming the right leg in the second keyframe does not reset
    // the left arm.
    EXPECT_NEAR(AnglesOf(second, Limb::LeftArm).upper, 90.0f, 1e-3f);
    EXPECT_NEAR(AnglesOf(second, Limb::RightLeg).upper, 30.0f, 1e-3f);
    // Were the joint override carried over, the nose would still be at (210, 240) instead of where
    // the placement puts it.
    EXPECT_EQ(second[Joint::Nose], PoseFromAngles(second.placement)[Joint::Nose]);
    // The first keyframe bent this arm by reaching, not by angles, so it must return to the
    // default angle once the reach is dropped.
    EXPECT_NEAR(AnglesOf(second, Limb::RightArm).upper, BodyAngles{}[Limb::RightArm].upper, 1e-3f);
}

// The first two people take all defaults; the third mixes a named look with each way of giving a
// band, and the fourth overrides a single colour.
TEST(ParseScript, GivesPeopleTheStandardLooksAndBandsByIndexUnlessTold) {
    const Script script = Parse(R"({"people": [
        {"keyframes": [{"time": 0}]},
        {"keyframes": [{"time": 0}]},
        {"look": "player2", "bands": {"leftWrist": "DarkBlue", "rightWrist": [1, 2, 3], "leftAnkle": null},
         "keyframes": [{"time": 0}]},
        {"look": {"shirt": [10, 20, 30]}, "keyframes": [{"time": 0}]}
    ]})");
    ASSERT_EQ(script.people.size(), 4u);
    EXPECT_EQ(script.people[0].look.shirt, (Rgb{230, 140, 40}));
    EXPECT_EQ(script.people[1].look.shirt, (Rgb{150, 150, 150}));
    EXPECT_EQ(script.people[1].look.trousers, (Rgb{190, 170, 120}));
    // Bands are optional values keyed by limb, and the script's wrist and ankle names map to arms
    // and legs.
    EXPECT_EQ(script.people[0].bands[Limb::LeftArm]->colorIndex, 0);   // Red
    EXPECT_EQ(script.people[0].bands[Limb::RightLeg]->colorIndex, 5);  // Purple
    EXPECT_EQ(script.people[1].bands[Limb::LeftArm]->colorIndex, 2);   // LightGreen
    EXPECT_EQ(script.people[1].bands[Limb::RightLeg]->colorIndex, 7);  // LightBlue

    const ScriptedPerson& third = script.people[2];
    EXPECT_EQ(third.look.skin, DefaultLook(1).skin);
    EXPECT_EQ(*third.bands[Limb::LeftArm], StandardBand(3));
    // A colour given as numbers belongs to no palette entry and is marked with index -1.
    EXPECT_EQ(*third.bands[Limb::RightArm], (Band{{1, 2, 3}, -1}));
    // An explicit null takes the band off, whereas a limb left out, like the right ankle below,
    // keeps its default band.
    EXPECT_FALSE(third.bands[Limb::LeftLeg].has_value());
    EXPECT_EQ(*third.bands[Limb::RightLeg], StandardBand(5));  // the third person wears player 1's set

    const ScriptedPerson& fourth = script.people[3];
    EXPECT_EQ(fourth.look.shirt, (Rgb{10, 20, 30}));
    // A look given as an object replaces only the colours it names; the rest come from the default
    // for that person's index.
    EXPECT_EQ(fourth.look.skin, DefaultLook(3).skin);
}

TEST(StandardBandPalette, IsTheNominalColoursOfTheGamesTable) {
    const std::optional<Json> table = Engine::ReadJsonFile(Engine::Paths::Asset("data/BandColors.json"));
    // This has to be an assertion that stops the test, because the next line dereferences the
    // optional.
    ASSERT_TRUE(table.has_value());
    EXPECT_EQ(StandardBandPalette(), BandPaletteFrom(*table));
    // handColors[0] = (0.82, 0.1, 0.12)
    EXPECT_EQ(StandardBandPalette()[0], (Rgb{209, 26, 31}));
    // A table with a single colour raises an exception instead of yielding a short palette.
    EXPECT_THROW(BandPaletteFrom(Json::parse(R"({"handColors": [[1, 0, 0, 1]]})")), std::runtime_error);
}

// Leaving out "dancer" and giving an empty object mean different things: the first makes no
// dancer, the second makes one with default settings.
TEST(ParseScript, ReadsDancersWithTheirDefaults) {
    const Script script = Parse(R"({"people": [
        {"keyframes": [{"time": 0}, {"time": 2}]},
        {"keyframes": [{"time": 0}], "dancer": {}},
        {"keyframes": [{"time": 0}], "dancer": {"player": 1, "skill": "sloppy", "missRate": 0.3, "lateSeconds": 0.2, "seed": 7}}]})");
    ASSERT_EQ(script.people.size(), 3u);
    EXPECT_FALSE(script.people[0].dancer);
    ASSERT_TRUE(script.people[1].dancer);
    EXPECT_EQ(script.people[1].dancer->player, 2);  // the person's index + 1
    EXPECT_EQ(script.people[1].dancer->skill, DancerSkill::Perfect);
    ASSERT_TRUE(script.people[2].dancer);
    EXPECT_EQ(script.people[2].dancer->player, 1);
    EXPECT_EQ(script.people[2].dancer->skill, DancerSkill::Sloppy);
    EXPECT_DOUBLE_EQ(script.people[2].dancer->missRate, 0.3);
    EXPECT_DOUBLE_EQ(script.people[2].dancer->lateSeconds, 0.2);
    EXPECT_EQ(script.people[2].dancer->seed, 7u);
    // One dancer among the people is enough, as the first person here has none.
    EXPECT_TRUE(script.HasDancers());
    EXPECT_FALSE(Parse(R"({"people": [{"keyframes": [{"time": 0}]}]})").HasDancers());
}

// `message` is the complete error text, compared for equality, so rewording an error in the reader
// means changing its case here.
struct ErrorCase {
    const char* name;
    const char* document;
    const char* message;
};

class ScriptErrors : public testing::TestWithParam<ErrorCase> {};

TEST_P(ScriptErrors, NameTheFileAndTheField) {
    try {
        Parse(GetParam().document);
        // Reached only when parsing succeeds. An exception of another type is not caught below and
        // fails the test as well.
        FAIL() << "no error for " << GetParam().document;
    } catch (const ScriptError& error) {
        EXPECT_EQ(std::string(error.what()), GetParam().message);
    }
}

// Paths join fields with dots and give array positions in brackets from 0, as in
// people[0].keyframes[1].time. TimeGoingBack repeats the same time, which shows that times must
// strictly increase. Several cases have an empty people array and still expect the error about the
// other field. The names become part of the test names, so they must be unique and free of spaces
// and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptErrors,
    testing::Values(
        ErrorCase{"NoPeople", R"({})", "test.json: people: is missing"},
        ErrorCase{"MisspeltField", R"({"framerate": 30, "people": []})", "test.json: framerate: unknown field"},
        ErrorCase{"NoKeyframes", R"({"people": [{"keyframes": []}]})", "test.json: people[0].keyframes: needs at least one keyframe"},
        ErrorCase{"KeyframeWithoutTime", R"({"people": [{"keyframes": [{"floor": [1, 2]}]}]})",
                  "test.json: people[0].keyframes[0].time: is missing"},
        ErrorCase{"TimeGoingBack", R"({"people": [{"keyframes": [{"time": 1}, {"time": 1}]}]})",
                  "test.json: people[0].keyframes[1].time: must be later than the keyframe before"},
        ErrorCase{"ZeroStature", R"({"people": [{"keyframes": [{"time": 0, "stature": 0}]}]})",
                  "test.json: people[0].keyframes[0].stature: must be greater than 0"},
        ErrorCase{"BadPoint", R"({"people": [{"keyframes": [{"time": 0, "floor": [1]}]}]})",
                  "test.json: people[0].keyframes[0].floor: expected [x, y]"},
        ErrorCase{"UnknownJoint", R"({"people": [{"keyframes": [{"time": 0, "joints": {"leftToe": [1, 2]}}]}]})",
                  "test.json: people[0].keyframes[0].joints.leftToe: unknown joint"},
        ErrorCase{"UnknownLimb", R"({"people": [{"keyframes": [{"time": 0, "angles": {"tail": [1, 2]}}]}]})",
                  "test.json: people[0].keyframes[0].angles.tail: unknown field"},
        ErrorCase{"ColourOutOfRange", R"({"people": [{"look": {"skin": [0, 300, 0]}, "keyframes": [{"time": 0}]}]})",
                  "test.json: people[0].look.skin: expected [red, green, blue], each 0 to 255"},
        ErrorCase{"UnknownBandColour", R"({"people": [{"bands": {"leftWrist": "Orange"}, "keyframes": [{"time": 0}]}]})",
                  "test.json: people[0].bands.leftWrist: expected a band colour name (Red, Yellow, LightGreen, DarkBlue, Pink, Purple, "
                  "DarkGreen, LightBlue)"},
        ErrorCase{"UnknownLook", R"({"people": [{"look": "player3", "keyframes": [{"time": 0}]}]})",
                  "test.json: people[0].look: expected \"player1\", \"player2\" or an object of colours"},
        ErrorCase{"UnknownEasing", R"({"people": [{"keyframes": [{"time": 0, "easing": "bounce"}]}]})",
                  "test.json: people[0].keyframes[0].easing: expected \"linear\" or \"smooth\""},
        ErrorCase{"FractionalWidth", R"({"width": 640.5, "people": []})", "test.json: width: expected a whole number of pixels from 1 to 8192"},
        ErrorCase{"NegativeNoise", R"({"noise": -1, "people": []})", "test.json: noise: must not be negative"},
        ErrorCase{"NegativeSeed", R"({"seed": -1, "people": []})", "test.json: seed: expected a whole number of 0 or more"},
        ErrorCase{"ZeroFrameRate", R"({"frameRate": 0, "people": []})", "test.json: frameRate: must be greater than 0"},
        ErrorCase{"PeopleNotAList", R"({"people": {}})", "test.json: people: expected an array"},
        ErrorCase{"UnknownDancerSkill", R"({"people": [{"keyframes": [{"time": 0}], "dancer": {"skill": "brilliant"}}]})",
                  "test.json: people[0].dancer.skill: expected \"perfect\", \"sloppy\", \"idle\" or \"wrong-limb\""},
        ErrorCase{"DancerMissRateAboveOne", R"({"people": [{"keyframes": [{"time": 0}], "dancer": {"missRate": 1.5}}]})",
                  "test.json: people[0].dancer.missRate: expected a fraction from 0 to 1"},
        ErrorCase{"DancerPlayerZero", R"({"people": [{"keyframes": [{"time": 0}], "dancer": {"player": 0}}]})",
                  "test.json: people[0].dancer.player: expected a player number from 1 to 8"},
        ErrorCase{"DancerNegativeLateness", R"({"people": [{"keyframes": [{"time": 0}], "dancer": {"lateSeconds": -1}}]})",
                  "test.json: people[0].dancer.lateSeconds: expected seconds from 0 to 10"},
        ErrorCase{"DancerMisspeltField", R"({"people": [{"keyframes": [{"time": 0}], "dancer": {"misrate": 0.1}}]})",
                  "test.json: people[0].dancer.misrate: unknown field"}),
    [](const testing::TestParamInfo<ErrorCase>& param) { return std::string(param.param.name); });

class ScriptFiles : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's folder,
        // which matters because TearDown deletes it whole.
        folder = std::filesystem::temp_directory_path() / ("kinetra-script-test-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::filesystem::path Write(const char* name, const char* text) const {
        const std::filesystem::path path = folder / name;
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the file is complete before its path is returned.
        std::ofstream(path) << text;
        return path;
    }

    std::filesystem::path folder;
};

TEST_F(ScriptFiles, NameTheFileWhenItIsMissingOrNotJson) {
    const std::filesystem::path missing = folder / "missing.json";
    EXPECT_THAT([&] { LoadScript(missing); }, testing::ThrowsMessage<ScriptError>(testing::HasSubstr(missing.string() + ": cannot be read")));
    const std::filesystem::path broken = Write("broken.json", "{\"people\": [");
    // The text is 12 bytes long, so the parser runs out of input at column 13, where the first
    // element of people should begin. That is why the message names people[0].
    EXPECT_THAT([&] { LoadScript(broken); }, testing::ThrowsMessage<ScriptError>(testing::HasSubstr(broken.string() + ":1:13 (byte 12, at people[0]): not valid JSON")));
    // The brackets are never closed either, but the depth limit has to be the error reported. The
    // temporary string lives until Write returns, so its pointer stays valid for the call.
    const std::filesystem::path deep = Write("deep.json", std::string(100000, '[').c_str());
    EXPECT_THAT([&] { LoadScript(deep); }, testing::ThrowsMessage<ScriptError>(testing::HasSubstr("nested deeper than 64 levels")));
    // 1e999 is well-formed JSON but beyond the range of a double, and the error must still name
    // the field it belongs to.
    const std::filesystem::path far = Write("far.json", "{\"duration\": 1e999, \"people\": []}");
    EXPECT_THAT([&] { LoadScript(far); }, testing::ThrowsMessage<ScriptError>(testing::HasSubstr("at duration): number overflow")));
    const std::filesystem::path wrong = Write("wrong.json", "{\"people\": 3}");
    // This file is valid JSON of the wrong shape, so the error takes the file and field form of
    // ParseScript, with the full path in place of "test.json".
    EXPECT_THAT([&] { LoadScript(wrong); }, testing::ThrowsMessage<ScriptError>(testing::StartsWith(wrong.string() + ": people:")));
}

TEST(ShippedScripts, AllLoadAndLastMoreThanOneFrame) {
    const std::filesystem::path folder = Engine::Paths::Asset("sim");
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".json") continue;
        ++count;
        // Adds the script's path to failures inside the loop; the checks there do not stop the
        // test, so the remaining scripts are still examined.
        SCOPED_TRACE(entry.path().string());
        const Script script = LoadScript(entry.path());
        // A dancer's script plays on however short its keyframes are.
        if (!script.HasDancers()) {
            EXPECT_GT(script.FrameCount(), 1);
        }
        EXPECT_FALSE(script.people.empty());
    }
    // Without this count, a folder holding no scripts would let the test pass without checking
    // anything.
    EXPECT_GE(count, 1) << "no scripts in " << folder;
}

}  // namespace
}  // namespace Kinetra::Testing::Simulation
