// The skeletal tracking batch: plays every test input through each pose provider, one image per frame
// (the provider predicts each one; TrackingLockstep waits for it in stepped runs), logs every
// published array and writes the run's report files, then goes on with the next input.
//
// Inputs are `inputs` when set, else the files of VideoDirectory (ScanVideoDirectory). Per input the
// report folder (`outputFolder`, else <data>/TrackingMetrics/<provider label>/) receives the two report
// files of the logger and "<run>_<label>_PerFrame.csv", "..._Summary.txt", "..._Accuracy.png". A clip
// with "<clip>.truth.json" beside it, and every "sim:" script, is compared with its ground truth.
//
// Scene fields: "VideoDirectory", "inputs", "pointProviders", "videoPlayer", "logger", "outputFolder",
// "modelWaitSeconds".
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bands/colors/color_band_finder.h"
#include "engine/component.h"
#include "engine/event.h"
#include "engine/object.h"
#include "testing/reports/skeletal_tracking_metric_logger.h"
#include "testing/reports/test_video_player.h"
#include "testing/reports/tracking_accuracy.h"
#include "tracking/bodytracking/pose_model_skeletal_point_provider.h"

namespace Kinetra::Testing::SkeletalTracking {

// The files of a test-video folder in name order, leaving out only side files: names ending ".meta",
// ".DS_Store" and clips' ground truth ("<clip>.truth.json"); anything else is tried and fails on its
// own if it is no video.
std::vector<std::filesystem::path> ScanVideoDirectory(const std::filesystem::path& folder);

// The outcome of one input with one provider.
struct TestRunResult {
    std::string input;
    std::string runName;
    std::string providerLabel;
    bool ok = false;
    std::string error;  // names the file and what is wrong, when not ok
    int decodedFrames = 0;
    int predictions = 0;
    int players = 0;
    std::optional<double> meanTrackedFraction;
    bool hasTruth = false;
    std::optional<double> meanPck;
    std::optional<double> bandAccuracy;
    std::filesystem::path folder;

    // One line for the terminal.
    std::string Line() const;
};

class RunSkeletalTestingBatch : public Engine::Component {
public:
    std::string VideoDirectory;  // empty: the assets folder's "TestingVideos/"
    std::vector<std::string> inputs;
    std::vector<Engine::Live<Core::BodyTracking::PoseModelSkeletalPointProvider>> pointProviders;
    Engine::Live<TestVideoPlayer> videoPlayer;
    Engine::Live<SkeletalTrackingMetricLogger> logger;
    std::string outputFolder;
    // A provider whose model is not ready after this long (real time) fails its inputs.
    float modelWaitSeconds = 60.0f;

    Engine::Live<Core::BodyTracking::PoseModelSkeletalPointProvider> activePointProvider;
    bool isRunning = false;
    double lastFrameTime = 0.0;

    // Raised once, after the last input of the last provider.
    Engine::Event<> OnBatchFinished;

    void OnStart() override;
    void OnUpdate() override;
    void OnTeardown() override;

    bool Finished() const { return finished_; }
    // While a provider's model loads nothing happens in a frame: a stepping caller may rest.
    bool IsWaitingForModel() const { return phase_ == Phase::WaitingForModel; }
    const std::vector<TestRunResult>& Results() const { return results_; }

    template <typename Builder> static void Reflect(Builder& type) {
        type.Field("VideoDirectory", &RunSkeletalTestingBatch::VideoDirectory)
            .Field("inputs", &RunSkeletalTestingBatch::inputs)
            .Field("pointProviders", &RunSkeletalTestingBatch::pointProviders)
            .Field("videoPlayer", &RunSkeletalTestingBatch::videoPlayer)
            .Field("logger", &RunSkeletalTestingBatch::logger)
            .Field("outputFolder", &RunSkeletalTestingBatch::outputFolder)
            .Field("modelWaitSeconds", &RunSkeletalTestingBatch::modelWaitSeconds);
    }

private:
    enum class Phase { FirstFrame, Next, WaitingForModel, Playing, Done };

    void StartTest();
    void FinishTest(const std::string& failure);
    void Subscribe();
    void Unsubscribe();
    void OnPointsPublished(const Core::BodyTracking::SharedSkeletonArray& points);
    void OnPixels(const Core::BodyTracking::SharedSkeletonArray& points, std::span<const std::uint8_t> pixels, int width, int height);
    std::filesystem::path ReportFolder(const std::string& label) const;

    Phase phase_ = Phase::FirstFrame;
    std::vector<std::string> queue_;
    std::size_t providerIndex_ = 0;
    std::size_t inputIndex_ = 0;
    std::optional<Simulation::ClipTruth> sidecarTruth_;
    std::string sidecarPath_;
    std::chrono::steady_clock::time_point waitStarted_{};
    double playStartTime_ = 0.0;
    std::vector<TestRunResult> results_;
    TestRunResult current_;
    bool finished_ = false;
    Engine::EventToken pointsToken_ = 0;
    Engine::EventToken pixelsToken_ = 0;
    Core::Calibration::ColorBandFinder bandFinder_;
    std::vector<Core::Calibration::ColorBandMatches> bandMatches_;
};

}  // namespace Kinetra::Testing::SkeletalTracking
