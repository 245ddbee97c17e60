// Poses of a simulated person: where the figure stands and how big it is (Placement), its 13 joints
// in pixels (Pose), and three ways to set them: directly, by limb angles, or by reaching a hand or
// foot to a point in the image (two-bone inverse kinematics bending the natural way).
#pragma once

#include <array>

#include <glm/vec2.hpp>

#include "testing/simulation/joint.h"

namespace Kinetra::Testing::Simulation {

// Where a figure stands: `floor` is the point on the floor line midway between the feet (pixels,
// y down); `stature` is the figure's height in pixels. Perspective is left to the script: a person
// walking away gets a smaller stature and a floor point higher up.
struct Placement {
    glm::vec2 floor{320.0f, 450.0f};
    float stature = 330.0f;

    // A point of the figure's own space (stature units, y up, x towards the person's left) in pixels.
    glm::vec2 ToImage(glm::vec2 figurePoint) const;
};

struct Pose {
    Placement placement;
    JointPositions joints{};

    glm::vec2& operator[](const Joint joint) { return joints[IndexOf(joint)]; }
    const glm::vec2& operator[](const Joint joint) const { return joints[IndexOf(joint)]; }
};

// Angles in degrees from straight down, each segment's own direction in the image (not relative to
// its parent); positive turns the segment outwards, away from the body's midline, on either side:
// 90 points sideways, 180 straight up.
struct LimbAngles {
    float upper = 0.0f;  // upper arm or thigh
    float lower = 0.0f;  // forearm or shin
};

struct BodyAngles {
    std::array<LimbAngles, LimbCount> limbs{{{12.0f, 18.0f}, {12.0f, 18.0f}, {4.0f, 3.0f}, {4.0f, 3.0f}}};

    LimbAngles& operator[](const Limb limb) { return limbs[IndexOf(limb)]; }
    const LimbAngles& operator[](const Limb limb) const { return limbs[IndexOf(limb)]; }
};

// The standard figure at `placement` with its limbs at `angles` (BodyAngles{} is a relaxed stance).
Pose PoseFromAngles(const Placement& placement, const BodyAngles& angles = {});

// The joints of one two-bone chain.
struct TwoBoneChain {
    glm::vec2 middle{};
    glm::vec2 end{};
};

// Puts the chain's end on `target` when reachable; otherwise as near as the bone lengths allow, on the
// line from the root towards the target. Of the two bends, the one whose middle joint lies on the far
// side of the root-target line from `awayFrom` is taken.
TwoBoneChain SolveTwoBones(glm::vec2 root, glm::vec2 target, float firstLength, float secondLength, glm::vec2 awayFrom);

// Moves a wrist or an ankle to `target` (pixels) with the standard segment lengths, keeping the root.
// Elbows bend away from the head (out and down, as when the hands rest on the hips or wave);
// knees bend away from a point low on the midline (outwards, and up when the foot is raised sideways).
void Reach(Pose& pose, Limb limb, glm::vec2 target);

// The angles of one limb's segments as PoseFromAngles counts them.
LimbAngles AnglesOf(const Pose& pose, Limb limb);

}  // namespace Kinetra::Testing::Simulation
