// Building poses: the standard figure by angles, and two-bone inverse kinematics.
#include "testing/simulation/pose.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "testing/simulation/body_proportions.h"

namespace Kinetra::Testing::Simulation {

namespace {

namespace Proportions = BodyProportions;

// +1 for the person's left, which is the image's right.
float OutwardSign(const Side side) { return side == Side::Left ? 1.0f : -1.0f; }

// A unit vector in image space, where y grows downwards: 0 degrees gives (0, 1), and 90 gives (1,
// 0) for the left side but (-1, 0) for the right. Mirroring x here lets equal angles on both sides
// make a symmetrical figure.
glm::vec2 SegmentDirection(const Side side, const float degrees) {
    const float radians = glm::radians(degrees);
    return {OutwardSign(side) * std::sin(radians), std::cos(radians)};
}

float Cross(const glm::vec2 a, const glm::vec2 b) { return a.x * b.y - a.y * b.x; }

struct SegmentLengths {
    float upper = 0.0f;
    float lower = 0.0f;
};

// Lengths are fractions of the stature, so callers multiply them by the figure's stature to get
// pixels.
SegmentLengths LengthsOf(const Limb limb) {
    if (IsArm(limb)) return {Proportions::UpperArmLength, Proportions::ForearmLength};
    return {Proportions::ThighLength, Proportions::ShinLength};
}

}  // namespace

// Subtracting flips y from up to down: with floor (320, 450) and stature 330, the figure point (0,
// 0.5) lands at (320, 285).
glm::vec2 Placement::ToImage(const glm::vec2 figurePoint) const {
    return {floor.x + stature * figurePoint.x, floor.y - stature * figurePoint.y};
}

Pose PoseFromAngles(const Placement& placement, const BodyAngles& angles) {
    Pose pose;
    pose.placement = placement;
    pose[Joint::Nose] = placement.ToImage({0.0f, Proportions::NoseHeight});
    pose[Joint::LeftShoulder] = placement.ToImage({Proportions::ShoulderHalfWidth, Proportions::ShoulderHeight});
    pose[Joint::RightShoulder] = placement.ToImage({-Proportions::ShoulderHalfWidth, Proportions::ShoulderHeight});
    pose[Joint::LeftHip] = placement.ToImage({Proportions::HipHalfWidth, Proportions::HipHeight});
    pose[Joint::RightHip] = placement.ToImage({-Proportions::HipHalfWidth, Proportions::HipHeight});
    for (const Limb limb : {Limb::LeftArm, Limb::RightArm, Limb::LeftLeg, Limb::RightLeg}) {
        const LimbJoints joints = JointsOf(limb);
        const SegmentLengths lengths = LengthsOf(limb);
        const Side side = SideOf(limb);
        // The middle joint must be set before the end joint, which is measured from it. Both
        // angles count from straight down, so turning the upper segment shifts the lower one
        // without rotating it.
        pose[joints.middle] = pose[joints.root] + placement.stature * lengths.upper * SegmentDirection(side, angles[limb].upper);
        pose[joints.end] = pose[joints.middle] + placement.stature * lengths.lower * SegmentDirection(side, angles[limb].lower);
    }
    return pose;
}

TwoBoneChain SolveTwoBones(const glm::vec2 root, const glm::vec2 target, const float firstLength, const float secondLength,
                           const glm::vec2 awayFrom) {
    const glm::vec2 toTarget = target - root;
    const float targetDistance = glm::length(toTarget);
    // A target on top of the root gives no direction to normalise. The chain then points away from
    // `awayFrom`, or straight down if that point coincides with the root too.
    glm::vec2 direction{0.0f, 1.0f};
    if (targetDistance > 1e-6f) direction = toTarget / targetDistance;
    else if (glm::length(root - awayFrom) > 1e-6f) direction = glm::normalize(root - awayFrom);

    // Out of reach: stretch towards the target; too close: fold as far as the bones allow.
    const float shortest = std::abs(firstLength - secondLength);
    // Bones of 3 and 2 can span distances from 1 to 5, so a target 9 away is treated as 5 away and
    // one at 0.5 as 1.
    const float distance = std::clamp(targetDistance, shortest, firstLength + secondLength);
    // Law of cosines: how far along the root-target line the middle joint's foot lies. Bones of 5
    // and 5 with distance 6 give 3, and then an offset of 4 from the line. The zero case arises
    // with equal bones folded back onto the root and avoids a division by zero.
    const float alongFirst = distance > 1e-6f
        ? (firstLength * firstLength - secondLength * secondLength + distance * distance) / (2.0f * distance)
        : 0.0f;
    // At full stretch rounding can push the difference just below zero, which would make the
    // square root NaN.
    const float offLine = std::sqrt(std::max(firstLength * firstLength - alongFirst * alongFirst, 0.0f));
    const glm::vec2 normal{-direction.y, direction.x};  // Cross(direction, normal) > 0
    // A positive cross product puts `awayFrom` on the normal's side, so the middle joint goes to
    // the opposite one. If `awayFrom` is exactly on the line, the bend follows the normal.
    const float bendSign = Cross(direction, awayFrom - root) > 0.0f ? -1.0f : 1.0f;

    TwoBoneChain chain;
    chain.middle = root + direction * alongFirst + normal * (bendSign * offLine);
    chain.end = root + direction * distance;
    return chain;
}

// Reads the limb's root and, for arms, the nose or, for legs, both hips from the pose, so these
// must be in place first. Afterwards the end joint may differ from `target` if the bones cannot
// span the distance.
void Reach(Pose& pose, const Limb limb, const glm::vec2 target) {
    const LimbJoints joints = JointsOf(limb);
    const SegmentLengths lengths = LengthsOf(limb);
    const float stature = pose.placement.stature;
    glm::vec2 awayFrom = pose[Joint::Nose];
    if (!IsArm(limb)) {
        const glm::vec2 hipCentre = 0.5f * (pose[Joint::LeftHip] + pose[Joint::RightHip]);
        awayFrom = hipCentre + glm::vec2{0.0f, stature * Proportions::ThighLength};
    }
    const TwoBoneChain chain = SolveTwoBones(pose[joints.root], target, stature * lengths.upper, stature * lengths.lower, awayFrom);
    pose[joints.middle] = chain.middle;
    pose[joints.end] = chain.end;
}

// Undoes SegmentDirection: multiplying x by the side's sign removes the mirroring before atan2.
// Results lie between -180 and 180, so a segment posed at 190 degrees reads back as -170. Lengths
// drop out, so the stature does not matter.
LimbAngles AnglesOf(const Pose& pose, const Limb limb) {
    const LimbJoints joints = JointsOf(limb);
    const float sign = OutwardSign(SideOf(limb));
    const auto angleOf = [sign](const glm::vec2 segment) {
        return glm::degrees(std::atan2(sign * segment.x, segment.y));
    };
    return {angleOf(pose[joints.middle] - pose[joints.root]), angleOf(pose[joints.end] - pose[joints.middle])};
}

}  // namespace Kinetra::Testing::Simulation
