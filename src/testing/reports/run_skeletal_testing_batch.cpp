/*
 * Plays every input through every pose provider, one test at a time, and writes a report for each
 * test that got as far as playing. OnUpdate drives a small state machine: start a test, wait for
 * tracking, step one video frame per update, finish, move on. Meanwhile two event handlers fill
 * the metric logger, first with the published skeletons, then with the band colours found for
 * them. FinishTest is the single way out of a test, whether it succeeded or failed, and it
 * advances the queue.
 */
#include "testing/reports/run_skeletal_testing_batch.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "engine/file_writer.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "engine/world.h"
#include "testing/reports/accuracy_plot.h"
#include "tracking/bodytracking/skeletal_point_manager.h"

namespace Kinetra::Testing::SkeletalTracking {

using Core::BodyTracking::SharedSkeletonArray;
using Core::BodyTracking::SkeletalPointManager;

namespace {

// The provider's label in file and folder names: its type name.
constexpr const char* PoseProviderLabel = "PoseModelSkeletalPointProvider";

// Takes what follows the last slash, or drops the "sim:" prefix when there is no slash:
// "clips/walk.mp4" gives "walk.mp4" and "sim:walk" gives "walk".
std::string RunNameOf(const std::string& input) {
    const std::size_t slash = input.find_last_of('/');
    return slash == std::string::npos ? (input.starts_with("sim:") ? input.substr(4) : input) : input.substr(slash + 1);
}

bool EndsWith(const std::string& text, const std::string& end) { return text.size() >= end.size() && text.ends_with(end); }

}  // namespace

// Lists regular files only and does not descend into subfolders. With the error_code overload, a
// folder that is missing or cannot be opened gives an empty list instead of an exception.
std::vector<std::filesystem::path> ScanVideoDirectory(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (!entry.is_regular_file(error)) continue;
        const std::string name = entry.path().filename().string();
        // A clip's ground truth travels beside it; it is read with the clip, not as an input.
        if (EndsWith(name, ".meta") || name == ".DS_Store" || EndsWith(name, ".truth.json")) continue;
        files.push_back(entry.path());
    }
    // Directory order is unspecified; sorting makes the tests run in the same order each time.
    std::sort(files.begin(), files.end());
    return files;
}

// One line per test: a failed one shows only its error, and the truth-based figures appear only
// when there was ground truth to measure against.
std::string TestRunResult::Line() const {
    if (!ok) return input + ": error: " + error;
    std::string line = input + ": " + std::to_string(decodedFrames) + (decodedFrames == 1 ? " frame, " : " frames, ") + std::to_string(predictions) +
                       (predictions == 1 ? " prediction, " : " predictions, ") +
                       std::to_string(players) + (players == 1 ? " player" : " players") + ", tracked " + MeanText(meanTrackedFraction);
    if (hasTruth) line += ", PCK@0.2 " + MeanText(meanPck) + ", bands " + MeanText(bandAccuracy);
    return line + " -> " + folder.string();
}

// Explicit inputs take precedence; the folder is scanned only when there are none.
void RunSkeletalTestingBatch::OnStart() {
    queue_ = inputs;
    if (queue_.empty()) {
        const std::filesystem::path folder = VideoDirectory.empty() ? Engine::Paths::Asset("TestingVideos") : std::filesystem::path(VideoDirectory);
        for (const auto& file : ScanVideoDirectory(folder)) queue_.push_back(file.string());
        if (queue_.empty()) Engine::Log::Warning("Tracking batch: no test videos in ", folder.string());
    }
    // Every provider predicts the test video's frames.
    for (auto& provider : pointProviders)
        if (auto* pose = provider.Get(); pose && videoPlayer) pose->SetFrameProvider(videoPlayer.Get());
}

void RunSkeletalTestingBatch::OnTeardown() { Unsubscribe(); }

void RunSkeletalTestingBatch::OnUpdate() {
    switch (phase_) {
    case Phase::FirstFrame:
        // Everything in the scene has started once the first frame is over.
        phase_ = Phase::Next;
        return;
    case Phase::Next:
        // Also covers a batch without providers or inputs, which finishes here with no results.
        if (providerIndex_ >= pointProviders.size() || queue_.empty()) {
            phase_ = Phase::Done;
            finished_ = true;
            OnBatchFinished.Raise();
            return;
        }
        StartTest();
        return;
    case Phase::WaitingForModel: {
        auto* provider = activePointProvider.Get();
        // The first image goes out on the frame after tracking started: a routine started during this
        // frame's asynchronous work first resumes on the next one.
        if (provider && provider->IsTracking()) {
            phase_ = Phase::Playing;
            return;
        }
        const auto waited = std::chrono::steady_clock::now() - waitStarted_;
        // A provider that has gone away ends the test at once, while one that is merely slow gets
        // modelWaitSeconds. The phase is not yet Playing, so FinishTest records the error without
        // writing a report.
        if (!provider || waited > std::chrono::duration<float>(modelWaitSeconds)) FinishTest("the pose model was not ready (see the log)");
        return;
    }
    case Phase::Playing:
        break;
    case Phase::Done:
        return;
    }
    TestVideoPlayer* player = videoPlayer.Get();
    if (!player) {
        FinishTest("no video player");
        return;
    }
    switch (player->StepFrame()) {
    case TestVideoPlayer::StepResult::Frame:
        // Only the first frame of an input sets the time origin, because isRunning is still false
        // then.
        if (!isRunning) playStartTime_ = GetWorld().Time().time;
        isRunning = true;
        // The frame index counts from zero, so index 0 means one decoded frame.
        current_.decodedFrames = player->FrameIndex() + 1;
        break;
    case TestVideoPlayer::StepResult::EndOfStream:
        // The last image was predicted and published in the frame before.
        FinishTest({});
        break;
    case TestVideoPlayer::StepResult::Failed:
        Engine::Log::Error("Tracking batch: ", current_.input, ": decoding stopped: ", player->ErrorText());
        FinishTest("decoding stopped after " + std::to_string(current_.decodedFrames) + " frames: " + player->ErrorText());
        break;
    }
}

