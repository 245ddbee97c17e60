// The pose-estimation provider: takes the newest camera image, runs the multi-person pose model on it
// on a worker thread, turns each person into a skeleton normalised to the image, keeps each person at
// their array position from one prediction to the next, smooths, and publishes on the main thread.
// Beside each prediction it requests a colour-preprocessed read-back of the same image and hands the
// pixels with the newest skeletons to the band detection.
//
// Threads: the main thread runs the tracking routine, the read-back completion and all publishing.
// One persistent worker builds the model input from the immutable camera frame and runs the
// prediction, at most one at a time; frames that arrive while it is busy are skipped, never queued.
// A second one runs the colour filter of each read-back; its delivery on the next frame waits for it.
// The worker hands its result over under pointsLock; events are raised only after the lock is
// released, so handlers may call back into the provider.
//
// Images: the camera's own immutable frames, from a frame provider (WebcamFrameProvider for the
// players' camera; files, pictures and simulated players arrive through the camera layer too). The
// display texture is never read: it may be mirrored or scaled for the screen.
//
// Scene fields: those of BaseMonoProvider, "frameProvider" (ProviderReference of the camera's
// frames), "smoothing" (0..1), "modelThreads" (1..4), "modelPath" (empty: the installed model).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tracking/bodytracking/color_preprocessor.h"
#include "engine/camera/camera_frame.h"
#include "engine/event.h"
#include "engine/pose/image_feature.h"
#include "engine/routine.h"
#include "toolkit/memory/provider.h"
#include "toolkit/memory/provider_reference.h"
#include "toolkit/rendering/texture_binding.h"
#include "tracking/bodytracking/base_skeletal_point_provider.h"
#include "tracking/bodytracking/pose_estimator.h"

namespace Kinetra::Core::BodyTracking {

class PoseModelSkeletalPointProvider : public BaseSkeletalPointProvider {
public:
    using TextureData = Orvo::CommonToolkit::Rendering::TextureData;
    // Builds the estimator; runs on a loading thread. Throws when the model cannot be loaded.
    using EstimatorFactory = std::function<std::unique_ptr<IPoseEstimator>()>;

    Orvo::CommonToolkit::MemoryManagement::ProviderReference<Engine::SharedCameraFrame> frameProvider;
    float smoothing = 0.0f;
    int modelThreads = 2;
    std::string modelPath;
    // Replaced by tests before the first frame; the default loads the pose model.
    EstimatorFactory estimatorFactory;

    PoseModelSkeletalPointProvider() = default;
    // Teardown normally stops the threads; this covers a provider that never got one.
    ~PoseModelSkeletalPointProvider() override;
    PoseModelSkeletalPointProvider(const PoseModelSkeletalPointProvider&) = delete;
    PoseModelSkeletalPointProvider& operator=(const PoseModelSkeletalPointProvider&) = delete;

    void OnCreate() override;
    void OnStart() override;
    void OnTeardown() override;

    void StartTracking();
    void StopTracking();
    bool IsTracking() const { return isTracking && trackingRoutine.IsRunning(); }
    bool IsInitialized() const { return initialized; }
    bool IsAwaitingStart() const { return isAwaitingStart; }
    bool IsAwaitingReadback() const { return isAwaitingReadback; }
    bool IsPredicting() const { return predictionRunning.load(std::memory_order_acquire); }
    // Blocks until no prediction runs, at most `timeout`; false when one still runs (headless
    // lock-step only: real-time play never waits for the model).
    bool WaitForPrediction(std::chrono::steady_clock::duration timeout) const;

    // Conversion of one prediction against the live previous array (worker thread, under pointsLock).
    SharedSkeletonArray GetTrackedSkeletalPointsFromPose(const std::vector<Engine::Pose::DetectedPose>& inPoses,
                                                         const Engine::Pose::ImageFeature& imageFeature, float smoothingStrength);

    // Predicts on the calling thread and converts without matching or smoothing, leaving the live
    // tracking untouched. Null (with a warning) before the model is loaded or for a malformed image.
    SharedSkeletonArray PredictSynchronous(const Engine::CameraFrame& inputTexture);
    SharedSkeletonArray PredictSynchronous(const TextureData& inputTexture);

