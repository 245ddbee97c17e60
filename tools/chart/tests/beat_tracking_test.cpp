// The beat tracker against songs whose every beat is known: the song tool renders them in a range of
// tempos and feels (swing, a tempo ramp, noise) and writes each beat's time beside the audio, and the
// shipped songs mark every beat in their charts.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "auto/music_analysis.h"

namespace fs = std::filesystem;
using namespace Kinetra::Charting;

namespace {

fs::path VariantsFolder() {
    const char* folder = std::getenv("KINETRA_BEAT_VARIANTS");
    return folder ? fs::path(folder) : fs::path();
}

struct KnownBeats {
    fs::path audio;
    std::vector<double> beats;
    double tempo = 0;
};

// A variant written with its beat times beside it.
KnownBeats Variant(const std::string& name) {
    KnownBeats known{VariantsFolder() / (name + ".ogg"), {}, 0};
    std::ifstream file(VariantsFolder() / (name + ".beats.json"));
    if (!file) return known;
    const auto truth = nlohmann::json::parse(file);
    known.beats = truth["beats"].get<std::vector<double>>();
    known.tempo = truth["tempo"].get<double>();
    return known;
}

// A shipped song: its chart's beat pulse marks every beat the song tool wrote.
KnownBeats Shipped(const std::string& name) {
    const fs::path folder = fs::path(KINETRA_TEST_ASSETS) / "songs" / name;
    KnownBeats known{folder / "song.ogg", {}, 0};
    std::ifstream file(folder / "choreography.json");
    if (!file) return known;
    const auto chart = nlohmann::json::parse(file);
    const double rate = chart["sampleRate"].get<double>();
    for (const auto& track : chart["tracks"])
        if (track["name"] == "BeatPulse")
            for (const auto& event : track["events"]) known.beats.push_back(event["start"].get<double>() / rate);
    if (known.beats.size() > 1) known.tempo = 60.0 * static_cast<double>(known.beats.size() - 1) / (known.beats.back() - known.beats.front());
    return known;
}

}  // namespace

// F-measure at the usual 70 ms tolerance of beat-tracking evaluations, tempo within 2 %. A song played
// faster than the tempo range is expected at half time, on either half of its beats.
TEST(BeatTrackingTest, FindsTheKnownBeatsAndTempo) {
    ASSERT_FALSE(VariantsFolder().empty()) << "KINETRA_BEAT_VARIANTS names no folder";
    // tempo-70: a funk groove whose eighths are nearly as strong as its beats; swing: in the chorus the
    // swung off-beats outweigh the kicks; tempo-240: above the range, so halved; pulse-runner: a
    // breakbeat whose third beat is weak.
    const struct {
        const char* name;
        KnownBeats known;
    } cases[] = {
        {"tempo-70", Variant("tempo-70")}, {"tempo-100", Variant("tempo-100")}, {"tempo-140", Variant("tempo-140")},
        {"tempo-180", Variant("tempo-180")}, {"tempo-240", Variant("tempo-240")}, {"swing", Variant("swing")},
        {"ramp", Variant("ramp")}, {"noise", Variant("noise")}, {"neon-step", Shipped("neon-step")},
        {"pulse-runner", Shipped("pulse-runner")}, {"sunset-bounce", Shipped("sunset-bounce")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto beats = c.known.beats;
        double tempo = c.known.tempo;
        ASSERT_GT(beats.size(), 16u) << "no truth for " << c.name;

        const auto result = AnalyseMusic(DecodeMono(c.known.audio));
        ASSERT_TRUE(result.analysis) << result.error;
        const auto& analysis = *result.analysis;
        // Only the beats of the music: the beat line runs on through the ring-out.
        std::vector<double> found;
        for (const double beat : analysis.beats)
            if (beat <= beats.back() + 0.1) found.push_back(beat);
        double f = BeatFMeasure(found, beats, 0.07);
        if (tempo > MaximumTempo) {
            std::vector<double> halves[2];
            for (std::size_t i = 0; i < beats.size(); ++i) halves[i % 2].push_back(beats[i]);
            f = std::max(BeatFMeasure(found, halves[0], 0.07), BeatFMeasure(found, halves[1], 0.07));
            tempo /= 2;
        }
        std::printf("%-13s F-measure %.3f, tempo %.2f (truth %.2f)\n", c.name, f, analysis.tempo, tempo);
        EXPECT_GE(f, 0.9);
        EXPECT_NEAR(analysis.tempo, tempo, 0.02 * tempo);
    }
}

TEST(BeatTrackingTest, FMeasureCountsEachBeatOnce) {
    const std::vector<double> truth{1.0, 2.0, 3.0, 4.0};
    const struct {
        const char* name;
        std::vector<double> found;
        double expected;
    } cases[] = {
        {"exact", {1.0, 2.0, 3.0, 4.0}, 1.0},
        {"within-tolerance", {1.05, 1.95, 3.06, 3.94}, 1.0},
        {"off-beat", {1.5, 2.5, 3.5}, 0.0},
        {"double-time", {1.0, 1.5, 2.0, 2.5, 3.0, 3.5, 4.0, 4.5}, 2 * 0.5 * 1.0 / 1.5},
        {"two-near-one-beat", {1.0, 1.02, 2.0, 3.0, 4.0}, 2 * 0.8 * 1.0 / 1.8},
        {"none", {}, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(BeatFMeasure(c.found, truth, 0.07), c.expected, 1e-9);
    }
}