// Prepares one pairing of input and provider. Each early exit goes through FinishTest while the
// phase is still Next, so a failed start leaves a result without a report and the queue moves on.
void RunSkeletalTestingBatch::StartTest() {
    const std::string& input = queue_[inputIndex_];
    current_ = {};
    current_.input = input;
    current_.runName = RunNameOf(input);
    current_.providerLabel = PoseProviderLabel;
    activePointProvider = pointProviders[providerIndex_];
    // Truth left from the previous input must not be measured against this one.
    sidecarTruth_.reset();
    sidecarPath_.clear();
    TestVideoPlayer* player = videoPlayer.Get();
    SkeletalTrackingMetricLogger* log = logger.Get();
    if (!player || !log || !activePointProvider) {
        FinishTest("the batch misses its video player, logger or provider");
        return;
    }
    log->Clear();
    log->SetLabels(current_.runName, current_.providerLabel);
    if (!player->Open(input)) {
        FinishTest(player->ErrorText());
        return;
    }
    // Only real clips have their truth in a file beside them; for other inputs FinishTest uses the
    // player's live truth. A clip without such a file still runs, just without truth figures.
    if (!input.starts_with("sim:")) {
        const std::filesystem::path sidecar = Simulation::TruthSidecarPath(input);
        std::error_code error;
        if (std::filesystem::exists(sidecar, error)) {
            sidecarPath_ = sidecar.string();
            try {
                sidecarTruth_ = Simulation::LoadTruthSidecar(sidecar);
            } catch (const std::exception& failure) {
                FinishTest(failure.what());
                return;
            }
            // Truth made for another picture size would not fit the clip's pixels, so the test
            // stops before anything is played.
            if (sidecarTruth_->width != player->Width() || sidecarTruth_->height != player->Height()) {
                FinishTest(sidecarPath_ + ": width/height: " + std::to_string(sidecarTruth_->width) + " x " + std::to_string(sidecarTruth_->height) +
                           " does not fit the clip's " + std::to_string(player->Width()) + " x " + std::to_string(player->Height()));
                return;
            }
        }
    }
    activePointProvider->ClearTrackedPoints();
    activePointProvider->SetFrameProvider(player);
    activePointProvider->StartTracking();
    // Follows the clearing of old points, so this test's handlers are not attached while that
    // happens.
    Subscribe();
    isRunning = false;
    waitStarted_ = std::chrono::steady_clock::now();
    phase_ = Phase::WaitingForModel;
}

// Drops earlier handlers first, so a repeated call cannot log the same points twice.
void RunSkeletalTestingBatch::Subscribe() {
    Unsubscribe();
    if (auto* provider = activePointProvider.Get())
        pointsToken_ = provider->AddValueUpdatedHandler([this](auto&, const SharedSkeletonArray& points) { OnPointsPublished(points); });
    pixelsToken_ = SkeletalPointManager::OnCalibrationDataUpdated.Subscribe(
        [this](const SharedSkeletonArray& points, std::span<const std::uint8_t> pixels, int width, int height) { OnPixels(points, pixels, width, height); });
}

// Removes the points handler from activePointProvider, so this has to run before that field is
// pointed at another provider. FinishTest does so at the end of each test.
void RunSkeletalTestingBatch::Unsubscribe() {
    if (pointsToken_) {
        if (auto* provider = activePointProvider.Get()) provider->RemoveValueUpdatedHandler(pointsToken_);
    }
    if (pixelsToken_) SkeletalPointManager::OnCalibrationDataUpdated.Unsubscribe(pixelsToken_);
    pointsToken_ = pixelsToken_ = 0;
}

void RunSkeletalTestingBatch::OnPointsPublished(const SharedSkeletonArray& points) {
    SkeletalTrackingMetricLogger* log = logger.Get();
    TestVideoPlayer* player = videoPlayer.Get();
    // Points that arrive before the first frame of this input belong to no frame of it and are
    // dropped.
    if (!log || !player || !isRunning) return;
    // Seconds since the input's first image went out.
    lastFrameTime = GetWorld().Time().time - playStartTime_;
    // Lock-step: the array was predicted from the image the player published last.
    log->Append(points, lastFrameTime, player->FrameIndex());
    ++current_.predictions;
}

