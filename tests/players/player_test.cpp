#include <gtest/gtest.h>

#include "engine/log.h"
#include "engine/world.h"
#include "players/player.h"

namespace {

using Kinetra::Core::BodyTracking::BodyPointType;
using Kinetra::Core::BodyTracking::TrackedSkeletalPoints;
using Kinetra::Core::BodyTracking::UIPointType;
using Kinetra::Core::Colors::ColorName;
using Kinetra::Core::Player::Player;

// Limb ends at (x + 0.01 k, y) for limb k, head above, hips below; all with the given confidence.
TrackedSkeletalPoints Skeleton(float x, float y, float confidence = 1.0f) {
    TrackedSkeletalPoints skeleton;
    for (int limb = 0; limb < 4; ++limb)
        skeleton.SetPoint(static_cast<UIPointType>(limb), glm::vec3(x + 0.01f * static_cast<float>(limb), y, confidence));
    skeleton.SetPoint(BodyPointType::Head, glm::vec3(x, y - 0.3f, confidence));
    skeleton.SetPoint(BodyPointType::LeftHip, glm::vec3(x - 0.05f, y + 0.1f, confidence));
    skeleton.SetPoint(BodyPointType::RightHip, glm::vec3(x + 0.05f, y + 0.1f, confidence));
    return skeleton;
}

// Update k (k = 1..count) puts the limb ends at x = k / 100, time stamp k / 10.
void Feed(Player& player, int count, float confidence = 1.0f) {
    for (int update = 1; update <= count; ++update)
        player.SetPosition(Skeleton(static_cast<float>(update) / 100.0f, 0.5f, confidence), static_cast<float>(update) / 10.0f);
}

TEST(Player, StartsEmptyWithoutColoursOrTracking) {
    const Player player(1);
    EXPECT_EQ(player.PlayerIndex(), 1);
    EXPECT_EQ(player.currentSkeletonIndex, -1);
    EXPECT_EQ(player.calibratedScale, 1.0f);
    for (const auto& point : player.AllPoints()) {
        EXPECT_FALSE(point.HasTracking());
        EXPECT_FALSE(point.HasColorAssignment());
        EXPECT_EQ(point.ColorName(), ColorName::White);
        EXPECT_EQ(point.PlayerIndex(), 1);
    }
    EXPECT_EQ(player.AllPoints()[2].PointType(), UIPointType::LeftFoot);
    EXPECT_FALSE(player.ShouldHide());
}

TEST(Player, TrackingNeedsMeanConfidenceAboveAQuarterOverTheHistory) {
    struct Case {
        int updates;
        bool tracked;
    };
    for (const auto& [updates, tracked] : {Case{7, false}, Case{8, true}, Case{30, true}}) {
        Player player(0);
        Feed(player, updates);
        for (int limb = 0; limb < 4; ++limb) EXPECT_EQ(player.HasTracking(static_cast<UIPointType>(limb)), tracked) << updates;
    }
}

TEST(Player, UnchangedSkeletonsAreNotRecorded) {
    Player player(0);
    int raised = 0;
    player.onCurrentPositionUpdated.Subscribe([&](const Player::LimbPoints&) { ++raised; });
    // The cleared history holds zeros: a skeleton with every limb end at (0, 0) is no change.
    TrackedSkeletalPoints atOrigin;
    for (int limb = 0; limb < 4; ++limb) atOrigin.SetPoint(static_cast<UIPointType>(limb), glm::vec3(0.0f, 0.0f, 1.0f));
    player.SetPosition(atOrigin, 1.0f);
    EXPECT_EQ(raised, 0);
    EXPECT_EQ(player.GetCurrentPositionConfidence(UIPointType::LeftHand), 0.0f);

    const auto skeleton = Skeleton(0.4f, 0.5f);
    player.SetPosition(skeleton, 2.0f);
    player.SetPosition(skeleton, 3.0f);
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(player.GetCurrentPositionTimestamp(), 2.0f);
    EXPECT_EQ(player.GetPositionForBoneInHistory(UIPointType::LeftHand, 1), glm::vec2(0.0f));
}

TEST(Player, HistoryAgesAreClamped) {
    Player player(0);
    Feed(player, 40);
    // Newest is update 40, age 29 is update 11.
    EXPECT_FLOAT_EQ(player.GetPositionForBoneInHistory(UIPointType::LeftHand, 45).x, 0.11f);
    EXPECT_FLOAT_EQ(player.GetPositionForBoneInHistory(UIPointType::LeftHand, -3).x, 0.40f);
    EXPECT_FLOAT_EQ(player.GetTimestampInHistory(100), 1.1f);
    EXPECT_FLOAT_EQ(player.GetHeadDataInHistory(29).x, 0.11f);
    EXPECT_FLOAT_EQ(player.GetHipDataInHistory(1, false).x, 0.39f + 0.05f);
    EXPECT_FLOAT_EQ(player.GetHipDataInHistory(1, true).x, 0.39f - 0.05f);
    EXPECT_FLOAT_EQ(player.GetPositionConfidenceInHistory(UIPointType::RightFoot, 29), 1.0f);
}

TEST(Player, DeltasAndVelocitiesReadTheRightAges) {
    Player player(0);
    Feed(player, 40);
    const auto x = [](glm::vec2 value) { return value.x; };
    EXPECT_NEAR(x(player.GetLatestPositionDeltaForBone(UIPointType::RightHand)), 0.01f, 1e-6f);
    EXPECT_NEAR(x(player.GetPositionDeltaForBoneAcrossNFrames(UIPointType::RightHand, 0)), 0.01f, 1e-6f);
    EXPECT_NEAR(x(player.GetPositionDeltaForBoneAcrossNFrames(UIPointType::RightHand, 50)), 0.29f, 1e-6f);
    // Older minus newer: negative while the limb moves right.
    EXPECT_NEAR(x(player.GetPositionDeltaForBoneBetweenFrames(UIPointType::RightHand, 40)), -0.01f, 1e-6f);
    EXPECT_NEAR(x(player.GetVelocityVectorForBoneAtFrame(UIPointType::RightHand, -5)), 0.1f, 1e-4f);
    EXPECT_NEAR(player.GetInstantaneousSpeedForBoneAtFrame(UIPointType::RightHand, 3), 0.1f, 1e-4f);
    EXPECT_NEAR(player.GetDistanceBetweenBones(UIPointType::LeftHand, UIPointType::RightFoot), 0.03f, 1e-6f);
}

TEST(Player, FilteredPositionWeighsTheNewestFourEntries) {
    Player player(0);
    Feed(player, 4);  // x of ages 0..3: 0.04, 0.03, 0.02, 0.01
    const float expected = 0.5f * 0.04f + 0.25f * 0.03f + 0.125f * 0.02f + 0.125f * 0.01f;
    EXPECT_NEAR(player.GetCurrentFilteredPositionForBone(UIPointType::LeftHand).x, expected, 1e-6f);
    EXPECT_NEAR(player.AllPoints()[0].NormalizedPosition().x, expected, 1e-6f);
    // A window of 0 is the newest entry alone.
    EXPECT_NEAR(player.GetExponentialSmoothedPositionForBone(UIPointType::LeftHand, 0).x, 0.04f, 1e-6f);
}

TEST(Player, ColourCompletenessDependsOnTheBodyMode) {
    Player player(0);
    player.calibratedColorIndexes = {0, 1, -1, -1};
    EXPECT_TRUE(player.HasColorIndexes(true));
    EXPECT_FALSE(player.HasColorIndexes(false));
    player.calibratedColorIndexes = {0, 1, 4, 5};
    EXPECT_TRUE(player.HasColorIndexes(false));
    EXPECT_EQ(player.AllPoints()[3].ColorName(), ColorName::Purple);
    player.ClearColorCalibrationIndexes();
    EXPECT_FALSE(player.HasColorIndexes(true));
}

TEST(Player, ClearingPositionsKeepsTheHips) {
    Player player(0);
    Feed(player, 10);
    player.calibratedColorIndexes = {0, 1, 4, 5};
    player.ClearPositionData();
    EXPECT_EQ(player.GetCurrentHeadData(), glm::vec3(0.0f));
    EXPECT_EQ(player.GetCurrentPositionConfidence(UIPointType::LeftHand), 0.0f);
    EXPECT_EQ(player.GetCurrentPositionTimestamp(), 0.0f);
    EXPECT_FLOAT_EQ(player.GetCurrentHipData(true).x, 0.10f - 0.05f);
    EXPECT_TRUE(player.HasColorIndexes(false));
    player.ResetAllData();
    EXPECT_FALSE(player.HasColorIndexes(true));
}

TEST(Player, HidesAfterFifteenFramesWithoutASkeletonUntilTheNextUpdate) {
    Player player(0);
    Feed(player, 1);
    for (int frame = 0; frame < 14; ++frame) player.CountFrameWithoutSkeleton();
    EXPECT_FALSE(player.ShouldHide());
    player.CountFrameWithoutSkeleton();
    EXPECT_TRUE(player.ShouldHide());
    player.SetPosition(Skeleton(0.7f, 0.5f), 5.0f);
    EXPECT_FALSE(player.ShouldHide());
}

TEST(Player, HeadHipsFeetRatio) {
    Player player(0);
    TrackedSkeletalPoints skeleton;
    skeleton.SetPoint(BodyPointType::Head, glm::vec3(0.5f, 0.1f, 1.0f));
    skeleton.SetPoint(BodyPointType::LeftHip, glm::vec3(0.45f, 0.5f, 1.0f));
    skeleton.SetPoint(BodyPointType::RightHip, glm::vec3(0.55f, 0.5f, 1.0f));
    skeleton.SetPoint(BodyPointType::LeftFoot, glm::vec3(0.4f, 0.9f, 1.0f));
    skeleton.SetPoint(BodyPointType::RightFoot, glm::vec3(0.6f, 0.9f, 1.0f));
    player.SetPosition(skeleton, 0.0f);
    EXPECT_NEAR(player.GetHeadHipsFeetRatio(), 2.0f, 1e-5f);
}

TEST(Player, TimestampsComeFromTheWorldsScaledTime) {
    Engine::World world;
    world.Step(0.25);
    world.Step(0.25);
    Player player(0);
    player.SetPosition(Skeleton(0.3f, 0.5f));
    EXPECT_FLOAT_EQ(player.GetCurrentPositionTimestamp(), static_cast<float>(world.Time().time));
    EXPECT_GT(player.GetCurrentPositionTimestamp(), 0.0f);
}

TEST(Player, DebugPrintWritesOneLinePerAge) {
    Player player(0);
    Feed(player, 2);
    Engine::LogCapture log;
    player.DebugPrintHistories();
    const auto lines = log.Texts(Engine::LogLevel::Warning);
    ASSERT_EQ(lines.size(), 31u);
    EXPECT_EQ(lines[0], " --- Position History ---");
    EXPECT_EQ(lines[1].rfind("Points ::", 0), 0u);
    EXPECT_NE(lines[1].find("::: 0.2"), std::string::npos);
}

}  // namespace