    // The array the newest prediction was matched and smoothed against.
    SharedSkeletonArray PreviousPoints();
    // Forgets the people seen so far, so the next prediction starts a fresh match (the offline reports
    // between two inputs). Main thread, while no prediction runs.
    void ClearTrackedPoints();
    // When the camera image of the array published last was converted (the epoch before any); for
    // the latency benchmark. Main thread.
    Engine::CameraClock::time_point PublishedCaptureTime() const { return publishedCaptureTime; }

    void SetFrameProvider(Orvo::CommonToolkit::MemoryManagement::IProvider<Engine::SharedCameraFrame>* provider);

    template <typename Builder> static void Reflect(Builder& type) {
        BaseSkeletalPointProvider::Reflect(type);
        type.Field("frameProvider", &PoseModelSkeletalPointProvider::frameProvider)
            .Field("smoothing", &PoseModelSkeletalPointProvider::smoothing)
            .Field("modelThreads", &PoseModelSkeletalPointProvider::modelThreads)
            .Field("modelPath", &PoseModelSkeletalPointProvider::modelPath);
    }

private:
    // The camera's newest image; null without one.
    Engine::SharedCameraFrame TakeFrame() const;
    Engine::Routine TrackingRoutine();
    void TrackingStep();
    // Publishes a finished prediction not yet published (main thread).
    void PublishFinishedPoints();
    void LogPeopleInView(std::size_t people);
    void StartPrediction(const Engine::SharedCameraFrame& frame);
    void RequestReadback();
    void OnAsyncReadbackCompleted(const Colors::ColorReadbackRequest& req);
    void OnModelLoaded(std::shared_ptr<IPoseEstimator> loaded);
    void PredictionWorker();
    // The colour filter of each read-back runs here, off the main thread; delivery waits for it.
    void FilterWorker();
    void WaitForFilter();
    void StopFilterWorker();
    void PredictionThreadTask(const Engine::CameraFrame& frame, float smoothingStrength);
    void StopWorker();

    std::shared_ptr<IPoseEstimator> predictor;
    bool initialized = false;
    std::thread loadingThread;

    // Guards currentPoints (with the base's own lock), prevSkeletalTrackedPoints, shouldUpdatePoints.
    std::mutex pointsLock;
    SharedSkeletonArray prevSkeletalTrackedPoints;
    bool shouldUpdatePoints = false;
    Engine::CameraClock::time_point currentCaptureTime{};
    Engine::CameraClock::time_point publishedCaptureTime{};

    bool isAwaitingReadback = false;
    // The image of the prediction and read-back started last (a camera frame is immutable and
    // shared, so holding it keeps it alive; nothing is converted or released by hand).
    Engine::SharedCameraFrame lastTexture;
    // The model input; built and read by the worker only.
    Engine::Pose::ImageFeature input;
    std::shared_ptr<std::vector<std::uint8_t>> pixelData;
    // Read-backs made before this one are dropped on completion (teardown cancels them).
    std::uint64_t readbackGeneration = 0;

    std::thread predictionThread;
    mutable std::mutex jobMutex;
    std::condition_variable jobSignal;
    mutable std::condition_variable predictionDone;
    bool jobPending = false;
    Engine::SharedCameraFrame jobFrame;
    bool stopWorker = false;
    float jobSmoothing = 0.0f;
    std::atomic<bool> predictionRunning{false};

    std::thread filterThread;
    std::mutex filterMutex;
    std::condition_variable filterSignal;
    Engine::SharedCameraFrame filterFrame;  // set: a filter job is waiting or running
    std::shared_ptr<std::vector<std::uint8_t>> filterTarget;
    Colors::ColorPreprocessor::Filter filterKind = Colors::ColorPreprocessor::Filter::WhiteBalance;
    bool stopFilter = false;

    bool isTracking = false;
    bool isAwaitingStart = false;
    Engine::RoutineHandle trackingRoutine;
    Engine::EventToken startRequestToken = 0;
    Engine::EventToken stopRequestToken = 0;
    Engine::EventToken lateHook = 0;

    // What the log last said about the people in view (none yet: no value).
    std::size_t loggedPeople = 0;
    std::size_t steadyPeople = 0;
    int steadyCount = 0;
    bool skeletonsArrived = false;
};

// Registers the provider and its lock-step helper with the engine's component registry.
void RegisterPoseComponents();

}  // namespace Kinetra::Core::BodyTracking
