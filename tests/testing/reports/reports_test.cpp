// The report files and figures of the tracking and band-matching batches, from scripted skeletons
// and band results: exact texts, the folder scan, the band figures and the files the batches read.
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/temporary_folder.h"
#include "testing/reports/band_matching.h"
#include "testing/reports/run_skeletal_testing_batch.h"
#include "testing/reports/skeletal_tracking_reports.h"
#include "testing/reports/tracking_accuracy.h"
#include "testing/simulation/truth_sidecar.h"

namespace Kinetra::Testing {
namespace {

using Core::BodyTracking::BodyPointType;
using Core::BodyTracking::SharedSkeletonArray;
using Core::BodyTracking::SkeletonArray;
using Core::BodyTracking::TrackedSkeletalPoints;
using Core::Calibration::ColorBandMatches;
using SkeletalTracking::SkeletalTrackingSessionReport;

// One skeleton, every point at `confidence` except the left hand.
TrackedSkeletalPoints Skeleton(float confidence, float leftHandConfidence) {
    // The confidence sits in z. The position is the same for every point, as the report counts
    // only confidences.
    TrackedSkeletalPoints::PointArray points{};
    for (auto& point : points) point = {0.5f, 0.5f, confidence};
    points[static_cast<std::size_t>(BodyPointType::LeftHand)].z = leftHandConfidence;
    return TrackedSkeletalPoints(points);
}

// Wraps the skeletons in the shared immutable array that the logger and the report take; an empty
// list makes a frame in which nobody was seen.
SharedSkeletonArray Frame(std::vector<TrackedSkeletalPoints> skeletons) { return std::make_shared<const SkeletonArray>(std::move(skeletons)); }

// Builds the expected text of one body point. Tabs and blank lines count, since the whole report
// is compared exactly.
std::string Block(const std::string& name, const std::string& frames, const std::string& confidence) {
    return "\t[" + name + "]\n\t\tTracked Frames " + frames + "\n\t\tAverage Confidence: " + confidence + "\n\n";
}

// A point is tracked only above the threshold, while the average takes in every frame that has the
// skeleton. Player 0's left hand has 0.25, 0.75, 0.5 and 0.5: three of four are above 0.25, and
// the average is 2 / 4 = 0.5. The other points give 2.5 / 4 = 0.625. Player 1 has 0.5 and 0.125,
// so one of two frames and 0.3125. These confidences are exact in binary, so no rounding reaches
// the text.
TEST(SkeletalTrackingReport, CountsEachArrayPositionOverTheFramesThatHaveItAndNotAtTheThreshold) {
    // Two frames with two skeletons, then two with one. The left hand of the first skeleton sits
    // exactly at the threshold once.
    const std::vector<SharedSkeletonArray> frames{Frame({Skeleton(0.75f, 0.25f), Skeleton(0.5f, 0.5f)}), Frame({Skeleton(0.75f, 0.75f), Skeleton(0.125f, 0.125f)}),
                                                  Frame({Skeleton(0.5f, 0.5f)}), Frame({Skeleton(0.5f, 0.5f)})};
    const auto report = SkeletalTrackingSessionReport::Build(frames, 0.25f, "clip.mp4", "PoseModelSkeletalPointProvider");
    ASSERT_EQ(report.playerReports.size(), 2u);

    std::string expected = "Tracking Report Data\nSource Content: clip.mp4\nTracking Provider: PoseModelSkeletalPointProvider\nConfidence Threshold: 0.25\n" +
                           std::string(93, '-') + "\n\n[Player 0]:\n" + Block("LeftHand", "3 / 4 (75.00 %)", "0.5");
    for (const char* name : {"RightHand", "LeftFoot", "RightFoot", "LeftElbow", "RightElbow", "LeftKnee", "RightKnee"})
        expected += Block(name, "4 / 4 (100.00 %)", "0.625");
    // Player 1 counts only the two frames that had a second skeleton.
    expected += "[Player 1]:\n";
    // The names are in the order the report prints them, hands and feet before elbows and knees;
    // another order would break the comparison.
    for (const char* name : {"LeftHand", "RightHand", "LeftFoot", "RightFoot", "LeftElbow", "RightElbow", "LeftKnee", "RightKnee"})
        expected += Block(name, "1 / 2 (50.00 %)", "0.3125");
    EXPECT_EQ(report.ToText(), expected);

    // The JSON is compared as raw text, so key order and the lack of spaces matter as well. Here
    // trackedPercent is the fraction 0.75, where the text report prints 75.00 %.
    const std::string json = report.ToJson().dump();
    EXPECT_TRUE(json.starts_with(R"({"playerReports":[{"playerIndex":0,"leftHand":{"pointName":"LeftHand","pointIndex":0,"isSupportingPoint":false,)"
                                 R"("confidenceThreshold":0.25,"totalFrames":4,"trackedFrames":3,"trackedPercent":0.75,"averageConfidence":0.5},"rightHand":)"))
        << json;
    // The supporting points number their pointIndex from 0 again, so LeftElbow shares 0 with
    // LeftHand and only isSupportingPoint tells them apart.
    EXPECT_NE(json.find(R"("leftElbow":{"pointName":"LeftElbow","pointIndex":0,"isSupportingPoint":true,)"), std::string::npos) << json;
    EXPECT_TRUE(json.ends_with(R"("sourceContentLabel":"clip.mp4","sourceTrackingProviderName":"PoseModelSkeletalPointProvider","confidenceThreshold":0.25})"))
        << json;
}

TEST(SkeletalTrackingReport, WritesFloatsInTheirShortestFormAndFractionsAsPercentages) {
    // 0.3 has no exact float, and widening it to double would print as 0.30000001192092896. The
    // shortest text that reads back as the same float is 0.3.
    EXPECT_EQ(SkeletalTracking::ShortestText(0.3f), "0.3");
    EXPECT_EQ(SkeletalTracking::PercentText(0.75), "75.00 %");
    // No frames means no skeleton positions, so the report has no players but still carries its
    // threshold.
    const auto report = SkeletalTrackingSessionReport::Build({}, 0.3f, "empty.mp4", "P");
    EXPECT_TRUE(report.playerReports.empty());
    EXPECT_TRUE(report.ToJson().dump().ends_with(R"("confidenceThreshold":0.3})"));
}

TEST(TrackingBatchScan, SkipsOnlySideFilesWhereverTheFolderIs) {
    // "meta" in the folder's own path and in a clip's name skips nothing.
    KinetraTesting::TemporaryFolder root("reports-scan");
    // The folder's own name contains "meta", so a scan that tested the whole path instead of the
    // file name would drop every clip.
    const auto folder = root / "metadata-videos";
    // The nested folder must not show up in the result, as the scan lists files only.
    std::filesystem::create_directories(folder / "nested");
    for (const char* name : {"clip.mp4", "clip.mp4.meta", ".DS_Store", "metronome.mp4", "README.txt", "clip.mp4.truth.json"})
        std::ofstream(folder / name) << "x";
    std::vector<std::string> names;
    for (const auto& file : SkeletalTracking::ScanVideoDirectory(folder)) names.push_back(file.filename().string());
    // The order is checked too: capitals sort before small letters, so README.txt comes first. It
    // is listed because the scan leaves out known side files and does not pick by video extension.
    EXPECT_EQ(names, (std::vector<std::string>{"README.txt", "clip.mp4", "metronome.mp4"}));
}

// Makes a prediction from four colour indexes in the order left hand, right hand, left foot, right
// foot. A negative index leaves that limb unset, which stands for a band that was not found.
ColorBandMatches Found(std::array<int, 4> colors) {
    ColorBandMatches matches(0);
    for (int bone = 0; bone < 4; ++bone)
        if (colors[static_cast<std::size_t>(bone)] >= 0) matches.SetColorForBone(bone, colors[static_cast<std::size_t>(bone)], 1.0f);
    return matches;
}

TargetSkeletalMapping Worn(ColorName a, ColorName b, ColorName c, ColorName d) { return {a, b, c, d}; }

TEST(BandMatchingResult, PairsGreedilyAndCountsTheFigures) {
    using enum Core::Colors::ColorName;
    // In the index form used by the predictions, player one wears {0, 1, 4, 5} and player two {2,
    // 3, 6, 7}, so the two share no colour.
    const TargetSkeletalMapping playerOne = Worn(Red, Yellow, Pink, Purple);
    const TargetSkeletalMapping playerTwo = Worn(LightGreen, DarkBlue, DarkGreen, LightBlue);
    struct Case {
        const char* name;
        std::vector<std::array<int, 4>> predictions;
        std::vector<TargetSkeletalMapping> actuals;
        std::map<std::size_t, std::size_t> best;
        int correct, falseNegatives, falsePositives;
    };
    // In the second row both predictions match player one on two limbs, and the first is taken.
    // Player two is left with {0, 1, 7, 6}, which matches nowhere: 2 correct and 2 + 4 = 6 false
    // positives. The opposite pairing would score 4, so the row pins down that pairing is greedy
    // and not the best overall.
    const std::vector<Case> cases{
        {"each actual takes its best remaining prediction", {{0, 1, 4, 5}, {2, 3, 6, 7}}, {playerTwo, playerOne}, {{0, 1}, {1, 0}}, 8, 0, 0},
        {"the first of equal predictions wins", {{0, 1, 6, 7}, {0, 1, 7, 6}}, {playerOne, playerTwo}, {{0, 0}, {1, 1}}, 2, 0, 6},
        {"an actual with no prediction left counts four false negatives", {{0, 1, 4, 5}}, {playerOne, playerTwo}, {{0, 0}}, 4, 4, 0},
        {"a -1 prediction is a false negative, never a false positive", {{0, -1, 4, -1}}, {playerOne}, {{0, 0}}, 2, 2, 0},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        std::vector<ColorBandMatches> predictions;
        for (const auto& colors : row.predictions) predictions.push_back(Found(colors));
        const auto result = BandMatchingTestResult::Build("sample", predictions, row.actuals);
        EXPECT_EQ(result.bestMappings, row.best);
        // The total goes by the actual skeletons, four limbs each, however many predictions there
        // are. Correct, false negative and false positive limbs add up to it in each row.
        EXPECT_EQ(result.LimbsTotal(), 4 * static_cast<int>(row.actuals.size()));
        EXPECT_EQ(result.LimbsCorrect(), row.correct);
        EXPECT_EQ(result.FalseNegatives(), row.falseNegatives);
        EXPECT_EQ(result.FalsePositives(), row.falsePositives);
    }
}

TEST(BandMatchingResult, ReportsPercentagesAndSkeletonsWithoutAMatch) {
    using enum Core::Colors::ColorName;
    // One prediction for two skeletons: three of 8 limbs are right, which is 37.50 %. The unset
    // right hand and the four limbs of the unmatched skeleton make 5 false negatives, or 62.50 %.
    // An unset limb is printed as White.
    const auto result = BandMatchingTestResult::Build("two", {Found({0, -1, 4, 5})},
                                                      {Worn(Red, Yellow, Pink, Purple), Worn(LightGreen, DarkBlue, DarkGreen, LightBlue)});
    EXPECT_EQ(result.Report(), "Accuracy report for two\nLimbs correct: 3 / Total 8 (37.50 %)\n" + std::string(48, '=') +
                                   "\nSkeleton 0\n"
                                   "<color=green>LeftHand: Reported: Red | Actual: Red </color>\n"
                                   "<color=red>RightHand: Reported: White | Actual: Yellow </color>\n"
                                   "<color=green>LeftFoot: Reported: Pink | Actual: Pink </color>\n"
                                   "<color=green>RightFoot: Reported: Purple | Actual: Purple </color>\n"
                                   "<color=red>Skeleton 1: No Matching Skeleton Found</color>\n");
    EXPECT_EQ(BandSessionSummary({result}), (std::vector<std::string>{"Final session accuracy: 37.50 %", "False Negatives percent: 62.50 %",
                                                                      "False Positives percent: 0.00 %"}));
    // With no samples the total is 0, so the summary says so in words instead of dividing by it.
    EXPECT_EQ(BandSessionSummary({}).front(), "Final session accuracy: no samples");
}

// The truth has one person and one frame, with that person not in the picture, and the tracker
// reports nobody. No joint can be measured, so a plain mean would be 0 / 0; the summary must put
// words in its place.
TEST(TrackingSummary, SaysNoSamplesRatherThanNaN) {
    SkeletalTracking::SkeletalTrackingMetricLogger logger;
    Simulation::ClipTruth truth;
    truth.people.push_back({.name = "away"});
    truth.frames.push_back({Simulation::PersonGroundTruth{}});
    logger.Append(Frame({}), 0.0, 0);
    const auto accuracy = SkeletalTracking::TrackingAccuracy::Measure(logger, &truth, 0.3f);
    const std::string summary = accuracy.SummaryText("clip.mp4", "P", 1);
    EXPECT_NE(summary.find("Mean PCK@0.2 (torso): no samples"), std::string::npos) << summary;
    EXPECT_NE(summary.find("not in picture"), std::string::npos) << summary;
    EXPECT_EQ(summary.find("nan"), std::string::npos) << summary;
    // The absent person still gets a row for the frame, with a status that gives the reason.
    ASSERT_EQ(accuracy.rows.size(), 1u);
    EXPECT_EQ(accuracy.rows[0].status, "not in picture");
}

// Feeds the two loaders bad input and checks that the error starts its complaint with the file's
// path and the exact field, so that a user can find the mistake among many samples.
TEST(ReportInputs, NameTheFileAndFieldOfWhatIsWrong) {
    KinetraTesting::TemporaryFolder folder("reports-inputs");
    // Puts a file where "still.png" points, so the unknown colour case is not reported as a
    // missing image. Its content is no picture, which that case never gets as far as noticing.
    std::ofstream(folder / "still.png") << "not really a picture";
    struct Case {
        const char* name;
        const char* text;
        const char* expected;
    };
    const std::vector<Case> samples{
        {"unknown colour", R"({"image": "still.png", "knownSkeletalMappings": [{"leftHandColor": "Mauve", "rightHandColor": "Red",
            "leftFootColor": "Pink", "rightFootColor": "Purple"}]})",
         "knownSkeletalMappings[0].leftHandColor: unknown colour \"Mauve\""},
        {"missing image", R"({"image": "gone.png", "knownSkeletalMappings": []})", "image: no picture at"},
        {"image outside the folder", R"({"image": "../still.png", "knownSkeletalMappings": []})", "image: must name a file inside"},
    };
    for (const Case& row : samples) {
        SCOPED_TRACE(row.name);
        const auto file = folder / "sample.json";
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before Load reads it. Opening it again for the next row replaces the old content.
        std::ofstream(file) << row.text;
        try {
            BandMatchingSample::Load(file);
            // Reached only if the bad sample was accepted. An exception of another type is not
            // caught here and fails the test as well.
            ADD_FAILURE() << "loaded";
        } catch (const BandSampleError& error) {
            // Searches for a part of the message, since some go on after the expected text, such
            // as with the path of the missing picture.
            EXPECT_NE(std::string(error.what()).find(file.string() + ": " + row.expected), std::string::npos) << error.what();
        }
    }
    const auto sidecar = folder / "clip.mp4.truth.json";
    // The joints list holds a single point where 13 are required. In the expected frames[0][0] the
    // first index is the frame and the second the person.
    std::ofstream(sidecar) << R"({"format": "kinetra-truth", "width": 640, "height": 480, "frameRate": 30,
        "people": [{"bands": [0, 1, 4, 5]}], "frames": [[{"inPicture": true, "stature": 300, "joints": [[1, 2]]}]]})";
    try {
        Simulation::LoadTruthSidecar(sidecar);
        ADD_FAILURE() << "loaded";
    } catch (const Simulation::TruthError& error) {
        EXPECT_NE(std::string(error.what()).find(sidecar.string() + ": frames[0][0].joints: must list 13 points"), std::string::npos) << error.what();
    }
}

}  // namespace
}  // namespace Kinetra::Testing
