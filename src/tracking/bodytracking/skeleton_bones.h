// The bones drawn between a skeleton's points, shared by every view that draws skeletons.
#pragma once
#include <array>
#include <utility>
#include "tracking/bodytracking/point_types.h"

namespace Kinetra::Core::BodyTracking {

using SkeletonBone = std::pair<BodyPointType, BodyPointType>;

// Four bones close the torso loop of shoulders and hips, and each limb adds two. Head is in no
// bone, so views must draw it separately if they want it. Change the array size together with the
// list: too few entries would be filled with zeroed pairs that join point 0 to itself.
inline constexpr std::array<SkeletonBone, 12> SkeletonBones{{
    {BodyPointType::LeftShoulder, BodyPointType::RightShoulder},
    {BodyPointType::LeftShoulder, BodyPointType::LeftElbow},
    {BodyPointType::LeftElbow, BodyPointType::LeftHand},
    {BodyPointType::RightShoulder, BodyPointType::RightElbow},
    {BodyPointType::RightElbow, BodyPointType::RightHand},
    {BodyPointType::LeftShoulder, BodyPointType::LeftHip},
    {BodyPointType::RightShoulder, BodyPointType::RightHip},
    {BodyPointType::LeftHip, BodyPointType::RightHip},
    {BodyPointType::LeftHip, BodyPointType::LeftKnee},
    {BodyPointType::LeftKnee, BodyPointType::LeftFoot},
    {BodyPointType::RightHip, BodyPointType::RightKnee},
    {BodyPointType::RightKnee, BodyPointType::RightFoot},
}};

}  // namespace Kinetra::Core::BodyTracking
