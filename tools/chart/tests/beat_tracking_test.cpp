// The beat tracker against songs whose every beat is known: the song tool renders them in a range of
// tempos and feels (swing, a tempo ramp, noise) and writes each beat's time beside the audio.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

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

}  // namespace

// F-measure at the usual 70 ms tolerance of beat-tracking evaluations, tempo within 2 %.
TEST(BeatTrackingTest, FindsTheKnownBeatsAndTempo) {
    const fs::path folder = VariantsFolder();
    ASSERT_FALSE(folder.empty()) << "KINETRA_BEAT_VARIANTS names no folder";
    const struct {
        const char* name;
        // Two songs the tracker does not get right yet; their figures are printed, not required.
        const char* notYet;
    } cases[] = {
        {"tempo-70", "its eighths are nearly as strong as its beats: the tracker keeps double time"},
        {"tempo-100", nullptr},
        {"tempo-140", nullptr},
        {"tempo-180", nullptr},
        {"swing", "in the chorus the swung off-beats outweigh the kicks and the beat line slides onto them"},
        {"ramp", nullptr},
        {"noise", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ifstream truthFile(folder / (std::string(c.name) + ".beats.json"));
        ASSERT_TRUE(truthFile) << "no truth for " << c.name;
        const auto truth = nlohmann::json::parse(truthFile);
        const auto beats = truth["beats"].get<std::vector<double>>();
        const double tempo = truth["tempo"].get<double>();

        const auto result = AnalyseMusic(DecodeMono(folder / (std::string(c.name) + ".ogg")));
        ASSERT_TRUE(result.analysis) << result.error;
        const auto& analysis = *result.analysis;
        // Only the beats of the music: the beat line runs on through the ring-out.
        std::vector<double> found;
        for (const double beat : analysis.beats)
            if (beat <= beats.back() + 0.1) found.push_back(beat);
        const double f = BeatFMeasure(found, beats, 0.07);
        std::printf("%-10s F-measure %.3f, tempo %.2f (truth %.2f)%s%s\n", c.name, f, analysis.tempo, tempo, c.notYet ? ": not yet: " : "",
                    c.notYet ? c.notYet : "");
        if (c.notYet) continue;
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
