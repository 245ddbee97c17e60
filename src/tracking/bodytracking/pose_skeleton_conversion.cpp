/*
 * Turns the model's poses into published skeletons in two stages. ConvertPoses maps keypoints out
 * of the letterboxed square into image coordinates and extends the hands; Track then reorders the
 * result against the previous array and blends each skeleton with its predecessor. No state is
 * kept here, so positions persist between predictions only if the caller passes the last tracked
 * array back in as previous. Matching has to come before blending, because blending pairs
 * skeletons purely by index.
 */
#include "tracking/bodytracking/pose_skeleton_conversion.h"

#include <limits>
#include <numeric>
#include <optional>

#include "tracking/bodytracking/point_type_error.h"

namespace Kinetra::Core::BodyTracking {

using Engine::Pose::Keypoint;

// Hands are read from the wrists and feet from the ankles. ConvertPoses later moves the hands
// outwards, while the feet stay on the ankles.
Keypoint PoseSkeletonConversion::KeypointFor(const BodyPointType pointType) {
    switch (pointType) {
        case BodyPointType::Head: return Keypoint::Nose;
        case BodyPointType::LeftShoulder: return Keypoint::LeftShoulder;
        case BodyPointType::LeftElbow: return Keypoint::LeftElbow;
        case BodyPointType::LeftHand: return Keypoint::LeftWrist;
        case BodyPointType::RightShoulder: return Keypoint::RightShoulder;
        case BodyPointType::RightElbow: return Keypoint::RightElbow;
        case BodyPointType::RightHand: return Keypoint::RightWrist;
        case BodyPointType::LeftHip: return Keypoint::LeftHip;
        case BodyPointType::LeftKnee: return Keypoint::LeftKnee;
        case BodyPointType::LeftFoot: return Keypoint::LeftAnkle;
        case BodyPointType::RightHip: return Keypoint::RightHip;
        case BodyPointType::RightKnee: return Keypoint::RightKnee;
        case BodyPointType::RightFoot: return Keypoint::RightAnkle;
    }
    throw UnhandledValueError("No pose conversion defined for ", static_cast<long long>(pointType));
}

// The longer side fills the square and the shorter one is centred. For 1920x1080 the aspect is
// 1.778, so scale.y is 0.5625 and shift.y is 0.21875; 1080x1920 gives the same numbers on x. A
// size of zero or less returns the identity mapping, which avoids a division by zero.
PoseSkeletonConversion::Letterbox PoseSkeletonConversion::LetterboxFor(const int imageWidth, const int imageHeight) {
    if (imageWidth <= 0 || imageHeight <= 0) return {};
    const float aspect = static_cast<float>(imageWidth) / static_cast<float>(imageHeight);
    if (imageWidth < imageHeight) return {{(1.0f - aspect) * 0.5f, 0.0f}, {aspect, 1.0f}};
    return {{0.0f, (1.0f - 1.0f / aspect) * 0.5f}, {1.0f, 1.0f / aspect}};
}

SkeletonArray PoseSkeletonConversion::ConvertPoses(const std::span<const Engine::Pose::DetectedPose> poses,
                                                   const int imageWidth, const int imageHeight) {
    const Letterbox letterbox = LetterboxFor(imageWidth, imageHeight);
    SkeletonArray skeletons;
    skeletons.reserve(poses.size());
    for (const auto& pose : poses) {
        TrackedSkeletalPoints::PointArray points{};
        // The index doubles as the BodyPointType value and the array slot, so the enum has to stay
        // contiguous from 0 in the order of the array.
        for (int index = 0; index < TrackedSkeletalPoints::NumberOfBodyPoints; ++index) {
            const auto& keypoint = pose[KeypointFor(static_cast<BodyPointType>(index))];
            // With the 1920x1080 numbers an input y of 0.5 stays 0.5 and 0.21875 becomes 0. A
            // keypoint in the padding, such as 0.1, becomes about -0.21 and is not clamped.
            points[static_cast<std::size_t>(index)] = {(keypoint.x - letterbox.shift.x) / letterbox.scale.x,
                                                       (keypoint.y - letterbox.shift.y) / letterbox.scale.y, keypoint.score};
        }
        for (const auto& [hand, elbow] : {std::pair{BodyPointType::LeftHand, BodyPointType::LeftElbow},
                                         std::pair{BodyPointType::RightHand, BodyPointType::RightElbow}}) {
            glm::vec3& wrist = points[static_cast<std::size_t>(ToIndex(hand))];
            // Works on all three components: a wrist x of 0.6 with the elbow at 0.4 gives 0.65,
            // and confidences of 0.8 and 0.4 give 0.9.
            wrist += HandExtension * (wrist - points[static_cast<std::size_t>(ToIndex(elbow))]);
        }
        skeletons.emplace_back(points);
    }
    return skeletons;
}

// Greedy: an earlier previous skeleton picks first, even if a later one lies closer to the same
// candidate. Old people at x 0.2 and 0.7 with new ones at 0.72 and 0.22 give the order 1, 0. There
// is no distance limit, so a far-off newcomer can take over a position.
std::vector<int> PoseSkeletonConversion::MatchOrder(const SkeletonArray& previous, const SkeletonArray& newSkeletons) {
    std::vector<int> remaining(newSkeletons.size());
    std::iota(remaining.begin(), remaining.end(), 0);
    std::vector<int> order;
    order.reserve(newSkeletons.size());
    for (const auto& old : previous) {
        if (remaining.empty()) break;
        std::optional<std::size_t> best;
        float bestDelta = std::numeric_limits<float>::max();
        for (std::size_t candidate = 0; candidate < remaining.size(); ++candidate) {
            const float delta = old.GetAveragePerPointDelta(newSkeletons[static_cast<std::size_t>(remaining[candidate])], true);
            if (delta < bestDelta) {
                bestDelta = delta;
                best = candidate;
            }
        }
        // Without a delta below the starting maximum, as with NaN coordinates, this old skeleton
        // claims nobody and the candidates stay available to the next.
        if (!best) continue;
        order.push_back(remaining[*best]);
        // Erasing in place keeps the rest in ascending order, which both the tie rule and the
        // appended leftovers depend on.
        remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>(*best));
    }
    order.insert(order.end(), remaining.begin(), remaining.end());
    return order;
}

