#include "tracking/bodytracking/pose_model_skeletal_point_provider.h"

#include <exception>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/reflection.h"
#include "engine/world.h"
#include "tracking/bodytracking/pose_skeleton_conversion.h"
#include "tracking/bodytracking/skeletal_point_manager.h"
#include "tracking/bodytracking/tracking_lockstep.h"

namespace Kinetra::Core::BodyTracking {

namespace {

Engine::Pose::ImageFeature MakeFeature(const IPoseEstimator& estimator) {
    return Engine::Pose::ImageFeature(estimator.InputSize(), estimator.Normalisation(), Engine::Pose::AspectMode::AspectFit);
}

bool HasWellFormedPixels(const Engine::CameraFrame& frame) { return Colors::ColorPreprocessor::IsWellFormed(frame); }

// A texture's pixels as a frame of our own (PredictSynchronous of a picture).
Engine::SharedCameraFrame CopyOfTexture(const Engine::Texture& texture) {
    auto frame = std::make_shared<Engine::CameraFrame>();
    frame->width = texture.Pixels().width;
    frame->height = texture.Pixels().height;
    frame->pixels = texture.Pixels().rgba;
    return frame;
}

}  // namespace

PoseModelSkeletalPointProvider::~PoseModelSkeletalPointProvider() {
    Colors::ColorPreprocessor::CancelReadbacks(this);
    if (loadingThread.joinable()) loadingThread.join();
    StopWorker();
    StopFilterWorker();
}

void PoseModelSkeletalPointProvider::OnCreate() {
    BaseSkeletalPointProvider::OnCreate();
    startRequestToken = SkeletalPointManager::OnStartTrackingRequest.Subscribe([this] { StartTracking(); });
    stopRequestToken = SkeletalPointManager::OnStopTrackingRequest.Subscribe([this] { StopTracking(); });
    // Tracking starts as soon as the model is ready, with or without a request.
    isAwaitingStart = true;
}

void PoseModelSkeletalPointProvider::OnStart() {
    EstimatorFactory factory = estimatorFactory;
    if (!factory) {
        const std::string path = modelPath;
        const int threads = modelThreads;
        factory = [path, threads] { return std::make_unique<PoseModelEstimator>(path, threads); };
    }
    Engine::World* world = &GetWorld();
    Engine::Live<PoseModelSkeletalPointProvider> self(this);
    loadingThread = std::thread([world, self, factory = std::move(factory)] {
        std::shared_ptr<IPoseEstimator> loaded;
        try {
            loaded = factory();
        } catch (const std::exception& error) {
            Engine::Log::Error("Pose model could not be loaded, tracking stays off: ", error.what());
            return;
        }
        if (!loaded) {
            Engine::Log::Error("Pose model could not be loaded, tracking stays off: no model");
            return;
        }
        world->Post([self, loaded = std::move(loaded)] {
            if (PoseModelSkeletalPointProvider* provider = self.Get()) provider->OnModelLoaded(loaded);
        });
    });
}

void PoseModelSkeletalPointProvider::OnModelLoaded(std::shared_ptr<IPoseEstimator> loaded) {
    predictor = std::move(loaded);
    input = MakeFeature(*predictor);
    predictionThread = std::thread([this] { PredictionWorker(); });
    filterThread = std::thread([this] { FilterWorker(); });
    // A prediction that finished after the routine ran is drawn in this frame, not the next.
    lateHook = GetWorld().AddHook(Engine::FramePhase::Late, [this] {
        if (IsTracking()) PublishFinishedPoints();
        SkeletalPointManager::OnTrackingFrameEnded.Raise(IsTracking() && TakeFrame() != nullptr);
    });
    initialized = true;
    Engine::Log::Info("Pose model ready: ", predictor->InputSize(), " x ", predictor->InputSize(), " input");
    if (isAwaitingStart) StartTracking();
}

void PoseModelSkeletalPointProvider::OnTeardown() {
    BaseSkeletalPointProvider::OnTeardown();
    // A destroyed provider must not stay subscribed to the process-wide requests.
    SkeletalPointManager::OnStartTrackingRequest.Unsubscribe(startRequestToken);
    SkeletalPointManager::OnStopTrackingRequest.Unsubscribe(stopRequestToken);
    if (loadingThread.joinable()) loadingThread.join();
    if (lateHook) GetWorld().RemoveHook(Engine::FramePhase::Late, lateHook);
    lateHook = 0;
    StopWorker();
    StopFilterWorker();
    isTracking = false;
    // Cancels a read-back in flight: its completion finds a newer generation and drops it; the
    // buffer it writes is shared with the request, so releasing ours here is safe.
    ++readbackGeneration;
    Colors::ColorPreprocessor::CancelReadbacks(this);
    isAwaitingReadback = false;
    pixelData.reset();
    lastTexture.reset();
}

void PoseModelSkeletalPointProvider::StartTracking() {
    if (!initialized) {
        isAwaitingStart = true;
        return;
    }
    isAwaitingStart = false;
    if (IsTracking()) return;
    isTracking = true;
    // A routine told to stop this frame has not ended yet: it simply carries on.
    if (trackingRoutine.IsRunning()) return;
    trackingRoutine = StartRoutine(TrackingRoutine());
}

void PoseModelSkeletalPointProvider::StopTracking() { isTracking = false; }

Engine::SharedCameraFrame PoseModelSkeletalPointProvider::TakeFrame() const {
    return frameProvider.HasValue() ? frameProvider.Get() : nullptr;
}

Engine::Routine PoseModelSkeletalPointProvider::TrackingRoutine() {
    isTracking = true;
    while (isTracking) {
        TrackingStep();
        co_await Engine::Wait::NextFrame();
    }
    trackingRoutine = {};
}

void PoseModelSkeletalPointProvider::TrackingStep() {
    if (initialized && !predictionRunning.load(std::memory_order_acquire)) {
        const Engine::SharedCameraFrame frame = TakeFrame();
        // An image already predicted is not predicted again: the camera runs slower than the game.
        if (frame && frame != lastTexture) {
            lastTexture = frame;
            StartPrediction(frame);
            if (!isAwaitingReadback) RequestReadback();
        }
    }

    PublishFinishedPoints();
}

void PoseModelSkeletalPointProvider::PublishFinishedPoints() {
    // Copy under the lock, raise after it: a handler may call back into the provider.
    SharedSkeletonArray finished;
    {
        const std::lock_guard lock(pointsLock);
        if (shouldUpdatePoints) {
            finished = Get();
            publishedCaptureTime = currentCaptureTime;
            shouldUpdatePoints = false;
        }
    }
    if (finished) {
        ValueUpdated(finished);
        SkeletalPointManager::OnTrackedPointsUpdated.Raise(finished);
        LogPeopleInView(finished->size());
    }
}

void PoseModelSkeletalPointProvider::LogPeopleInView(const std::size_t people) {
    // A count is logged once it held for a few predictions: one dropped detection is no news.
    constexpr int steadyPredictions = 5;
    if (people == loggedPeople) {
        steadyCount = 0;
        return;
    }
    if (people != steadyPeople) {
        steadyPeople = people;
        steadyCount = 0;
    }
    if (++steadyCount < steadyPredictions) return;
    if (people > 0 && !skeletonsArrived)
        Engine::Log::Info("Skeletons arriving: ", people, people == 1 ? " person" : " people", " in view");
    else
        Engine::Log::Info("Tracking: ", people, people == 1 ? " person" : " people", " in view");
    skeletonsArrived = skeletonsArrived || people > 0;
    loggedPeople = people;
    steadyCount = 0;
}

void PoseModelSkeletalPointProvider::StartPrediction(const Engine::SharedCameraFrame& frame) {
    {
        const std::lock_guard lock(jobMutex);
        jobPending = true;
        jobFrame = frame;
        jobSmoothing = smoothing;
        predictionRunning.store(true, std::memory_order_release);
    }
    jobSignal.notify_one();
}

void PoseModelSkeletalPointProvider::RequestReadback() {
    // Only here, with no read-back in flight, may the buffer change size. A malformed image keeps the
    // old buffer; its read-back fails.
    if (HasWellFormedPixels(*lastTexture)) {
        const std::size_t bytes = static_cast<std::size_t>(lastTexture->width) * static_cast<std::size_t>(lastTexture->height) * 4;
        if (!pixelData || pixelData->size() != bytes) pixelData = std::make_shared<std::vector<std::uint8_t>>(bytes, 0);
    }
    if (!pixelData) pixelData = std::make_shared<std::vector<std::uint8_t>>();
    isAwaitingReadback = true;
    const std::uint64_t generation = ++readbackGeneration;
    // Nothing filters into the buffer any more (the last delivery waited for it), but a cancelled
    // read-back's filter may still run.
    WaitForFilter();
    const bool filterHere = !filterThread.joinable() || !HasWellFormedPixels(*lastTexture);
    // The handler holds only this pointer (teardown cancels what is queued) and the generation travels
    // with the request, so the handler fits inside std::function: read-backs allocate nothing.
    using Filtering = Colors::ColorPreprocessor::Filtering;
    Colors::ColorPreprocessor::PreprocessColorsAsync(
        lastTexture, pixelData,
        [this](const Colors::ColorReadbackRequest& req) {
            if (readbackGeneration != req.tag) return;
            WaitForFilter();
            OnAsyncReadbackCompleted(req);
        },
        generation, this, filterHere ? Filtering::Here : Filtering::ByCaller);
    if (filterHere) return;
    {
        const std::lock_guard lock(filterMutex);
        filterFrame = lastTexture;
        filterTarget = pixelData;
        filterKind = Colors::ColorPreprocessor::colorFilter;
    }
    filterSignal.notify_all();
}

void PoseModelSkeletalPointProvider::FilterWorker() {
    std::unique_lock lock(filterMutex);
    while (true) {
        filterSignal.wait(lock, [this] { return filterFrame || stopFilter; });
        if (!filterFrame) return;
        const Engine::SharedCameraFrame frame = filterFrame;
        const std::shared_ptr<std::vector<std::uint8_t>> target = filterTarget;
        const Colors::ColorPreprocessor::Filter kind = filterKind;
        lock.unlock();
        // The buffer was sized to the frame on the main thread; nobody reads it until this is done.
        Colors::ColorPreprocessor::PreprocessColors(*frame, *target, kind);
        lock.lock();
        filterFrame.reset();
        filterTarget.reset();
        filterSignal.notify_all();
    }
}

void PoseModelSkeletalPointProvider::WaitForFilter() {
    std::unique_lock lock(filterMutex);
    filterSignal.wait(lock, [this] { return !filterFrame; });
}

void PoseModelSkeletalPointProvider::StopFilterWorker() {
    {
        const std::lock_guard lock(filterMutex);
        stopFilter = true;
    }
    filterSignal.notify_all();
    // A filter already running finishes first; a waiting one still runs (the loop takes it before
    // it looks at the stop flag), so its buffer is complete either way.
    if (filterThread.joinable()) filterThread.join();
}

void PoseModelSkeletalPointProvider::OnAsyncReadbackCompleted(const Colors::ColorReadbackRequest& req) {
    isAwaitingReadback = false;
    if (req.hasError) {
        Engine::Log::Warning("Camera pixel read-back failed: ", req.error);
        return;
    }
    // A prediction finished since the routine ran goes out first, so that the players were assigned
    // to exactly the skeletons that come with the pixels (band detection reuses that assignment).
    if (IsTracking()) PublishFinishedPoints();
    SharedSkeletonArray points;
    {
        const std::lock_guard lock(pointsLock);
        points = Get();
    }
    if (!points) return;
    // The size is the read-back's own frame, not whatever image came after it.
    SkeletalPointManager::BroadcastCalibrationDataUpdate(points, req.Data(), req.width, req.height);
    SkeletalPointManager::BroadcastRawSkeletalPointUpdate(points);
}

void PoseModelSkeletalPointProvider::PredictionWorker() {
    std::unique_lock lock(jobMutex);
    while (true) {
        jobSignal.wait(lock, [this] { return jobPending || stopWorker; });
        if (!jobPending) return;
        jobPending = false;
        const Engine::SharedCameraFrame frame = std::move(jobFrame);
        const float smoothingStrength = jobSmoothing;
        lock.unlock();
        PredictionThreadTask(*frame, smoothingStrength);
        lock.lock();
        predictionRunning.store(false, std::memory_order_release);
        predictionDone.notify_all();
    }
}

void PoseModelSkeletalPointProvider::PredictionThreadTask(const Engine::CameraFrame& frame, const float smoothingStrength) {
    std::vector<Engine::Pose::DetectedPose> poses;
    try {
        // Built here rather than on the main thread: the frame is immutable, and scaling it down
        // costs the main thread about 2 ms per prediction.
        input.Assign(frame.pixels, frame.width, frame.height);
        poses = predictor->Predict(input);
    } catch (const std::exception& error) {
        Engine::Log::Error("Pose prediction failed: ", error.what());
        return;
    }
    const std::lock_guard lock(pointsLock);
    prevSkeletalTrackedPoints = Get();
    SetCurrentPoints(GetTrackedSkeletalPointsFromPose(poses, input, smoothingStrength));
    currentCaptureTime = frame.captureTime;
    shouldUpdatePoints = true;
}

SharedSkeletonArray PoseModelSkeletalPointProvider::GetTrackedSkeletalPointsFromPose(
    const std::vector<Engine::Pose::DetectedPose>& inPoses, const Engine::Pose::ImageFeature& imageFeature, const float smoothingStrength) {
    SkeletonArray converted = PoseSkeletonConversion::ConvertPoses(inPoses, imageFeature.Width(), imageFeature.Height());
    if (!prevSkeletalTrackedPoints) {
        auto first = std::make_shared<const SkeletonArray>(std::move(converted));
        prevSkeletalTrackedPoints = first;
        return first;
    }
    return std::make_shared<const SkeletonArray>(
        PoseSkeletonConversion::Track(prevSkeletalTrackedPoints.get(), std::move(converted), smoothingStrength));
}

SharedSkeletonArray PoseModelSkeletalPointProvider::PredictSynchronous(const Engine::CameraFrame& inputTexture) {
    if (!initialized) {
        Engine::Log::Warning("PredictSynchronous called before the pose model was loaded");
        return nullptr;
    }
    Engine::Pose::ImageFeature feature = MakeFeature(*predictor);
    try {
        feature.Assign(inputTexture.pixels, inputTexture.width, inputTexture.height);
        const std::vector<Engine::Pose::DetectedPose> poses = predictor->Predict(feature);
        return std::make_shared<const SkeletonArray>(PoseSkeletonConversion::ConvertPoses(poses, feature.Width(), feature.Height()));
    } catch (const std::exception& error) {
        Engine::Log::Warning("PredictSynchronous failed: ", error.what());
        return nullptr;
    }
}

SharedSkeletonArray PoseModelSkeletalPointProvider::PredictSynchronous(const TextureData& inputTexture) {
    Engine::SharedCameraFrame frame;
    if (inputTexture.texture && !inputTexture.texture->Pixels().Empty()) frame = CopyOfTexture(*inputTexture.texture);
    if (!frame) {
        Engine::Log::Warning("PredictSynchronous called without an image");
        return nullptr;
    }
    return PredictSynchronous(*frame);
}

void PoseModelSkeletalPointProvider::SetFrameProvider(
    Orvo::CommonToolkit::MemoryManagement::IProvider<Engine::SharedCameraFrame>* provider) {
    frameProvider.Clear();
    frameProvider.id.clear();
    frameProvider.SetProvider(provider);
}

SharedSkeletonArray PoseModelSkeletalPointProvider::PreviousPoints() {
    const std::lock_guard lock(pointsLock);
    return prevSkeletalTrackedPoints;
}

void PoseModelSkeletalPointProvider::ClearTrackedPoints() {
    const std::lock_guard lock(pointsLock);
    prevSkeletalTrackedPoints.reset();
    SetCurrentPoints(nullptr);
    shouldUpdatePoints = false;
}

bool PoseModelSkeletalPointProvider::WaitForPrediction(const std::chrono::steady_clock::duration timeout) const {
    std::unique_lock lock(jobMutex);
    return predictionDone.wait_for(lock, timeout, [this] { return !predictionRunning.load(std::memory_order_acquire); });
}

void PoseModelSkeletalPointProvider::StopWorker() {
    {
        const std::lock_guard lock(jobMutex);
        stopWorker = true;
    }
    jobSignal.notify_one();
    // A prediction already running finishes first.
    if (predictionThread.joinable()) predictionThread.join();
    const std::lock_guard lock(jobMutex);
    predictionRunning.store(false, std::memory_order_release);
    predictionDone.notify_all();
}

void RegisterPoseComponents() {
    auto& registry = Engine::ComponentRegistry::Instance();
    registry.Register<PoseModelSkeletalPointProvider>("PoseModelSkeletalPointProvider");
    registry.Register<TrackingLockstep>("TrackingLockstep");
}

}  // namespace Kinetra::Core::BodyTracking
