// Script names of joints and limbs.
#include "testing/simulation/joint.h"

namespace Kinetra::Testing::Simulation {

namespace {
// Maps joints and limbs to script names through tables indexed by the enum values, so the entries
// must keep the enums' order.
constexpr std::array<std::string_view, JointCount> jointNames = {
    "nose", "leftShoulder", "leftElbow", "leftWrist", "rightShoulder", "rightElbow", "rightWrist",
    "leftHip", "leftKnee", "leftAnkle", "rightHip", "rightKnee", "rightAnkle",
};
constexpr std::array<std::string_view, LimbCount> limbNames = {"leftArm", "rightArm", "leftLeg", "rightLeg"};
}  // namespace

// `at` throws std::out_of_range for a value cast from outside the enum.
std::string_view NameOf(const Joint joint) { return jointNames.at(IndexOf(joint)); }
std::string_view NameOf(const Limb limb) { return limbNames.at(IndexOf(limb)); }

// Needs an exact match, including case; an unknown name gives nullopt.
std::optional<Joint> JointNamed(const std::string_view name) {
    for (std::size_t index = 0; index < JointCount; ++index) {
        if (jointNames[index] == name) return static_cast<Joint>(index);
    }
    return std::nullopt;
}

}  // namespace Kinetra::Testing::Simulation