// Adds band colours to an entry that OnPointsPublished has already logged, found by the address of
// the skeleton array. Pixels for an array that was not logged are ignored, and an entry is
// completed only once.
void RunSkeletalTestingBatch::OnPixels(const SharedSkeletonArray& points, std::span<const std::uint8_t> pixels, const int width, const int height) {
    SkeletalTrackingMetricLogger* log = logger.Get();
    if (!log || !points) return;
    LoggedFrameDetails* details = log->DetailsOf(points.get());
    if (!details || details->bandsExamined) return;
    Core::Calibration::BandSearchPlayers nobody;
    // When the search returns false, bandsExamined stays false, so the entry is not taken for one
    // that was searched without finding colours.
    if (!bandFinder_.FindColorBandMapping(points.get(), pixels, width, height, nobody, bandMatches_)) return;
    details->foundColors.clear();
    for (const auto& matches : bandMatches_) details->foundColors.push_back(matches.Colors());
    details->bandsExamined = true;
}

std::filesystem::path RunSkeletalTestingBatch::ReportFolder(const std::string& label) const {
    if (!outputFolder.empty()) return outputFolder;
    return Engine::Paths::PersistentDataPath() / "TrackingMetrics" / label;
}

// Ends the current test, with an empty text meaning no failure so far. The first error is the one
// kept: later problems, such as a failed write, do not replace it.
void RunSkeletalTestingBatch::FinishTest(const std::string& failure) {
    Unsubscribe();
    isRunning = false;
    TestVideoPlayer* player = videoPlayer.Get();
    SkeletalTrackingMetricLogger* log = logger.Get();
    std::string error = failure;
    // Read before the phase changes below. A test that broke off while decoding was playing too,
    // so its frames up to that point are still reported.
    const bool played = phase_ == Phase::Playing;
    if (played && log) {
        const Simulation::ClipTruth* truth = nullptr;
        if (player && player->LiveTruth()) truth = &*player->LiveTruth();
        if (sidecarTruth_) {
            // A sidecar of 300 frames against 299 decoded is an error after a complete run, and
            // the sidecar is then not used. If decoding had already failed after 120 frames, the
            // difference is expected and the sidecar still serves as truth.
            if (static_cast<int>(sidecarTruth_->frames.size()) != current_.decodedFrames && error.empty())
                error = sidecarPath_ + ": frames: " + std::to_string(sidecarTruth_->frames.size()) + " in the sidecar, " +
                        std::to_string(current_.decodedFrames) + " in the clip";
            else
                truth = &*sidecarTruth_;
        }
        // A differing number of predictions is only a warning; the test can still pass.
        if (current_.predictions != current_.decodedFrames && error.empty())
            Engine::Log::Warning("Tracking batch: ", current_.input, ": ", current_.predictions, " predictions for ", current_.decodedFrames, " frames");
        try {
            current_.folder = ReportFolder(current_.providerLabel);
            log->GenerateReport(current_.folder);
            const TrackingAccuracy accuracy = TrackingAccuracy::Measure(*log, truth, log->confidenceThreshold);
            const auto write = [&](const std::string& suffix, const std::string& text) {
                const Engine::FileWriteResult written = Engine::WriteFileAtomically(current_.folder / log->FileName(suffix), text);
                // Turns a failed write into an exception, so one handler covers all the report
                // files and the steps after it are skipped.
                if (!written) throw std::runtime_error(written.error);
            };
            write("PerFrame.csv", accuracy.ToCsv());
            write("Summary.txt", accuracy.SummaryText(log->runName, log->trackingProviderLabel, current_.decodedFrames));
            SaveAccuracyPlot(accuracy, log->runName + " (" + log->trackingProviderLabel + ")", current_.folder / log->FileName("Accuracy.png"));
            current_.players = accuracy.players;
            current_.meanTrackedFraction = accuracy.MeanTrackedFraction();
            current_.hasTruth = accuracy.hasTruth;
            current_.meanPck = accuracy.MeanPck();
            current_.bandAccuracy = accuracy.BandAccuracy();
        } catch (const std::exception& writeFailure) {
            if (error.empty()) error = writeFailure.what();
        }
    }
    current_.ok = error.empty();
    current_.error = error;
    if (current_.ok) Engine::Log::Info("Tracking batch: ", current_.Line());
    else Engine::Log::Error("Tracking batch: ", current_.Line());
    results_.push_back(current_);
    // The log is emptied and the player closed only now, because the measurement above reads the
    // log and may use truth held by the player.
    if (log) log->Clear();
    if (player) player->Close();
    // Inputs form the inner loop and providers the outer one: with 2 providers and 3 inputs, the
    // first provider plays all three before the second starts, giving 6 results.
    if (++inputIndex_ >= queue_.size()) {
        inputIndex_ = 0;
        ++providerIndex_;
    }
    phase_ = Phase::Next;
}

}  // namespace Kinetra::Testing::SkeletalTracking
