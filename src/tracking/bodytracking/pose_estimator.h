// What the pose provider runs a prediction with: anything that turns a model input into detected
// people. The real one runs the pose model; tests script their own.
//
// Threads: Predict may be called from the prediction worker and from a synchronous caller at the
// same time; implementations serialise what they must.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/pose/image_feature.h"
#include "engine/pose/pose_model.h"
#include "engine/pose/pose_predictor.h"

namespace Kinetra::Core::BodyTracking {

class IPoseEstimator {
public:
    virtual ~IPoseEstimator() = default;
    // Side of the square model input.
    virtual int InputSize() const = 0;
    virtual Engine::Pose::InputNormalisation Normalisation() const = 0;
    // People with their keypoints normalised to the square input, highest instance score first.
    virtual std::vector<Engine::Pose::DetectedPose> Predict(const Engine::Pose::ImageFeature& input) = 0;
};

// The on-device model: its data, the compiled model and a predictor with minimum score 0.1.
class PoseModelEstimator final : public IPoseEstimator {
public:
    static constexpr float MinimumScore = 0.1f;

    // Loads and compiles the model (empty path: the installed one). Throws the runtime's ModelFileError
    // or UnsupportedGraphError, whose messages name the file and how to fetch the model.
    explicit PoseModelEstimator(const std::filesystem::path& modelPath = {}, int threadCount = 1);

    int InputSize() const override { return model->InputSize(); }
    Engine::Pose::InputNormalisation Normalisation() const override { return model->Normalisation(); }
    std::vector<Engine::Pose::DetectedPose> Predict(const Engine::Pose::ImageFeature& input) override;

private:
    std::unique_ptr<Engine::Pose::PoseModel> model;
    std::unique_ptr<Engine::Pose::PosePredictor> predictor;
    // The model hands back its output rows by reference after its own lock is released, so a second
    // caller would overwrite them while the first still reads.
    std::mutex predictMutex;
};

}  // namespace Kinetra::Core::BodyTracking
