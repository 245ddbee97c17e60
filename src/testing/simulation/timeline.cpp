// Evaluating a keyframed pose timeline.
#include "testing/simulation/timeline.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include <glm/geometric.hpp>

namespace Kinetra::Testing::Simulation {

namespace {

glm::vec2 Mix(const glm::vec2 from, const glm::vec2 to, const float fraction) { return from + (to - from) * fraction; }

// Blends two segment vectors by angle and length rather than by their ends.
glm::vec2 MixSegment(const glm::vec2 from, const glm::vec2 to, const float fraction) {
    constexpr float pi = std::numbers::pi_v<float>;
    const float fromAngle = std::atan2(from.y, from.x);
    // The raw difference can lie beyond half a turn either way, so it is wrapped once to the
    // shorter way. From 170 to -170 degrees it is -340, which becomes 20, and halfway the segment
    // points at 180 degrees.
    float turn = std::atan2(to.y, to.x) - fromAngle;
    if (turn > pi) turn -= 2.0f * pi;
    if (turn < -pi) turn += 2.0f * pi;
    const float angle = fromAngle + turn * fraction;
    // Length blends separately from angle. Blending the ends of two unit vectors 90 degrees apart
    // would shrink the segment to about 0.71 halfway.
    const float length = glm::length(from) + (glm::length(to) - glm::length(from)) * fraction;
    return length * glm::vec2{std::cos(angle), std::sin(angle)};
}

float Eased(const float fraction, const Easing easing) {
    switch (easing) {
    case Easing::Linear: return fraction;
    // Starts and ends with zero speed while keeping 0, 0.5 and 1 in place; a fraction of 0.25
    // becomes about 0.16.
    case Easing::Smooth: return fraction * fraction * (3.0f - 2.0f * fraction);
    }
    return fraction;
}

}  // namespace

Pose InterpolatePoses(const Pose& from, const Pose& to, const float fraction) {
    Pose pose;
    pose.placement.floor = Mix(from.placement.floor, to.placement.floor, fraction);
    pose.placement.stature = from.placement.stature + (to.placement.stature - from.placement.stature) * fraction;
    // These joints must be set first, because the limbs below are built outward from them in the
    // new pose.
    for (const Joint joint : {Joint::Nose, Joint::LeftShoulder, Joint::RightShoulder, Joint::LeftHip, Joint::RightHip}) {
        pose[joint] = Mix(from[joint], to[joint], fraction);
    }
    for (const Limb limb : {Limb::LeftArm, Limb::RightArm, Limb::LeftLeg, Limb::RightLeg}) {
        const LimbJoints joints = JointsOf(limb);
        // The middle joint is placed from the blended root, and the end joint from the blended
        // middle, so the order of these two lines matters.
        pose[joints.middle] = pose[joints.root] + MixSegment(from[joints.middle] - from[joints.root], to[joints.middle] - to[joints.root], fraction);
        pose[joints.end] = pose[joints.middle] + MixSegment(from[joints.end] - from[joints.middle], to[joints.end] - to[joints.middle], fraction);
    }
    return pose;
}

Timeline::Timeline(std::vector<Keyframe> keyframes) : keyframes_(std::move(keyframes)) {
    if (keyframes_.empty()) throw std::invalid_argument("A timeline needs at least one keyframe");
    // Two keyframes with equal times pass this check and make the pose jump at that moment.
    const bool ordered = std::is_sorted(keyframes_.begin(), keyframes_.end(),
                                        [](const Keyframe& first, const Keyframe& second) { return first.time < second.time; });
    if (!ordered) throw std::invalid_argument("Timeline keyframes must be in time order");
}

Pose Timeline::At(const double seconds) const {
    // These two early returns also guarantee that the search below finds a keyframe with another
    // one before it, so `next` and `next - 1` are both valid.
    if (seconds <= keyframes_.front().time) return keyframes_.front().pose;
    if (seconds >= keyframes_.back().time) return keyframes_.back().pose;
    // Finds the first keyframe strictly later than `seconds`. A time that falls exactly on a
    // keyframe therefore starts the following span at fraction 0.
    const auto next = std::upper_bound(keyframes_.begin(), keyframes_.end(), seconds,
                                       [](const double time, const Keyframe& keyframe) { return time < keyframe.time; });
    const Keyframe& after = *next;
    const Keyframe& before = *(next - 1);
    const double span = after.time - before.time;
    // With keyframes at 1 s and 3 s, a time of 1.5 s gives 0.25.
    const float fraction = span > 0.0 ? static_cast<float>((seconds - before.time) / span) : 1.0f;
    // The easing comes from the later keyframe, as it describes how that one is approached.
    return InterpolatePoses(before.pose, after.pose, Eased(fraction, after.easing));
}

}  // namespace Kinetra::Testing::Simulation
