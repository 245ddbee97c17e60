// Poses by angles and by reaching: segment lengths, directions, and which way elbows and knees bend.
#include "testing/simulation/pose.h"

#include <cmath>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "testing/simulation/body_proportions.h"

namespace Kinetra::Testing::Simulation {
namespace {

namespace Proportions = BodyProportions;

constexpr Placement placement{{320.0f, 450.0f}, 300.0f};

float Cross(const glm::vec2 a, const glm::vec2 b) { return a.x * b.y - a.y * b.x; }

TEST(PoseFromAngles, GivesStandardSegmentLengthsForAnyAngles) {
    BodyAngles angles;
    angles[Limb::LeftArm] = {37.0f, 151.0f};
    angles[Limb::RightArm] = {-20.0f, 95.0f};
    angles[Limb::LeftLeg] = {60.0f, -10.0f};
    angles[Limb::RightLeg] = {15.0f, 170.0f};
    const Pose pose = PoseFromAngles(placement, angles);
    for (const Limb limb : {Limb::LeftArm, Limb::RightArm}) {
        const LimbJoints joints = JointsOf(limb);
        EXPECT_NEAR(glm::length(pose[joints.middle] - pose[joints.root]), 300.0f * Proportions::UpperArmLength, 1e-3f) << NameOf(limb);
        EXPECT_NEAR(glm::length(pose[joints.end] - pose[joints.middle]), 300.0f * Proportions::ForearmLength, 1e-3f) << NameOf(limb);
    }
    for (const Limb limb : {Limb::LeftLeg, Limb::RightLeg}) {
        const LimbJoints joints = JointsOf(limb);
        EXPECT_NEAR(glm::length(pose[joints.middle] - pose[joints.root]), 300.0f * Proportions::ThighLength, 1e-3f) << NameOf(limb);
        EXPECT_NEAR(glm::length(pose[joints.end] - pose[joints.middle]), 300.0f * Proportions::ShinLength, 1e-3f) << NameOf(limb);
    }
}

TEST(PoseFromAngles, PlacesTheTorsoByStatureAndTurnsLimbsOutwardsOnBothSides) {
    BodyAngles angles;
    angles[Limb::LeftArm] = {90.0f, 180.0f};
    angles[Limb::RightArm] = {90.0f, 0.0f};
    const Pose pose = PoseFromAngles(placement, angles);
    EXPECT_NEAR(pose[Joint::Nose].x, 320.0f, 1e-3f);
    EXPECT_NEAR(pose[Joint::Nose].y, 450.0f - 300.0f * Proportions::NoseHeight, 1e-3f);
    // The person's left is on the image's right.
    EXPECT_GT(pose[Joint::LeftShoulder].x, pose[Joint::RightShoulder].x);
    EXPECT_GT(pose[Joint::LeftHip].x, pose[Joint::RightHip].x);
    // Left upper arm straight out to the image's right, forearm straight up.
    EXPECT_NEAR(pose[Joint::LeftElbow].y, pose[Joint::LeftShoulder].y, 1e-3f);
    EXPECT_GT(pose[Joint::LeftElbow].x, pose[Joint::LeftShoulder].x);
    EXPECT_NEAR(pose[Joint::LeftWrist].x, pose[Joint::LeftElbow].x, 1e-3f);
    EXPECT_LT(pose[Joint::LeftWrist].y, pose[Joint::LeftElbow].y);
    // Right upper arm straight out to the image's left, forearm hanging.
    EXPECT_LT(pose[Joint::RightElbow].x, pose[Joint::RightShoulder].x);
    EXPECT_GT(pose[Joint::RightWrist].y, pose[Joint::RightElbow].y);
}

TEST(AnglesOf, ReadsBackTheAnglesAPoseWasBuiltWith) {
    BodyAngles angles;
    angles[Limb::LeftArm] = {135.0f, 170.0f};
    angles[Limb::RightLeg] = {-25.0f, 40.0f};
    const Pose pose = PoseFromAngles(placement, angles);
    EXPECT_NEAR(AnglesOf(pose, Limb::LeftArm).upper, 135.0f, 1e-2f);
    EXPECT_NEAR(AnglesOf(pose, Limb::LeftArm).lower, 170.0f, 1e-2f);
    EXPECT_NEAR(AnglesOf(pose, Limb::RightLeg).upper, -25.0f, 1e-2f);
    EXPECT_NEAR(AnglesOf(pose, Limb::RightLeg).lower, 40.0f, 1e-2f);
}

// Where the elbow or knee must end up relative to the root-to-target line, seen from the image.
enum class Bend { Outward, Downward, Upward };

struct ReachCase {
    const char* name;
    Limb limb;
    glm::vec2 target;  // figure units relative to the floor point: x towards the person's left, y up
    Bend bend;
};

class ReachTable : public testing::TestWithParam<ReachCase> {};

TEST_P(ReachTable, PutsTheEndOnTheTargetAndBendsTheNaturalWay) {
    const ReachCase& testCase = GetParam();
    Pose pose = PoseFromAngles(placement);
    const glm::vec2 target = placement.ToImage(testCase.target);
    Reach(pose, testCase.limb, target);
    const LimbJoints joints = JointsOf(testCase.limb);
    const bool arm = IsArm(testCase.limb);
    const float upper = 300.0f * (arm ? Proportions::UpperArmLength : Proportions::ThighLength);
    const float lower = 300.0f * (arm ? Proportions::ForearmLength : Proportions::ShinLength);

    EXPECT_NEAR(pose[joints.end].x, target.x, 1e-2f);
    EXPECT_NEAR(pose[joints.end].y, target.y, 1e-2f);
    EXPECT_NEAR(glm::length(pose[joints.middle] - pose[joints.root]), upper, 1e-2f);
    EXPECT_NEAR(glm::length(pose[joints.end] - pose[joints.middle]), lower, 1e-2f);

    // The middle joint's offset from the straight root-target line, in image axes.
    const glm::vec2 root = pose[joints.root];
    const glm::vec2 lineDirection = glm::normalize(target - root);
    const glm::vec2 offset = (pose[joints.middle] - root) - glm::dot(pose[joints.middle] - root, lineDirection) * lineDirection;
    const float outward = SideOf(testCase.limb) == Side::Left ? offset.x : -offset.x;
    switch (testCase.bend) {
    case Bend::Outward: EXPECT_GT(outward, 5.0f); break;
    case Bend::Downward: EXPECT_GT(offset.y, 5.0f); break;
    case Bend::Upward: EXPECT_LT(offset.y, -5.0f); break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReachTable,
    testing::Values(
        // Hands on hips: elbows out.
        ReachCase{"LeftHandOnHip", Limb::LeftArm, {0.13f, 0.56f}, Bend::Outward},
        ReachCase{"RightHandOnHip", Limb::RightArm, {-0.13f, 0.56f}, Bend::Outward},
        // A hand raised above the shoulder: elbow out, not across the face.
        ReachCase{"LeftHandAboveShoulder", Limb::LeftArm, {0.12f, 1.05f}, Bend::Outward},
        ReachCase{"RightHandAboveShoulder", Limb::RightArm, {-0.12f, 1.05f}, Bend::Outward},
        // A hand at shoulder height out to the side: elbow below.
        ReachCase{"LeftHandSideways", Limb::LeftArm, {0.35f, 0.815f}, Bend::Downward},
        ReachCase{"RightHandSideways", Limb::RightArm, {-0.35f, 0.815f}, Bend::Downward},
        // A hand across the chest to the other side: elbow below.
        ReachCase{"LeftHandAcrossChest", Limb::LeftArm, {-0.08f, 0.74f}, Bend::Downward},
        // A foot lifted sideways to hip height: knee up.
        ReachCase{"LeftFootSideways", Limb::LeftLeg, {0.38f, 0.45f}, Bend::Upward},
        ReachCase{"RightFootSideways", Limb::RightLeg, {-0.38f, 0.45f}, Bend::Upward},
        // A foot under the hip, raised (a squat or a knee lift): knee out.
        ReachCase{"LeftFootRaisedBelowHip", Limb::LeftLeg, {0.07f, 0.25f}, Bend::Outward},
        ReachCase{"RightFootRaisedBelowHip", Limb::RightLeg, {-0.07f, 0.25f}, Bend::Outward}),
    [](const testing::TestParamInfo<ReachCase>& param) { return std::string(param.param.name); });

TEST(Reach, StretchesStraightTowardsATargetOutOfReach) {
    Pose pose = PoseFromAngles(placement);
    const glm::vec2 shoulder = pose[Joint::RightShoulder];
    const glm::vec2 farAway = shoulder + glm::vec2{-400.0f, -300.0f};
    Reach(pose, Limb::RightArm, farAway);
    const glm::vec2 direction = glm::normalize(farAway - shoulder);
    const float armLength = 300.0f * (Proportions::UpperArmLength + Proportions::ForearmLength);
    EXPECT_NEAR(glm::length(pose[Joint::RightWrist] - shoulder), armLength, 1e-2f);
    EXPECT_NEAR(Cross(direction, pose[Joint::RightWrist] - shoulder), 0.0f, 1e-2f);
    EXPECT_NEAR(Cross(direction, pose[Joint::RightElbow] - shoulder), 0.0f, 1e-2f);
}

TEST(SolveTwoBones, FoldsAsFarAsTheBonesAllowForATargetAtTheRoot) {
    const TwoBoneChain chain = SolveTwoBones({0.0f, 0.0f}, {0.0f, 0.0f}, 50.0f, 30.0f, {10.0f, -10.0f});
    EXPECT_NEAR(glm::length(chain.middle), 50.0f, 1e-3f);
    EXPECT_NEAR(glm::length(chain.end - chain.middle), 30.0f, 1e-3f);
    EXPECT_NEAR(glm::length(chain.end), 20.0f, 1e-3f);
    EXPECT_FALSE(std::isnan(chain.end.x) || std::isnan(chain.middle.x));
}

}  // namespace
}  // namespace Kinetra::Testing::Simulation
