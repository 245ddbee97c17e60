/*
 * Tests the decisions of the calibration flow: height buckets, the next scene, outline layout, the
 * too-far limit and the team prompts. The first tests call functions directly on tables of input;
 * the later ones build a world, wire a CalibrationUIController by hand and read back sizes,
 * positions and visibility. Layout turns body mode, player count and gaps into outline sizes, and
 * the too-far check is then judged against those sizes. Modes, round number and too-far distances
 * are process-wide, so tests that change them restore them at the end.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "calibration_ui/calibration_ui_controller.h"
#include "core/team_mode_configuration.h"
#include "localization/localized_text.h"
#include "engine/node.h"
#include "engine/render/rect_transform.h"
#include "engine/world.h"
#include "players/player.h"
#include "players/proximity_warning_manager.h"

namespace Kinetra::Core::Calibration {
namespace {

using BodyTracking::BodyPointType;
using BodyTracking::TrackedSkeletalPoints;
using BodyTracking::UIPointType;
using B = HeightBucket;

// The rows fit a border between Tall and Medium at 0.95 and one between Medium and Short near
// 0.85, with a dead zone around each. At 0.94 a Tall player is only 0.01 below the border and
// keeps the bucket; at 0.92 the 0.03 is enough to move. Without the dead zone, small measuring
// noise could flip a player back and forth.
TEST(HeightBuckets, TheTallestIsTallAndOthersMoveOnlyPastTheStickiness) {
    struct Row {
        const char* name;
        std::vector<float> heights;
        std::vector<B> current;
        std::optional<std::vector<B>> expected;
    };
    // The result depends on the current bucket as well as the height: 0.84 stays Medium while the
    // larger 0.86 stays Short. A move may also skip a bucket, as 0.80 does from Tall. In the last
    // row nobody has a positive height, so the answer is empty rather than a list of unchanged
    // buckets.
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
    // The right foot is lower in the image: 0.9 - 0.2 = 0.7. The left foot would give 0.65, far
    // outside the tolerance.
    EXPECT_NEAR(*MeasuredHeight(player), 0.7f, 1e-5f);
    // No new position is set here; reaching the allowed number of frames without a skeleton is
    // what makes the height unavailable, so a stale position is not measured.
    for (int frame = 0; frame < Player::Player::AllowedFramesWithNoIndex; ++frame) player.CountFrameWithoutSkeleton();
    EXPECT_EQ(MeasuredHeight(player), std::nullopt) << "out of view";
}

// Either tutorial flag is enough by itself: the question wins over a finished profile, and the
// menu needs no profile. Without a flag, only a profile that has not completed the tutorial leads
// there, and a null profile goes to gameplay.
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

namespace Kinetra::Core::Calibration {
namespace {

// Outlines laid out over a 960 x 720 camera view with a 100-unit margin: full body by height, arms
// only side by side also by the free width; display i at b + i (w + g).
TEST(CalibrationFlow, LayoutByPlayerCountAndBodyMode) {
    struct Row {
        const char* name;
        int players;
        GameManager::BodyMode body;
        GameManager::GameMode mode;
        float height;
    };
    const float fullAspect = 0.7f, upperAspect = 1.2f, fullGap = 24, armsGap = 25;
    // The height limit is 720 - 100 = 620. One arms-only outline is then 744 wide and fits in 860,
    // but two would need 1513, so the width decides: 835 / 2.4 = 347.9 high and 417.5 wide, which
    // with the gap fills 860 exactly. Two full-body outlines keep 620 although 2 * 434 + 24 = 892
    // passes 860, because they are not fitted to the width.
    const Row rows[] = {
        {"solo full body", 1, GameManager::BodyMode::FullBody, GameManager::GameMode::Solo, 620},
        {"solo arms only", 1, GameManager::BodyMode::ArmsOnly, GameManager::GameMode::Solo, 620},
        {"versus full body", 2, GameManager::BodyMode::FullBody, GameManager::GameMode::Versus, 620},
        {"versus arms only fits the width", 2, GameManager::BodyMode::ArmsOnly, GameManager::GameMode::Versus, (960 - 100 - 25) / (2 * 1.2f)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GameManager::SetGameMode(row.mode);
        GameManager::SetBodyMode(row.body);
        Engine::World world;
        auto& root = world.CreateNode("Root").AddComponent<Engine::RectTransform>();
        root.sizeDelta = {960, 720};
        auto& flow = world.CreateNode("Flow").AddComponent<CalibrationUIController>();
        flow.calibDisplayRootTransform = &root;
        flow.fullBodyGap = fullGap;
        flow.armsOnlyGap = armsGap;
        std::vector<Engine::RectTransform*> rects;
        for (int i = 0; i < row.players; ++i) {
            Engine::Node& node = world.CreateNode("Display" + std::to_string(i), &root.GetNode());
            rects.push_back(&node.AddComponent<Engine::RectTransform>());
            auto& display = node.AddComponent<PlayerCalibrationDisplay>();
            display.fullBodyAspectRatio = fullAspect;
            display.upperBodyAspectRatio = upperAspect;
            flow.activeDisplays.push_back(&display);
        }
        flow.playerScales.assign(static_cast<std::size_t>(row.players), HeightBucket::Tall);
        flow.LayoutCalibrationDisplays();
        const bool arms = row.body == GameManager::BodyMode::ArmsOnly;
        const float w = (arms ? upperAspect : fullAspect) * row.height;
        const float g = arms ? armsGap : fullGap;
        // The row of outlines is centred on zero. For versus arms only w + g = 417.5 + 25 = 442.5,
        // so the two sit at -221.25 and 221.25; a single player gives b = 0.
        const float b = -0.5f * static_cast<float>(row.players - 1) * (w + g);
        for (int i = 0; i < row.players; ++i) {
            EXPECT_NEAR(rects[static_cast<std::size_t>(i)]->sizeDelta.y, row.height, 0.01f);
            EXPECT_NEAR(rects[static_cast<std::size_t>(i)]->sizeDelta.x, w, 0.01f);
            EXPECT_NEAR(rects[static_cast<std::size_t>(i)]->anchoredPosition.x, b + static_cast<float>(i) * (w + g), 0.01f);
        }
    }
    GameManager::SetGameMode(GameManager::GameMode::Solo);
    GameManager::SetBodyMode(GameManager::BodyMode::FullBody);
}

// A person standing with head and hips `headToHip` apart (image heights), both hands seen.
std::unique_ptr<Player::Player> StandingPlayer(int index, float headToHip) {
    // The head is at y 0.2 and both hips are headToHip below it, so the distance to be judged is
    // the argument itself, whichever hip is used.
    auto player = std::make_unique<Player::Player>(index);
    TrackedSkeletalPoints skeleton;
    skeleton.SetPoint(BodyPointType::Head, {0.5f, 0.2f, 1.0f});
    skeleton.SetPoint(BodyPointType::LeftHip, {0.47f, 0.2f + headToHip, 1.0f});
    skeleton.SetPoint(BodyPointType::RightHip, {0.53f, 0.2f + headToHip, 1.0f});
    for (int frame = 0; frame < Player::ProximityWarningManager::ConfidenceWindow; ++frame) {
        // A little sway: an unchanged skeleton counts as the same frame delivered twice.
        const float sway = 0.002f * static_cast<float>(frame);
        // Only the hands sway. Head and hips keep their distance, so the motion does not change
        // the result.
        skeleton.SetPoint(UIPointType::LeftHand, {0.3f + sway, 0.1f, 1.0f});
        skeleton.SetPoint(UIPointType::RightHand, {0.7f + sway, 0.1f, 1.0f});
        player->SetPosition(skeleton, static_cast<float>(frame));
    }
    return player;
}

// Two arms-only outlines side by side are drawn smaller than one: someone filling theirs (head to hips
// about 0.28 of the picture) must not be told to come closer; someone at 70% of their outline is.
TEST(CalibrationFlow, TooFarIsJudgedAgainstTheOutlineDrawn) {
    struct Row {
        const char* name;
        int players;
        GameManager::GameMode mode;
    };
    const Row rows[] = {{"solo arms only", 1, GameManager::GameMode::Solo}, {"versus arms only", 2, GameManager::GameMode::Versus}};
    GameManager::SetBodyMode(GameManager::BodyMode::ArmsOnly);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GameManager::SetGameMode(row.mode);
        Engine::World world;
        auto& root = world.CreateNode("Root").AddComponent<Engine::RectTransform>();
        root.sizeDelta = {960, 720};
        auto& flow = world.CreateNode("Flow").AddComponent<CalibrationUIController>();
        flow.calibDisplayRootTransform = &root;
        flow.armsOnlyGap = 25;
        std::vector<Engine::RectTransform*> rects;
        for (int i = 0; i < row.players; ++i) {
            Engine::Node& node = world.CreateNode("Display" + std::to_string(i), &root.GetNode());
            rects.push_back(&node.AddComponent<Engine::RectTransform>());
            auto& display = node.AddComponent<PlayerCalibrationDisplay>();
            display.upperBodyAspectRatio = 1.194f;
            flow.activeDisplays.push_back(&display);
        }
        flow.playerScales.assign(static_cast<std::size_t>(row.players), HeightBucket::Tall);
        // Must come before the checks: it sizes the rects read below, and nothing else here adapts
        // the too-far distance to the outlines.
        flow.LayoutCalibrationDisplays();
        for (int i = 0; i < row.players; ++i) {
            SCOPED_TRACE(i);
            // The head-to-hip share of the outline, times outline height over view height, gives
            // the share of the picture for someone who fills it. By the layout rule a solo outline
            // covers 620 / 720 = 0.861 of the view, while each of two covers (835 / 2.388) / 720 =
            // 0.486.
            const float filling = flow.activeDisplays[static_cast<std::size_t>(i)]->HeadToHipShare(true) *
                                  rects[static_cast<std::size_t>(i)]->sizeDelta.y / 720.0f;
            EXPECT_FALSE(Player::ProximityWarningManager::IsTooFar(*StandingPlayer(i, filling))) << "filling the outline, d " << filling;
            EXPECT_TRUE(Player::ProximityWarningManager::IsTooFar(*StandingPlayer(i, 0.7f * filling))) << "at 70% of it";
        }
        // A solo outline keeps the standard minimum distance. In versus the limit has to drop far
        // enough for a person at 0.28.
        if (row.players == 1) EXPECT_FLOAT_EQ(Player::ProximityWarningManager::TooFarDistance(0), Player::ProximityWarningManager::MinimumHeadToHipDistance);
        else EXPECT_FALSE(Player::ProximityWarningManager::IsTooFar(*StandingPlayer(1, 0.28f)));
    }
    // The limits are kept per player index outside the world, so both indexes used above are reset
    // by hand.
    Player::ProximityWarningManager::SetTooFarDistance(0, Player::ProximityWarningManager::MinimumHeadToHipDistance);
    Player::ProximityWarningManager::SetTooFarDistance(1, Player::ProximityWarningManager::MinimumHeadToHipDistance);
    GameManager::SetGameMode(GameManager::GameMode::Solo);
    GameManager::SetBodyMode(GameManager::BodyMode::FullBody);
}

}  // namespace
}  // namespace Kinetra::Core::Calibration

namespace Kinetra::Core::Calibration {
namespace {

// Team play opens with "pass the bands" (first round only), then the team prompt naming who steps up;
// each prompt stays promptShowTime, and only the last ends the intro.
TEST(CalibrationFlow, TeamPromptsPassTheBandsFirstAndNameWhoStepsUp) {
    struct Row {
        const char* name;
        int round;
        double passSeconds;  // how long "pass the bands" shows
        const char* playerLine;
    };
    // Rounds count from 0, so 0 is the first. It shows both prompts, 5 + 5 = 10 s; round 2 starts
    // at the team prompt and takes 5 s.
    const Row rows[] = {{"first round: 10 s", 0, 5.0, "first"}, {"later round: 5 s", 2, 0.0, "next"}};
    GameManager::SetGameMode(GameManager::GameMode::Team);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Gameplay::TeamModeConfiguration::currentRound = row.round;
        Engine::World world;
        Engine::Node& pass = world.CreateNode("Pass");
        Engine::Node& team = world.CreateNode("Team");
        pass.SetActive(false);
        team.SetActive(false);
        auto& line = world.CreateNode("Line").AddComponent<Localization::LocalizedText>();
        auto& flow = world.CreateNode("Flow").AddComponent<CalibrationUIController>();
        flow.passTheBands = &pass;
        flow.putABandTeamVersion = &team;
        flow.playerPromptText = &line;
        flow.firstPlayerPrompt = "first";
        flow.nextPlayerPrompt = "next";
        const auto stepFor = [&](double seconds) {
            // The 1e-9 absorbs rounding in the summed frame times; without it a sum just short of
            // the target would add a frame. For example, 0.1 s is 6 frames.
            for (double t = 0; t + 1e-9 < seconds; t += 1.0 / 60.0) world.Step(1.0 / 60.0);
        };
        // This 0.1 s lead keeps the later checks just past a change rather than on it: 5.1 and
        // 10.1 s in the first round. In a later round the next wait is 0 s, so they fall at 0.1
        // and 5.1 s.
        stepFor(0.1);
        EXPECT_EQ(pass.ActiveSelf(), row.passSeconds > 0);
        EXPECT_EQ(team.ActiveSelf(), row.passSeconds == 0);
        stepFor(row.passSeconds);
        EXPECT_FALSE(pass.ActiveSelf());
        EXPECT_TRUE(team.ActiveSelf());
        EXPECT_EQ(line.key, row.playerLine);
        EXPECT_FALSE(flow.isIntroAnimationComplete);
        stepFor(5.0);
        EXPECT_FALSE(team.ActiveSelf());
        EXPECT_TRUE(flow.isIntroAnimationComplete);
    }
    Gameplay::TeamModeConfiguration::currentRound = 0;
    GameManager::SetGameMode(GameManager::GameMode::Solo);
}

}  // namespace
}  // namespace Kinetra::Core::Calibration
