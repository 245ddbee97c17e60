// From the pose model's people to published skeletons: keypoint mapping, undoing the aspect-fit
// letterbox, extending hands beyond the wrists, keeping each person at their array position from one
// prediction to the next, and temporal smoothing. Pure functions; the provider and the pose tool
// share them so that both publish the same skeletons.
#pragma once

#include <span>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/pose/pose_predictor.h"
#include "tracking/bodytracking/skeleton_array.h"

namespace Kinetra::Core::BodyTracking {

class PoseSkeletonConversion {
public:
    // How far a hand point reaches beyond the wrist, as a share of the forearm.
    static constexpr float HandExtension = 0.25f;

    // The model keypoint a body point is read from; a value outside the 13 throws
    // UnhandledValueError "No pose conversion defined for {0}".
    static Engine::Pose::Keypoint KeypointFor(BodyPointType pointType);

    // Maps square-input coordinates of an aspect-fit image of this size back to the image:
    // image = (input - shift) / scale.
    struct Letterbox {
        glm::vec2 shift{0.0f, 0.0f};
        glm::vec2 scale{1.0f, 1.0f};
    };
    static Letterbox LetterboxFor(int imageWidth, int imageHeight);

    // One skeleton per pose, in order, normalised to the image, hands extended (confidence included).
    static SkeletonArray ConvertPoses(std::span<const Engine::Pose::DetectedPose> poses, int imageWidth, int imageHeight);

    // For each previous skeleton in order, the index of the closest remaining new skeleton (upper-body
    // delta, squared; the first of equals wins), then the unmatched new indices in their order.
    static std::vector<int> MatchOrder(const SkeletonArray& previous, const SkeletonArray& newSkeletons);
    static SkeletonArray MatchSkeletonsAcrossFrames(const SkeletonArray& previous, const SkeletonArray& newSkeletons);

    // Pulls each new skeleton towards the previous one at its index: smoothing 0 leaves it, 1 moves
    // it halfway. Confidences are left as they are.
    static void LerpBetweenOldAndNewPoints(const SkeletonArray& previous, SkeletonArray& newSkeletons, float smoothing);

    // Matching and smoothing against the previous array; without one (first prediction) the
    // skeletons are returned as they are. `order`, when given, receives which input skeleton ended
    // at each output position.
    static SkeletonArray Track(const SkeletonArray* previous, SkeletonArray newSkeletons, float smoothing,
                               std::vector<int>* order = nullptr);
};

}  // namespace Kinetra::Core::BodyTracking
