// Conversion of the model's [6, 56] rows into detected people.
#include "engine/pose/pose_predictor.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace Engine::Pose {

// The two counts must agree because SelectPeople loops with one and finds the box and score with
// the other. With 17 keypoints of three values each, the box starts at 51 and the instance score
// sits at 55.
static_assert(KeypointCount == ModelKeypointCount);

PosePredictor::PosePredictor(PoseModel& poseModel, const PosePredictorOptions predictorOptions)
    : model(poseModel), options(predictorOptions) {}

void PosePredictor::SelectPeople(const std::array<DecodedRow, DecodedPeopleCount>& rows, const float minimumScore,
                                 std::vector<DetectedPose>& people) {
    people.clear();
    for (const auto& row : rows) {
        const float score = row[ModelKeypointCount * 3 + 4];
        // Written as a negated comparison so that a NaN score is dropped too; it would otherwise
        // reach the sort, where every comparison with it is false.
        if (!(score >= minimumScore)) continue;
        DetectedPose& pose = people.emplace_back();
        // Rows hold y before x, so the first two values swap: keypoint 2 takes x from 7, y from 6
        // and its score from 8.
        for (std::size_t keypoint = 0; keypoint < KeypointCount; ++keypoint)
            pose.keypoints[keypoint] = {row[keypoint * 3 + 1], row[keypoint * 3], row[keypoint * 3 + 2]};
        // The same swap for the box: top, left, bottom, right at 51 to 54 become left, top, right,
        // bottom.
        pose.box = {row[ModelKeypointCount * 3 + 1], row[ModelKeypointCount * 3], row[ModelKeypointCount * 3 + 3],
                    row[ModelKeypointCount * 3 + 2]};
        pose.score = score;
    }
    // Insertion sort: stable, and unlike std::stable_sort it never allocates.
    for (std::size_t index = 1; index < people.size(); ++index)
        for (std::size_t position = index; position > 0 && people[position].score > people[position - 1].score; --position)
            std::swap(people[position], people[position - 1]);
}

void PosePredictor::Predict(const ImageFeature& feature, std::vector<DetectedPose>& people) {
    // Checked before the model runs, so a mismatch throws with people left as it was.
    if (feature.InputSize() != model.InputSize())
        throw std::invalid_argument("Image feature of size " + std::to_string(feature.InputSize()) + " for a model of input " +
                                    std::to_string(model.InputSize()));
    SelectPeople(model.Run(feature.Input()), options.minimumScore, people);
}

std::vector<DetectedPose> PosePredictor::Predict(const ImageFeature& feature) {
    std::vector<DetectedPose> people;
    people.reserve(DecodedPeopleCount);
    Predict(feature, people);
    return people;
}

}  // namespace Engine::Pose
