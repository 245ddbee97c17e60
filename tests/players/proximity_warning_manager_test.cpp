#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/game_manager.h"
#include "core/player_warnings_manager.h"
#include "engine/node.h"
#include "engine/world.h"
#include "players/player_manager.h"
#include "players/proximity_warning_manager.h"

namespace Kinetra::Core::Player {
namespace {

using BodyTracking::BodyPointType;
using BodyTracking::TrackedSkeletalPoints;
using BodyTracking::UIPointType;
using Kind = ProximityWarningManager::Kind;

// Ten frames of one person: hands and feet at the given confidences, the head `headToHips` above
// the middle of the hips (image units; confidences of head and hips are equal, so only y counts).
void Feed(Player& player, float hands, float feet, float headToHips = 0.6f) {
    for (int frame = 0; frame < ProximityWarningManager::ConfidenceWindow; ++frame) {
        TrackedSkeletalPoints skeleton;
        const float x = 0.5f + 0.001f * static_cast<float>(frame);
        skeleton.SetPoint(UIPointType::LeftHand, {x - 0.2f, 0.3f, hands});
        skeleton.SetPoint(UIPointType::RightHand, {x + 0.2f, 0.3f, hands});
        skeleton.SetPoint(UIPointType::LeftFoot, {x - 0.1f, 0.9f, feet});
        skeleton.SetPoint(UIPointType::RightFoot, {x + 0.1f, 0.9f, feet});
        skeleton.SetPoint(BodyPointType::Head, {x, 0.6f - headToHips, 1.0f});
        skeleton.SetPoint(BodyPointType::LeftHip, {x - 0.05f, 0.6f, 1.0f});
        skeleton.SetPoint(BodyPointType::RightHip, {x + 0.05f, 0.6f, 1.0f});
        player.SetPosition(skeleton, static_cast<float>(frame) / 60.0f);
    }
}

struct ProximityFixture : ::testing::Test {
    Engine::World world;
    ProximityWarningManager* manager = nullptr;
    std::vector<std::pair<int, bool>> moveBackEvents;
    std::vector<std::pair<int, bool>> moveForwardEvents;
    int sounds = 0;
    Engine::EventToken backToken = 0, forwardToken = 0, soundToken = 0;

