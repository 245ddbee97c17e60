// The band matching batch: stills with known band colours run through the pose model and the band
// finder, each scored against what the people wear, with one report per sample and a session summary.
//
// A sample is a JSON file:
//   {"sampleName": "two players", "image": "two-players.png",      the picture, beside the file
//    "knownSkeletalMappings": [{"leftHandColor": "Red", "rightHandColor": "Yellow",
//                               "leftFootColor": "Pink", "rightFootColor": "Purple"}, ...]}
//                                                                   one per skeleton, in the image's order
// (colour names of the game's table; "White" for no band).
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bands/colors/color_band_finder.h"
#include "bands/colors/color_band_matches.h"
#include "engine/camera/camera_frame.h"
#include "engine/component.h"
#include "engine/object.h"
#include "tracking/bodytracking/color_name.h"
#include "tracking/bodytracking/pose_model_skeletal_point_provider.h"

namespace Kinetra::Testing {

using Core::Colors::ColorName;

// "<file>: <field>: <problem>".
class BandSampleError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TargetSkeletalMapping {
    ColorName leftHandColor = ColorName::White;
    ColorName rightHandColor = ColorName::White;
    ColorName leftFootColor = ColorName::White;
    ColorName rightFootColor = ColorName::White;
};

struct BandMatchingSample {
    std::string sampleName;
    std::filesystem::path image;  // resolved against the sample's folder
    std::vector<TargetSkeletalMapping> knownSkeletalMappings;
    std::filesystem::path file;  // where it was read from

    // Throws BandSampleError for a malformed file, an unknown colour name or a missing picture.
    static BandMatchingSample Load(const std::filesystem::path& file);
};

struct BandMatchingTestResult {
    std::string sampleName;
    std::vector<Core::Calibration::ColorBandMatches> predictions;
    std::vector<Core::Calibration::ColorBandMatches> actuals;
    // Actual index -> the index of its best prediction; an actual left out had none.
    std::map<std::size_t, std::size_t> bestMappings;

    static BandMatchingTestResult Build(std::string sampleName, std::vector<Core::Calibration::ColorBandMatches> predictions,
                                        const std::vector<TargetSkeletalMapping>& mappings);

    int LimbsTotal() const;
    int LimbsCorrect() const;
    int FalseNegatives() const;
    int FalsePositives() const;
    double CorrectPercent() const;  // fractions of LimbsTotal
    double FalseNegativePercent() const;
    double FalsePositivePercent() const;

    // The report text ("Accuracy report for ...").
    std::string Report() const;
};

// The session summary's three lines (means over the results, as percentages), "no samples" without any.
std::vector<std::string> BandSessionSummary(const std::vector<BandMatchingTestResult>& results);

class BatchBandMatchingTest : public Engine::Component {
public:
    Engine::Live<Core::BodyTracking::PoseModelSkeletalPointProvider> pointProvider;
    std::vector<std::string> samplesToTest;
    bool runHeadless = false;
    bool testRunning = false;
    std::size_t currentTestIndex = 0;
    std::map<std::string, BandMatchingTestResult> resultForSample;
    std::vector<std::uint8_t> preProcessedPixels;
    float modelWaitSeconds = 60.0f;

    // Per sample, in order: the report, or the error that stopped it.
    struct Outcome {
        std::string sample;
        bool ok = false;
        std::string error;
        std::optional<BandMatchingTestResult> result;
    };

    void OnStart() override;
    void OnUpdate() override;

    bool Finished() const { return finished_; }
    bool IsModelReady() const { return pointProvider && pointProvider->IsInitialized(); }
    const std::vector<Outcome>& Outcomes() const { return outcomes_; }
    const std::vector<std::string>& SummaryLines() const { return summary_; }
    Engine::Event<> OnBatchFinished;

    template <typename Builder> static void Reflect(Builder& type) {
        type.Field("pointProvider", &BatchBandMatchingTest::pointProvider)
            .Field("samplesToTest", &BatchBandMatchingTest::samplesToTest)
            .Field("runHeadless", &BatchBandMatchingTest::runHeadless)
            .Field("modelWaitSeconds", &BatchBandMatchingTest::modelWaitSeconds);
    }

private:
    void RunSample(const std::string& path);
    void Finish();

    Core::Calibration::ColorBandFinder finder_;
    std::vector<Outcome> outcomes_;
    std::vector<std::string> summary_;
    bool finished_ = false;
    bool started_ = false;
    std::chrono::steady_clock::time_point startTime_{};
};

}  // namespace Kinetra::Testing
