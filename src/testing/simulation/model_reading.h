// Where the pose model reads the limb ends of a drawn figure, as against where they were drawn: the
// corrections every comparison of the model's output with the simulation's ground truth shares (the
// model-accuracy tests, band learning from drawn skeletons, the tracking reports).
#pragma once

#include <glm/geometric.hpp>

#include "testing/simulation/joint.h"

namespace Kinetra::Testing::Simulation {

// The model reads the ankle this far (in statures) up the shin from the drawn shin end, where the shin
// narrows.
inline constexpr float ModelAnkleRise = 0.035f;
// It reads the wrist this far up the forearm, at the lower edge of the drawn band.
inline constexpr float ModelWristRise = 0.02f;

enum class WristReading { AsDrawn, RaisedToBand };

// The drawn joints with the ankles (and, when asked, the wrists) moved up their limb as the model reads
// them. `stature` is the figure's height in pixels.
inline JointPositions ModelReadJoints(JointPositions joints, const float stature, const WristReading wrists = WristReading::AsDrawn) {
    for (const Limb limb : {Limb::LeftArm, Limb::RightArm, Limb::LeftLeg, Limb::RightLeg}) {
        const bool arm = IsArm(limb);
        if (arm && wrists == WristReading::AsDrawn) continue;
        const LimbJoints chain = JointsOf(limb);
        const glm::vec2 along = joints[IndexOf(chain.middle)] - joints[IndexOf(chain.end)];
        if (glm::length(along) <= 0.0f) continue;
        joints[IndexOf(chain.end)] += (arm ? ModelWristRise : ModelAnkleRise) * stature * glm::normalize(along);
    }
    return joints;
}

}  // namespace Kinetra::Testing::Simulation