    void SetUp() override {
        PlayerWarningsManager::Reset();
        GameManager::SetGameMode(GameManager::GameMode::Versus);
        GameManager::SetBodyMode(GameManager::BodyMode::FullBody);
        GameManager::SetGameState(GameManager::GameState::Calibration);
        PlayerManager::ConfigureNewPlayers(2);
        manager = &world.CreateNode("Warnings").AddComponent<ProximityWarningManager>();
        backToken = ProximityWarningManager::onMoveBackWarningChanged.Subscribe([this](int i, bool shown) { moveBackEvents.emplace_back(i, shown); });
        forwardToken =
            ProximityWarningManager::onMoveForwardWarningChanged.Subscribe([this](int i, bool shown) { moveForwardEvents.emplace_back(i, shown); });
        soundToken = ProximityWarningManager::onWarningSounded.Subscribe([this] { ++sounds; });
    }
    void TearDown() override {
        ProximityWarningManager::onMoveBackWarningChanged.Unsubscribe(backToken);
        ProximityWarningManager::onMoveForwardWarningChanged.Unsubscribe(forwardToken);
        ProximityWarningManager::onWarningSounded.Unsubscribe(soundToken);
        GameManager::SetGameState(GameManager::GameState::Idle);
        PlayerWarningsManager::Reset();
    }
    Player& First() { return *PlayerManager::players[0]; }
    void Judge(double now) { manager->PlayerPointsChanged(PlayerManager::players, now); }
};

TEST_F(ProximityFixture, JudgesDistanceByConfidenceAndHeadToHips) {
    struct Row {
        const char* name;
        GameManager::BodyMode body;
        float hands, feet, headToHips;
        bool allowed;
        bool moveBack, moveForward;
    };
    const Row rows[] = {
        {"feet out of the picture", GameManager::BodyMode::FullBody, 0.26f, 0.24f, 0.6f, true, true, false},
        {"hands at the threshold", GameManager::BodyMode::FullBody, 0.25f, 0.0f, 0.6f, true, false, false},
        {"feet at the threshold", GameManager::BodyMode::FullBody, 0.9f, 0.25f, 0.6f, true, false, false},
        {"whole body seen", GameManager::BodyMode::FullBody, 0.9f, 0.9f, 0.6f, true, false, false},
        {"warnings not allowed", GameManager::BodyMode::FullBody, 0.9f, 0.0f, 0.6f, false, false, false},
        {"full body never judges too far", GameManager::BodyMode::FullBody, 0.9f, 0.9f, 0.2f, true, false, false},
        {"small in the picture", GameManager::BodyMode::ArmsOnly, 0.9f, 0.9f, 0.39f, true, false, true},
        {"big enough", GameManager::BodyMode::ArmsOnly, 0.9f, 0.9f, 0.41f, true, false, false},
        {"arms only never judges too close", GameManager::BodyMode::ArmsOnly, 0.9f, 0.0f, 0.6f, true, false, false},
        {"too far without hands", GameManager::BodyMode::ArmsOnly, 0.2f, 0.9f, 0.2f, true, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PlayerManager::ConfigureNewPlayers(2);
        Engine::World fresh;
        manager = &fresh.CreateNode("Warnings").AddComponent<ProximityWarningManager>();
        GameManager::SetBodyMode(row.body);
        PlayerWarningsManager::SetP1WarningsAllowed(row.allowed);
        Feed(First(), row.hands, row.feet, row.headToHips);
        Judge(10);
        EXPECT_EQ(manager->IsShown(Kind::MoveBack, 0), row.moveBack);
        EXPECT_EQ(manager->IsShown(Kind::MoveForward, 0), row.moveForward);
        EXPECT_FALSE(manager->IsShown(Kind::MoveBack, 1));
        PlayerWarningsManager::SetP1WarningsAllowed(true);
    }
}

TEST_F(ProximityFixture, ChangesAtMostOncePerTwoSecondsAndCountsIssuedWarnings) {
    Feed(First(), 0.9f, 0.0f);
    Judge(10);
    ASSERT_TRUE(manager->IsShown(Kind::MoveBack, 0));
    EXPECT_EQ(PlayerWarningsManager::GetWarningsCount(0), 1);
    EXPECT_EQ(sounds, 1);
    Feed(First(), 0.9f, 0.9f);
    Judge(11.9);
    EXPECT_TRUE(manager->IsShown(Kind::MoveBack, 0)) << "1.9 s after the change";
    Judge(12.0);
    EXPECT_FALSE(manager->IsShown(Kind::MoveBack, 0)) << "2.0 s after the change";
    EXPECT_EQ(moveBackEvents, (std::vector<std::pair<int, bool>>{{0, true}, {0, false}}));
}

TEST_F(ProximityFixture, IdleAndPausedShowAndSoundButAnnounceNothing) {
    for (const auto state : {GameManager::GameState::Idle, GameManager::GameState::Paused}) {
        SCOPED_TRACE(static_cast<int>(state));
        PlayerManager::ConfigureNewPlayers(2);
        Engine::World fresh;
        manager = &fresh.CreateNode("Warnings").AddComponent<ProximityWarningManager>();
        GameManager::SetGameState(state);
        const int before = sounds;
        Feed(First(), 0.9f, 0.0f);
        Judge(10);
        EXPECT_TRUE(manager->IsShown(Kind::MoveBack, 0));
        EXPECT_EQ(sounds, before + 1);
        EXPECT_TRUE(moveBackEvents.empty());
        EXPECT_EQ(PlayerWarningsManager::GetWarningsCount(0), 0);
    }
}

TEST_F(ProximityFixture, BypassReannouncesEveryTwoSeconds) {
    manager->bypassUI = true;
    Feed(First(), 0.9f, 0.0f);
    for (const double now : {10.0, 11.0, 12.0, 14.0}) Judge(now);
    EXPECT_EQ(PlayerWarningsManager::GetWarningsCount(0), 3);
}

// A flag turning false while the warning is up must end it for whoever counts its time.
TEST_F(ProximityFixture, DisallowingAShownWarningAnnouncesItsRemoval) {
    int removed = 0;
    const auto token = PlayerWarningsManager::onWarningRemoved.Subscribe([&](int) { ++removed; });
    Feed(First(), 0.9f, 0.0f);
    Judge(10);
    PlayerWarningsManager::SetP1WarningsAllowed(false);
    EXPECT_FALSE(manager->IsShown(Kind::MoveBack, 0));
    EXPECT_EQ(moveBackEvents.back(), std::make_pair(0, false));
    EXPECT_EQ(removed, 1);
    // Nothing was up for player 2: nothing to remove.
    PlayerWarningsManager::SetP2WarningsAllowed(false);
    EXPECT_EQ(removed, 1);
    PlayerWarningsManager::onWarningRemoved.Unsubscribe(token);
}

// Points stop arriving for a person who left: the warning is withdrawn without them.
TEST_F(ProximityFixture, APlayerWhoLeftIsJudgedAtOnce) {
    Feed(First(), 0.9f, 0.0f);
    Judge(10);
    manager->JudgeHiddenPlayers(PlayerManager::players, 13);
    EXPECT_TRUE(manager->IsShown(Kind::MoveBack, 0)) << "still in view";
    for (int frame = 0; frame < Player::AllowedFramesWithNoIndex; ++frame) First().CountFrameWithoutSkeleton();
    manager->JudgeHiddenPlayers(PlayerManager::players, 13);
    EXPECT_FALSE(manager->IsShown(Kind::MoveBack, 0));
    EXPECT_EQ(moveBackEvents.back(), std::make_pair(0, false));
}

TEST_F(ProximityFixture, EachPlayersCalloutSitsOverTheirOwnHalf) {
    std::vector<Engine::RectTransform*> elements;
    for (int i = 0; i < 2; ++i) {
        auto& rect = world.CreateNode("MoveBack" + std::to_string(i)).AddComponent<Engine::RectTransform>();
        manager->moveBackWarnings.emplace_back(&rect);
        elements.push_back(&rect);
    }
    struct Row {
        const char* name;
        GameManager::GameMode mode;
        bool switched;
        float first, second;
    };
    const Row rows[] = {
        {"solo: centred", GameManager::GameMode::Solo, false, 0.5f, 0.5f},
        {"player 1 shown on the left", GameManager::GameMode::Versus, false, 0.25f, 0.75f},
        {"switched sides", GameManager::GameMode::Versus, true, 0.75f, 0.25f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GameManager::SetGameMode(row.mode);
        manager->SetUpWarnings(row.switched);
        EXPECT_FLOAT_EQ(elements[0]->anchorMin.x, row.first);
        EXPECT_FLOAT_EQ(elements[1]->anchorMax.x, row.second);
        EXPECT_FALSE(elements[0]->GetNode().ActiveSelf());
    }
}

}  // namespace
}  // namespace Kinetra::Core::Player
