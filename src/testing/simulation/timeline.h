// One person's keyframed poses over time. Between keyframes the torso joints move in straight lines
// and every limb segment turns (the shorter way round) and stretches from its parent joint, so limbs
// keep their length as they swing; before the first and after the last keyframe the pose holds.
#pragma once

#include <vector>

#include "testing/simulation/pose.h"

namespace Kinetra::Testing::Simulation {

// How a keyframe is approached from the one before it.
enum class Easing { Linear, Smooth };

struct Keyframe {
    double time = 0.0;  // seconds
    Pose pose;
    Easing easing = Easing::Linear;
};

// `fraction` 0 gives `from`, 1 gives `to`; placement (floor point, stature) blends linearly.
// Segments more than 180 degrees apart take the shorter turn: add a keyframe between to go the long way.
Pose InterpolatePoses(const Pose& from, const Pose& to, float fraction);

class Timeline {
public:
    // Keyframes in increasing time order; at least one (std::invalid_argument otherwise).
    explicit Timeline(std::vector<Keyframe> keyframes);

    Pose At(double seconds) const;
    double StartTime() const { return keyframes_.front().time; }
    double EndTime() const { return keyframes_.back().time; }
    const std::vector<Keyframe>& Keyframes() const { return keyframes_; }

private:
    std::vector<Keyframe> keyframes_;
};

}  // namespace Kinetra::Testing::Simulation
