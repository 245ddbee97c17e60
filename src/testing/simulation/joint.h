// The 13 joints a simulated person has and reports as ground truth, in the order of the game's
// skeletons (nose, then each arm shoulder-elbow-wrist, left first, then each leg hip-knee-ankle).
// "Left" is the person's own left, which faces the camera and so lies on the image's right.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include <glm/vec2.hpp>

namespace Kinetra::Testing::Simulation {

enum class Joint {
    Nose,
    LeftShoulder,
    LeftElbow,
    LeftWrist,
    RightShoulder,
    RightElbow,
    RightWrist,
    LeftHip,
    LeftKnee,
    LeftAnkle,
    RightHip,
    RightKnee,
    RightAnkle,
};

inline constexpr std::size_t JointCount = 13;

// Joint positions in image pixels (x right, y down), indexed by Joint.
using JointPositions = std::array<glm::vec2, JointCount>;

enum class Side { Left, Right };

// A limb is the two-bone chain from a shoulder or hip to a wrist or ankle.
enum class Limb { LeftArm, RightArm, LeftLeg, RightLeg };

inline constexpr std::size_t LimbCount = 4;

struct LimbJoints {
    Joint root = Joint::LeftShoulder;  // shoulder or hip
    Joint middle = Joint::LeftElbow;   // elbow or knee
    Joint end = Joint::LeftWrist;      // wrist or ankle
};

constexpr LimbJoints JointsOf(const Limb limb) {
    switch (limb) {
    case Limb::LeftArm: return {Joint::LeftShoulder, Joint::LeftElbow, Joint::LeftWrist};
    case Limb::RightArm: return {Joint::RightShoulder, Joint::RightElbow, Joint::RightWrist};
    case Limb::LeftLeg: return {Joint::LeftHip, Joint::LeftKnee, Joint::LeftAnkle};
    case Limb::RightLeg: return {Joint::RightHip, Joint::RightKnee, Joint::RightAnkle};
    }
    return {};
}

constexpr Side SideOf(const Limb limb) { return limb == Limb::LeftArm || limb == Limb::LeftLeg ? Side::Left : Side::Right; }
constexpr bool IsArm(const Limb limb) { return limb == Limb::LeftArm || limb == Limb::RightArm; }

constexpr std::size_t IndexOf(const Joint joint) { return static_cast<std::size_t>(joint); }
constexpr std::size_t IndexOf(const Limb limb) { return static_cast<std::size_t>(limb); }

// Names as scripts write them: "nose", "leftShoulder", ... "rightAnkle"; "leftArm" ... "rightLeg".
std::string_view NameOf(Joint joint);
std::string_view NameOf(Limb limb);
std::optional<Joint> JointNamed(std::string_view name);

}  // namespace Kinetra::Testing::Simulation
