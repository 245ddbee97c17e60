// Keyframed poses over time: holding at the ends, limbs swinging at constant length, easing.
#include "testing/simulation/timeline.h"

#include <cmath>
#include <stdexcept>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

namespace Kinetra::Testing::Simulation {
namespace {

constexpr Placement placement{{320.0f, 450.0f}, 300.0f};

Pose ArmsAt(const float leftUpper, const float leftLower, const Placement& where = placement) {
    BodyAngles angles;
    angles[Limb::LeftArm] = {leftUpper, leftLower};
    return PoseFromAngles(where, angles);
}

void ExpectSamePose(const Pose& actual, const Pose& expected, const float tolerance = 1e-3f) {
    for (std::size_t index = 0; index < JointCount; ++index) {
        EXPECT_NEAR(actual.joints[index].x, expected.joints[index].x, tolerance) << NameOf(static_cast<Joint>(index));
        EXPECT_NEAR(actual.joints[index].y, expected.joints[index].y, tolerance) << NameOf(static_cast<Joint>(index));
    }
}

TEST(Timeline, HoldsTheFirstAndLastPoseOutsideItsKeyframes) {
    const Timeline timeline({{1.0, ArmsAt(10.0f, 10.0f)}, {2.0, ArmsAt(90.0f, 90.0f)}});
    ExpectSamePose(timeline.At(0.0), ArmsAt(10.0f, 10.0f));
    ExpectSamePose(timeline.At(1.0), ArmsAt(10.0f, 10.0f));
    ExpectSamePose(timeline.At(2.0), ArmsAt(90.0f, 90.0f));
    ExpectSamePose(timeline.At(50.0), ArmsAt(90.0f, 90.0f));
}

TEST(Timeline, SwingsLimbsByAngleSoTheyKeepTheirLength) {
    // Straight down to straight sideways: halfway is 45 degrees, not the shortened chord between the ends.
    const Timeline timeline({{0.0, ArmsAt(0.0f, 0.0f)}, {1.0, ArmsAt(90.0f, 90.0f)}});
    ExpectSamePose(timeline.At(0.5), ArmsAt(45.0f, 45.0f), 1e-2f);
    const Pose quarter = timeline.At(0.25);
    const Pose rest = ArmsAt(0.0f, 0.0f);
    EXPECT_NEAR(glm::length(quarter[Joint::LeftWrist] - quarter[Joint::LeftElbow]), glm::length(rest[Joint::LeftWrist] - rest[Joint::LeftElbow]), 1e-3f);
    EXPECT_NEAR(AnglesOf(quarter, Limb::LeftArm).upper, 22.5f, 1e-2f);
}

TEST(Timeline, TurnsSegmentsTheShorterWayRound) {
    // From 170 to -170 degrees is a 20-degree turn over the top, not 340 degrees down through the body.
    const Timeline timeline({{0.0, ArmsAt(170.0f, 170.0f)}, {1.0, ArmsAt(-170.0f, -170.0f)}});
    const LimbAngles halfway = AnglesOf(timeline.At(0.5), Limb::LeftArm);
    EXPECT_NEAR(std::abs(halfway.upper), 180.0f, 1e-2f);
    EXPECT_NEAR(std::abs(halfway.lower), 180.0f, 1e-2f);
}

TEST(Timeline, MovesThePlacementAndTorsoInStraightLines) {
    const Placement far{{100.0f, 350.0f}, 150.0f};
    const Timeline timeline({{0.0, ArmsAt(12.0f, 18.0f)}, {2.0, ArmsAt(12.0f, 18.0f, far)}});
    const Pose halfway = timeline.At(1.0);
    EXPECT_NEAR(halfway.placement.stature, 225.0f, 1e-3f);
    EXPECT_NEAR(halfway.placement.floor.x, 210.0f, 1e-3f);
    EXPECT_NEAR(halfway.placement.floor.y, 400.0f, 1e-3f);
    // Every joint of an unchanged stance, scaled about a moving floor point, lands where the blended placement puts it.
    ExpectSamePose(halfway, ArmsAt(12.0f, 18.0f, halfway.placement), 1e-2f);
}

TEST(Timeline, SmoothEasingStartsAndEndsSlowly) {
    Keyframe start{0.0, ArmsAt(0.0f, 0.0f)};
    Keyframe end{1.0, ArmsAt(90.0f, 90.0f), Easing::Smooth};
    const Timeline timeline({start, end});
    EXPECT_NEAR(AnglesOf(timeline.At(0.5), Limb::LeftArm).upper, 45.0f, 1e-2f);
    // smoothstep(0.1) = 0.028
    EXPECT_NEAR(AnglesOf(timeline.At(0.1), Limb::LeftArm).upper, 90.0f * 0.028f, 1e-2f);
    EXPECT_NEAR(AnglesOf(timeline.At(0.9), Limb::LeftArm).upper, 90.0f * 0.972f, 1e-2f);
}

TEST(Timeline, RejectsNoKeyframesAndKeyframesOutOfOrder) {
    EXPECT_THROW(Timeline({}), std::invalid_argument);
    EXPECT_THROW(Timeline({{2.0, ArmsAt(0.0f, 0.0f)}, {1.0, ArmsAt(0.0f, 0.0f)}}), std::invalid_argument);
}

}  // namespace
}  // namespace Kinetra::Testing::Simulation
