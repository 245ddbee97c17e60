// Both simulated players' bands learned by the game's managers from the drawn skeletons, placed as
// the pose model reads them and normalised as tracking publishes them.
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include <glm/geometric.hpp>

#include "band_learning.h"
#include "bands/calibration/color_band_detection_manager.h"
#include "players/player_manager.h"
#include "testing/simulation/model_reading.h"
#include "tracking/bodytracking/pose_skeleton_conversion.h"

namespace Kinetra::Testing::Simulation {
namespace {

using Core::GameManager;
using Core::BodyTracking::BodyPointType;
using Core::BodyTracking::SharedSkeletonArray;
using Core::BodyTracking::SkeletonArray;
using Core::BodyTracking::TrackedSkeletalPoints;
using Core::Calibration::ColorBandDetectionManager;
using Core::Player::PlayerManager;

// Tracking reports the hand this share of the forearm beyond the wrist.
constexpr float HandExtension = Core::BodyTracking::PoseSkeletonConversion::HandExtension;
// A confident pose model's score.
constexpr float GroundTruthConfidence = 0.9f;
// The wrists are read at the lower edge of the drawn rings. It matters: from the drawn wrist the band
// walk (30 % of the way from the extended hand to the elbow) ends 0.019 statures up the forearm, just
// short of the ring, which starts 0.02 statures up.

constexpr std::array<BodyPointType, JointCount> bodyPointOf{
    BodyPointType::Head,      BodyPointType::LeftShoulder,  BodyPointType::LeftElbow, BodyPointType::LeftHand,
    BodyPointType::RightShoulder, BodyPointType::RightElbow, BodyPointType::RightHand, BodyPointType::LeftHip,
    BodyPointType::LeftKnee,  BodyPointType::LeftFoot,      BodyPointType::RightHip,  BodyPointType::RightKnee,
    BodyPointType::RightFoot,
};

// The drawn people as the pose provider publishes them: limb ends where the model reads them,
// normalised to the image, hands extended.
SharedSkeletonArray DrawnSkeletons(const SimulatedFrame& frame, std::span<const Pose> poses) {
    auto skeletons = std::make_shared<SkeletonArray>();
    const glm::vec2 size(static_cast<float>(frame.image.width), static_cast<float>(frame.image.height));
    for (std::size_t index = 0; index < frame.people.size(); ++index) {
        const PersonGroundTruth& person = frame.people[index];
        if (!person.inPicture) continue;
        const JointPositions joints = ModelReadJoints(person.joints, poses[index].placement.stature, WristReading::RaisedToBand);
        TrackedSkeletalPoints::PointArray points{};
        for (std::size_t joint = 0; joint < JointCount; ++joint)
            points[static_cast<std::size_t>(bodyPointOf[joint])] = glm::vec3(joints[joint] / size, GroundTruthConfidence);
        const auto extend = [&](BodyPointType hand, BodyPointType elbow) {
            glm::vec3& point = points[static_cast<std::size_t>(hand)];
            point += HandExtension * (point - points[static_cast<std::size_t>(elbow)]);
        };
        extend(BodyPointType::LeftHand, BodyPointType::LeftElbow);
        extend(BodyPointType::RightHand, BodyPointType::RightElbow);
        skeletons->emplace_back(points);
    }
    return skeletons;
}

TEST(SimulatedBandLearning, BothPlayersLearnAllEightBandsInEitherBodyMode) {
    for (const auto bodyMode : {GameManager::BodyMode::FullBody, GameManager::BodyMode::ArmsOnly}) {
        SCOPED_TRACE(bodyMode == GameManager::BodyMode::FullBody ? "full body" : "arms only");
        const LearningRun run = CalibrateTwoPlayers(bodyMode, 3.0, DrawnSkeletons);
        // A colour locks once seen in 52 examined images: every image showed every band.
        EXPECT_EQ(run.framesToComplete, 52);
        EXPECT_TRUE(PlayerManager::AreAllPlayersCalibrated());
        EXPECT_TRUE(ColorBandDetectionManager::AllCalibrationsComplete());
        EXPECT_EQ(LockedColors(0), playerOneBands);
        EXPECT_EQ(LockedColors(1), playerTwoBands);
        EXPECT_EQ(ColorBandDetectionManager::calibrations[0].skeletalIndex, 0);
        EXPECT_EQ(ColorBandDetectionManager::calibrations[1].skeletalIndex, 1);
    }
}

}  // namespace
}  // namespace Kinetra::Testing::Simulation
