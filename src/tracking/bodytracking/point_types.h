// The point vocabularies of a skeleton: the 13 body points (the index into a skeleton), the four limb
// ends players interact with, and the joint next to each limb end.
#pragma once

#include <cstdint>

namespace Kinetra::Core::BodyTracking {

// Upper body first (head, then each arm shoulder-elbow-hand, left first), lower body from LeftHip.
// Left and right are the tracked person's own sides as the pose model labels them.
enum class BodyPointType : std::int32_t {
    Head = 0,
    LeftShoulder = 1,
    LeftElbow = 2,
    LeftHand = 3,
    RightShoulder = 4,
    RightElbow = 5,
    RightHand = 6,
    LeftHip = 7,
    LeftKnee = 8,
    LeftFoot = 9,
    RightHip = 10,
    RightKnee = 11,
    RightFoot = 12,
};

// The limb ends; values below FirstUIFootIndex are hands.
enum class UIPointType : std::int32_t {
    LeftHand = 0,
    RightHand = 1,
    LeftFoot = 2,
    RightFoot = 3,
};

// The joint next to each limb end, in UIPointType order.
enum class SupportingPointType : std::int32_t {
    LeftElbow = 0,
    RightElbow = 1,
    LeftKnee = 2,
    RightKnee = 3,
};

constexpr bool IsValid(UIPointType type) {
    return static_cast<std::int32_t>(type) >= 0 && static_cast<std::int32_t>(type) <= 3;
}

constexpr bool IsValid(BodyPointType type) {
    return static_cast<std::int32_t>(type) >= 0 && static_cast<std::int32_t>(type) <= 12;
}

constexpr int ToIndex(UIPointType type) { return static_cast<int>(type); }
constexpr int ToIndex(BodyPointType type) { return static_cast<int>(type); }

}  // namespace Kinetra::Core::BodyTracking
