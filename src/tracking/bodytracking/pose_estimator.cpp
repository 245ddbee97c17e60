/*
 * Loads the pose model once at construction, then answers predictions through one predictor, one
 * caller at a time.
 */
#include "tracking/bodytracking/pose_estimator.h"

namespace Kinetra::Core::BodyTracking {

PoseModelEstimator::PoseModelEstimator(const std::filesystem::path& modelPath, const int threadCount) {
    const Engine::Pose::PoseModelData data = Engine::Pose::PoseModelData::Load(modelPath);
    Engine::Pose::PoseModelOptions options;
    options.threadCount = threadCount;
    model = std::make_unique<Engine::Pose::PoseModel>(data, options);
    // Dereferences model, so it must come second; declared after model, the predictor is also
    // destroyed first.
    predictor = std::make_unique<Engine::Pose::PosePredictor>(*model, Engine::Pose::PosePredictorOptions{MinimumScore});
}

std::vector<Engine::Pose::DetectedPose> PoseModelEstimator::Predict(const Engine::Pose::ImageFeature& input) {
    // The returned vector is built before this lock is released.
    const std::lock_guard lock(predictMutex);
    return predictor->Predict(input);
}

}  // namespace Kinetra::Core::BodyTracking
