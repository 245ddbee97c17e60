// The multi-person pose predictor: runs a PoseModel on an ImageFeature and returns the detected people with
// their 17 keypoints, box and instance score, normalised to the square model input (undoing the aspect-fit
// letterbox is the caller's business: the feature keeps the source size for that).
//
// Threading: Predict may run on a worker thread while another thread does other work, as long as nobody
// rebuilds the feature meanwhile; concurrent calls take turns on the model's lock.
#pragma once

#include <array>
#include <vector>

#include "engine/pose/image_feature.h"
#include "engine/pose/pose_model.h"

namespace Engine::Pose {

// The model's keypoints, in its output order.
enum class Keypoint {
    Nose,
    LeftEye,
    RightEye,
    LeftEar,
    RightEar,
    LeftShoulder,
    RightShoulder,
    LeftElbow,
    RightElbow,
    LeftWrist,
    RightWrist,
    LeftHip,
    RightHip,
    LeftKnee,
    RightKnee,
    LeftAnkle,
    RightAnkle,
};
inline constexpr int KeypointCount = 17;

struct PoseKeypoint {
    float x = 0;  // 0..1 across the square input
    float y = 0;  // 0..1 down the square input
    float score = 0;
};

struct PoseBox {
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;
};

struct DetectedPose {
    std::array<PoseKeypoint, KeypointCount> keypoints{};
    PoseBox box;
    float score = 0;  // instance score

    const PoseKeypoint& operator[](const Keypoint keypoint) const { return keypoints[static_cast<std::size_t>(keypoint)]; }
};

struct PosePredictorOptions {
    float minimumScore = 0.1f;  // people with a lower instance score are dropped
};

class PosePredictor {
public:
    PosePredictor(PoseModel& model, PosePredictorOptions options = {});

    // People with an instance score of at least the minimum, highest score first (equal scores keep the
    // model's order). Reuses the capacity of people, so a warm call does not allocate.
    void Predict(const ImageFeature& feature, std::vector<DetectedPose>& people);
    std::vector<DetectedPose> Predict(const ImageFeature& feature);

    // The same selection from the model's raw rows; exposed for tests of the conversion.
    static void SelectPeople(const std::array<DecodedRow, DecodedPeopleCount>& rows, float minimumScore,
                             std::vector<DetectedPose>& people);

private:
    PoseModel& model;
    PosePredictorOptions options;
};

}  // namespace Engine::Pose
