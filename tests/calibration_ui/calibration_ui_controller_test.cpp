#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "calibration_ui/calibration_ui_controller.h"
#include "players/player.h"

namespace Kinetra::Core::Calibration {
namespace {

using BodyTracking::BodyPointType;
using BodyTracking::TrackedSkeletalPoints;
using BodyTracking::UIPointType;
using B = HeightBucket;

TEST(HeightBuckets, TheTallestIsTallAndOthersMoveOnlyPastTheStickiness) {
    struct Row {
        const char* name;
        std::vector<float> heights;
        std::vector<B> current;
        std::optional<std::vector<B>> expected;
    };
    const Row rows[] = {
        {"equal heights", {1.0f, 1.0f}, {B::Tall, B::Tall}, std::vector{B::Tall, B::Tall}},
        {"a tie keeps the lower index tallest", {1.0f, 1.0f}, {B::Medium, B::Medium}, std::vector{B::Tall, B::Tall}},
        {"0.94 stays Tall (d -0.01)", {1.0f, 0.94f}, {B::Tall, B::Tall}, std::vector{B::Tall, B::Tall}},
        {"0.92 becomes Medium (d -0.03)", {1.0f, 0.92f}, {B::Tall, B::Tall}, std::vector{B::Tall, B::Medium}},
        {"0.80 drops straight to Short", {1.0f, 0.80f}, {B::Tall, B::Tall}, std::vector{B::Tall, B::Short}},
        {"0.84 stays Medium", {1.0f, 0.84f}, {B::Tall, B::Medium}, std::vector{B::Tall, B::Medium}},
        {"0.86 stays Short", {1.0f, 0.86f}, {B::Tall, B::Short}, std::vector{B::Tall, B::Short}},
        {"0.88 rises to Medium", {1.0f, 0.88f}, {B::Tall, B::Short}, std::vector{B::Tall, B::Medium}},
        {"the second player tallest", {0.9f, 1.0f}, {B::Tall, B::Medium}, std::vector{B::Medium, B::Tall}},
        {"no height: skipped", {0.0f, -0.1f}, {B::Tall, B::Short}, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(UpdateHeightBuckets(row.heights, row.current), row.expected);
    }
}

// Image y grows downwards: the feet have the larger y. Measured the other way round, the shortest
// person would count as the tallest.
TEST(HeightBuckets, HeightIsMeasuredDownwardsFromTheHeadToTheLowerFoot) {
    Player::Player player(0);
    TrackedSkeletalPoints skeleton;
    skeleton.SetPoint(BodyPointType::Head, {0.5f, 0.2f, 1.0f});
    skeleton.SetPoint(UIPointType::LeftFoot, {0.45f, 0.85f, 1.0f});
    skeleton.SetPoint(UIPointType::RightFoot, {0.55f, 0.9f, 1.0f});
    player.SetPosition(skeleton, 1.0f);
    EXPECT_EQ(MeasuredHeight(player), std::nullopt) << "no skeleton assigned";
    player.currentSkeletonIndex = 3;
    ASSERT_TRUE(MeasuredHeight(player).has_value());
    EXPECT_NEAR(*MeasuredHeight(player), 0.7f, 1e-5f);
    for (int frame = 0; frame < Player::Player::AllowedFramesWithNoIndex; ++frame) player.CountFrameWithoutSkeleton();
    EXPECT_EQ(MeasuredHeight(player), std::nullopt) << "out of view";
}

TEST(CalibrationFlow, TheNextSceneFollowsTheTutorialFlagsAndPlayerOnesProfile) {
    Profiles::Profile fresh;
    fresh.hasCompletedTutorial = false;
    Profiles::Profile done;
    done.hasCompletedTutorial = true;
    struct Row {
        const char* name;
        bool fromMenu, prompt;
        const Profiles::Profile* profile;
        Scene next;
    };
    const Row rows[] = {
        {"no profile", false, false, nullptr, Scene::Gameplay},
        {"tutorial done", false, false, &done, Scene::Gameplay},
        {"tutorial not done", false, false, &fresh, Scene::Tutorial},
        {"the tutorial question asked", false, true, &done, Scene::Tutorial},
        {"the main menu's tutorial", true, false, nullptr, Scene::Tutorial},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(CalibrationUIController::ChooseNextScene(row.fromMenu, row.prompt, row.profile), row.next);
    }
}

}  // namespace
}  // namespace Kinetra::Core::Calibration