// The reordering of Track without its smoothing. The result has as many entries as the new array,
// so it can be shorter or longer than previous.
SkeletonArray PoseSkeletonConversion::MatchSkeletonsAcrossFrames(const SkeletonArray& previous, const SkeletonArray& newSkeletons) {
    SkeletonArray result;
    result.reserve(newSkeletons.size());
    for (const int index : MatchOrder(previous, newSkeletons)) result.push_back(newSkeletons[static_cast<std::size_t>(index)]);
    return result;
}

void PoseSkeletonConversion::LerpBetweenOldAndNewPoints(const SkeletonArray& previous, SkeletonArray& newSkeletons,
                                                        const float smoothing) {
    // This is the weight of the new position: smoothing 0 gives 1, 0.5 gives 0.75 and 1 gives 0.5.
    // At 0.75 a point going from 0.4 to 0.6 ends at 0.55.
    const float factor = (1.0f - smoothing) * 0.5f + 0.5f;
    // Skeletons beyond the previous count have no predecessor to blend with and keep their fresh
    // positions.
    const std::size_t count = std::min(previous.size(), newSkeletons.size());
    for (std::size_t index = 0; index < count; ++index) newSkeletons[index].Lerp(previous[index], factor);
}

SkeletonArray PoseSkeletonConversion::Track(const SkeletonArray* previous, SkeletonArray newSkeletons, const float smoothing,
                                            std::vector<int>* order) {
    if (previous == nullptr) {
        // Nothing moves without a previous array, so the reported order is the identity.
        if (order) {
            order->resize(newSkeletons.size());
            std::iota(order->begin(), order->end(), 0);
        }
        return newSkeletons;
    }
    std::vector<int> matched = MatchOrder(*previous, newSkeletons);
    SkeletonArray result;
    result.reserve(newSkeletons.size());
    for (const int index : matched) result.push_back(newSkeletons[static_cast<std::size_t>(index)]);
    LerpBetweenOldAndNewPoints(*previous, result, smoothing);
    // Moved out only after the loop above has read it. A caller can use it to reorder data kept
    // beside the skeletons, such as scores.
    if (order) *order = std::move(matched);
    return result;
}

}  // namespace Kinetra::Core::BodyTracking
