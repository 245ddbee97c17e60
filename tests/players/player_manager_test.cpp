/*
 * Checks how skeletons are matched to players, how players are hidden, replaced and calibrated,
 * and how tracking data and requests are passed on. Small builders make skeletons at a chosen
 * place, and the tests hand them to the static managers and read back the players, the returned
 * indexes or the raised events. The managers keep their state in statics shared by the whole
 * process, so the fixture sets it before each of its tests and puts most of it back afterwards.
 * Many calls change that state, so their order within a test matters.
 */
#include <gtest/gtest.h>

#include <memory>

#include "bands/calibration/color_band_detection_manager.h"
#include "core/game_manager.h"
#include "engine/errors.h"
#include "core/game_configuration.h"
#include "tracking/bodytracking/skeletal_point_manager.h"
#include "players/player_manager.h"
#include "tracking/webcam/webcam_texture_manager.h"

namespace {

using Kinetra::Core::GameManager;
using Kinetra::Core::BodyTracking::BodyPointType;
using Kinetra::Core::BodyTracking::SharedSkeletonArray;
using Kinetra::Core::BodyTracking::SkeletalPointManager;
using Kinetra::Core::BodyTracking::SkeletonArray;
using Kinetra::Core::BodyTracking::TrackedSkeletalPoints;
using Kinetra::Core::BodyTracking::UIPointType;
using Kinetra::Core::Calibration::ColorBandsCalibration;
using Kinetra::Core::Player::PlayerManager;
using Kinetra::Gameplay::GameplayConfiguration;
using Kinetra::Gameplay::GameplayModifier;
using Kinetra::WebcamManagement::WebcamTextureManager;

// Every point at (x, y), so the average is exactly (x, y); `limbOffset` moves the limb ends.
TrackedSkeletalPoints At(float x, float y = 0.5f, float limbOffset = 0.0f) {
    TrackedSkeletalPoints skeleton;
    for (int index = 0; index < TrackedSkeletalPoints::NumberOfBodyPoints; ++index)
        skeleton.SetPoint(static_cast<BodyPointType>(index), glm::vec3(x, y, 1.0f));
    // The four limb ends are the first four UI points. Only x moves: At(0.3f, 0.5f, 0.002f) puts
    // them at 0.302 and leaves the other points at 0.3.
    for (int limb = 0; limb < 4; ++limb) {
        const auto point = static_cast<UIPointType>(limb);
        skeleton.SetPoint(point, skeleton.GetPoint(point) + glm::vec3(limbOffset, 0.0f, 0.0f));
    }
    return skeleton;
}

// Each call allocates a new array. A test that wants to send the same array twice has to keep the
// pointer and pass it again.
SharedSkeletonArray Array(SkeletonArray skeletons) { return std::make_shared<const SkeletonArray>(std::move(skeletons)); }

class PlayerManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The crossover flags are static and steer the matching, so one left over from another
        // test would swap the expected indexes.
        PlayerManager::didCrossover = false;
        PlayerManager::awaitingCrossover = false;
        // The cases give positions in the image as captured, matched unmirrored; mirroring has its own test.
        WebcamTextureManager::mirrorCameraImage = false;
        GameplayConfiguration::SetGameplayModifier(GameplayModifier::Standard);
        GameManager::SetBodyMode(GameManager::BodyMode::FullBody);
        // New players start without history, colours or a skeleton, whatever the previous test did
        // to them.
        PlayerManager::ConfigureNewPlayers(2);
        // The handler captures the fixture. The subscription is declared after the counter, so it
        // ends before the counter is gone.
        pointsChanged_ = {PlayerManager::OnPlayerPointsChanged, [this](const PlayerManager::Players&) { ++pointsChanged; }};
    }
    void TearDown() override {
        // Mirroring is left on again here, since tests outside this fixture share the setting.
        WebcamTextureManager::mirrorCameraImage = true;
        GameplayConfiguration::SetGameplayModifier(GameplayModifier::Standard);
        PlayerManager::didCrossover = false;
        PlayerManager::awaitingCrossover = false;
    }
    // The result has one entry for each player, holding the index of that player's skeleton in the
    // array, or -1 for none. The call also reads and updates the crossover state, so it is not a
    // pure query.
    static std::vector<int> Assign(int players, const SkeletonArray& skeletons) {
        return PlayerManager::GetBestSkeletonIndiciesForPlayers(players, skeletons);
    }
    int pointsChanged = 0;

private:
    Engine::ScopedSubscription<const PlayerManager::Players&> pointsChanged_;
};

TEST_F(PlayerManagerTest, AssignsSkeletonsByTheirSideTargets) {
    struct Case {
        const char* name;
        int players;
        SkeletonArray skeletons;
        std::vector<int> expected;
    };
    // The ties rest on exact numbers: 0.375 and 0.625 are both exactly 0.125 from the centre, so
    // the lower index decides. A single skeleton at 0.5 is as far from one side as from the other,
    // so player 0 gets it and player 1 gets -1. In the reversed case player 0 takes the left
    // person at 0.2, which is index 1.
    const std::vector<Case> cases{
        {"one player: nearest the centre", 1, {At(0.2f), At(0.45f), At(0.8f)}, {1}},
        {"one skeleton for two players", 2, {At(0.3f)}, {0, -1}},
        {"reversed array order", 2, {At(0.7f), At(0.2f)}, {1, 0}},
        {"equal scores: player 0 first", 2, {At(0.5f)}, {0, -1}},
        {"equal scores for one player: lower skeleton index", 1, {At(0.375f), At(0.625f)}, {0}},
        {"no skeletons", 2, {}, {-1, -1}},
    };
    for (const auto& [name, players, skeletons, expected] : cases) EXPECT_EQ(Assign(players, skeletons), expected) << name;
}

// Shown mirrored, the person on the image's right stands on the players' left: player 1, under grid 1.
TEST_F(PlayerManagerTest, SideTargetsFollowTheMirroredImage) {
    struct Case {
        const char* name;
        bool mirrored;
        std::vector<int> expected;
    };
    // The array order stays the same in both rows, so only the mirroring can change the result.
    // Mirrored, player 0 takes the person at 0.8, index 1.
    const SkeletonArray imageLeftThenRight{At(0.2f), At(0.8f)};
    for (const Case& row : std::vector<Case>{{"as captured", false, {0, 1}}, {"mirrored", true, {1, 0}}}) {
        SCOPED_TRACE(row.name);
        WebcamTextureManager::mirrorCameraImage = row.mirrored;
        EXPECT_EQ(WebcamTextureManager::ShouldFlipHorizontally(), row.mirrored);
        EXPECT_EQ(Assign(2, imageLeftThenRight), row.expected);
        EXPECT_EQ(Assign(1, imageLeftThenRight), (std::vector<int>{0})) << "one player: the centre, either way";
    }
}

TEST_F(PlayerManagerTest, SwitchSidesCrossesOverWhenThePlayersMeetAndSwapsBackLater) {
    GameplayConfiguration::SetGameplayModifier(GameplayModifier::SwitchSides);
    const SkeletonArray apart{At(0.2f), At(0.8f)};
    // At 0.6 apart the players are too far from each other to cross over. This first call only
    // notes that a crossover is due.
    EXPECT_EQ(Assign(2, apart), (std::vector<int>{0, 1}));
    EXPECT_TRUE(PlayerManager::awaitingCrossover);
    // They walk past each other: within 0.35 the targets swap.
    const SkeletonArray meeting{At(0.4f), At(0.6f)};
    // They are now 0.2 apart, below the limit, so this same call sets the flag and already returns
    // the swapped indexes.
    EXPECT_EQ(Assign(2, meeting), (std::vector<int>{1, 0}));
    EXPECT_TRUE(PlayerManager::didCrossover);
    EXPECT_EQ(Assign(2, apart), (std::vector<int>{1, 0})) << "player 0 now belongs on the right";

    // Taking the modifier away does not swap the players back by itself. They keep their sides at
    // 0.6 apart, and the next meeting at 0.2 undoes the crossover.
    GameplayConfiguration::SetGameplayModifier(GameplayModifier::Standard);
    EXPECT_EQ(Assign(2, apart), (std::vector<int>{1, 0})) << "no meeting yet";
    EXPECT_EQ(Assign(2, meeting), (std::vector<int>{0, 1}));
    EXPECT_FALSE(PlayerManager::didCrossover);
}

TEST_F(PlayerManagerTest, EnteringCalibrationForgetsAPendingCrossover) {
    GameplayConfiguration::SetGameplayModifier(GameplayModifier::SwitchSides);
    // These two calls are made for their side effect: the first leaves the crossover pending and
    // the second, with the players close together, carries it out.
    Assign(2, {At(0.2f), At(0.8f)});
    Assign(2, {At(0.4f), At(0.6f)});
    ASSERT_TRUE(PlayerManager::didCrossover);
    PlayerManager::GameStateChanged(GameManager::GameState::Calibration);
    EXPECT_FALSE(PlayerManager::didCrossover);
    EXPECT_FALSE(PlayerManager::awaitingCrossover);
    EXPECT_EQ(GameplayConfiguration::gameplayModifier, GameplayModifier::SwitchSides)
        << "the modifier belongs to the gameplay configuration, which resets it itself";
    // The modifier is still on, but with the flags cleared the players are back on their first
    // sides until they meet again.
    EXPECT_EQ(Assign(2, {At(0.2f), At(0.8f)}), (std::vector<int>{0, 1})) << "player 1 is matched to the left person again";
}

TEST_F(PlayerManagerTest, TrackedPointsUpdatePlayersThatGotASkeleton) {
    // The lone skeleton at 0.3 is nearer the left side, so player 0 gets it and player 1 has none.
    PlayerManager::TrackedPointsUpdated(Array({At(0.3f)}));
    EXPECT_EQ(pointsChanged, 1);
    auto& first = *PlayerManager::players[0];
    auto& second = *PlayerManager::players[1];
    EXPECT_EQ(first.currentSkeletonIndex, 0);
    EXPECT_EQ(second.currentSkeletonIndex, -1);
    EXPECT_FLOAT_EQ(first.GetCurrentPositionForBone(UIPointType::LeftHand).x, 0.3f);
    EXPECT_EQ(second.GetCurrentPositionConfidence(UIPointType::LeftHand), 0.0f);

    // The same array again changes no history but is announced again.
    const auto array = Array({At(0.3f), At(0.7f)});
    PlayerManager::TrackedPointsUpdated(array);
    PlayerManager::TrackedPointsUpdated(array);
    // One announcement came from the first array and two from the repeated one.
    EXPECT_EQ(pointsChanged, 3);
    // Player 1 got its first position from this array, so the entry before it is still the empty
    // zero. Had the repeat been stored, 0.7 would stand here.
    EXPECT_FLOAT_EQ(second.GetPositionForBoneInHistory(UIPointType::LeftHand, 1).x, 0.0f);

    PlayerManager::TrackedPointsUpdated(Array({}));
    EXPECT_EQ(pointsChanged, 3) << "an empty array raises nothing";
    // No event is raised for the empty array, yet the players still lose their skeleton index, so
    // a listener cannot rely on the event to learn of that.
    EXPECT_EQ(first.currentSkeletonIndex, -1);
}

TEST_F(PlayerManagerTest, PlayersWithoutAFreshSkeletonAreHiddenAfterFifteenFrames) {
    struct Case {
        const char* name;
        bool newArrays;        // a new array each frame, with player 0 only
        bool skeletonsFresh;   // the camera still gives images
        int frames;
        bool firstHidden, secondHidden;
    };
    // The middle flag separates the last two cases. With no new array, 15 frames hide both players
    // if the camera has stopped, but even 120 frames hide nobody while it still gives the same
    // picture.
    const Case cases[] = {
        {"second player out of the picture", true, true, 15, false, true},
        {"fourteen frames are not enough", true, true, 14, false, false},
        {"camera lost: no array arrives", false, false, 15, true, true},
        {"still camera image: nothing new, nothing stale", false, true, 120, false, false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // New players for each row keep the count of missed frames from running on into the next.
        PlayerManager::ConfigureNewPlayers(2);
        // One frame with both people in view comes first, so that every row starts from players
        // who are shown.
        PlayerManager::TrackedPointsUpdated(Array({At(0.3f), At(0.7f)}));
        PlayerManager::TrackingFrameEnded(true);
        for (int frame = 0; frame < row.frames; ++frame) {
            // The limb ends move by 0.001 a frame, so the arrays differ in content. Their only
            // person stands at 0.3 and goes to player 0, which leaves player 1 without a skeleton.
            if (row.newArrays) PlayerManager::TrackedPointsUpdated(Array({At(0.3f, 0.5f, 0.001f * frame)}));
            // The frame is closed after its points have been handed over. Closing it first would
            // count this frame's skeleton as missing.
            PlayerManager::TrackingFrameEnded(row.skeletonsFresh);
        }
        EXPECT_EQ(PlayerManager::players[0]->ShouldHide(), row.firstHidden);
        EXPECT_EQ(PlayerManager::players[1]->ShouldHide(), row.secondHidden);

        // Back in the picture: shown again at once.
        PlayerManager::TrackedPointsUpdated(Array({At(0.31f), At(0.72f)}));
        // A single good frame is enough to show both again, while hiding takes fifteen.
        PlayerManager::TrackingFrameEnded(true);
        EXPECT_FALSE(PlayerManager::players[0]->ShouldHide());
        EXPECT_FALSE(PlayerManager::players[1]->ShouldHide());
    }
}

TEST_F(PlayerManagerTest, ModesReplaceThePlayersAndUnknownValuesRaise) {
    // No player count is -1, so the checks below cannot pass unless the event was raised.
    int counted = -1;
    Engine::ScopedSubscription<int> count(PlayerManager::OnPlayerCountChanged, [&](int players) { counted = players; });
    PlayerManager::players[0]->calibratedColorIndexes = {0, 1, 4, 5};
    PlayerManager::GameModeChanged(GameManager::GameMode::Solo);
    EXPECT_EQ(counted, 1);
    EXPECT_EQ(PlayerManager::PlayerCount(), 1);
    // The colours were set on the old player 0. The change of mode makes new players, so nothing
    // of the calibration carries over.
    EXPECT_FALSE(PlayerManager::players[0]->HasColorIndex(UIPointType::LeftHand));
    PlayerManager::GameModeChanged(GameManager::GameMode::Team);
    EXPECT_EQ(counted, 2);
    EXPECT_THROW(PlayerManager::GameModeChanged(static_cast<GameManager::GameMode>(9)), Engine::NotImplementedError);
    try {
        PlayerManager::GameStateChanged(static_cast<GameManager::GameState>(42));
        FAIL();
    } catch (const Engine::NotImplementedError& error) {
        // The message has to hold the number of the state, as an unknown value has no name to
        // print.
        EXPECT_STREQ(error.what(), "Player Manager does not handle game state: 42");
    }
    PlayerManager::GameStateChanged(GameManager::GameState::Play);
}

TEST_F(PlayerManagerTest, CalibrationsAreCopiedAndReportedAsBandConfigs) {
    EXPECT_FALSE(PlayerManager::AreAllPlayersCalibrated());
    PlayerManager::Calibrations calibrations{ColorBandsCalibration(0), ColorBandsCalibration(1)};
    // -1 stands for a band that has not been found. Player 0 has both hands but no feet, while
    // player 1 below is complete.
    calibrations[0].calibratedColorIndexes = {0, 1, -1, -1};
    // The skeleton indexes are crossed, 1 for player 0 and 0 for player 1, so copying the player's
    // own index by mistake would show.
    calibrations[0].skeletalIndex = 1;
    calibrations[1].calibratedColorIndexes = {2, 3, 6, 7};
    calibrations[1].skeletalIndex = 0;
    Kinetra::Core::Calibration::ColorBandDetectionManager::OnColorBandsDetectionUpdated.Raise(calibrations);
    // Initialize is not run in tests; the handlers are called directly.
    PlayerManager::PartialCalibrationReceived(calibrations);
    EXPECT_EQ(PlayerManager::players[0]->currentSkeletonIndex, 1);
    EXPECT_EQ(PlayerManager::GetBandConfig(0), std::nullopt) << "feet missing in full-body play";
    EXPECT_EQ(PlayerManager::GetBandConfig(1), "LightGreen,DarkBlue,DarkGreen,LightBlue");
    EXPECT_FALSE(PlayerManager::AreAllPlayersCalibrated());
    GameManager::SetBodyMode(GameManager::BodyMode::ArmsOnly);
    // With arms only, the hands are enough for a result. The two missing feet are still listed,
    // and -1 is written as White.
    EXPECT_EQ(PlayerManager::GetBandConfig(0), "Red,Yellow,White,White");
    EXPECT_TRUE(PlayerManager::AreAllPlayersCalibrated());
    // There is no player 2, and asking for one gives no value instead of an error.
    EXPECT_EQ(PlayerManager::GetBandConfig(2), std::nullopt);
    // The body mode is static as well, and the rest of this test expects full-body play again.
    GameManager::SetBodyMode(GameManager::BodyMode::FullBody);

    // Calibration clears colours and positions, but not the hips.
    PlayerManager::TrackedPointsUpdated(Array({At(0.3f), At(0.7f)}));
    PlayerManager::GameStateChanged(GameManager::GameState::Calibration);
    EXPECT_FALSE(PlayerManager::players[1]->HasColorIndex(UIPointType::LeftHand));
    EXPECT_EQ(PlayerManager::players[1]->GetCurrentHeadData(), glm::vec3(0.0f));
}

TEST(SkeletalPointManager, RelaysArraysAndTurnsStatesIntoTrackingRequests) {
    std::vector<std::string> requests;
    Engine::ScopedSubscription<> start(SkeletalPointManager::OnStartTrackingRequest, [&] { requests.push_back("start"); });
    Engine::ScopedSubscription<> stop(SkeletalPointManager::OnStopTrackingRequest, [&] { requests.push_back("stop"); });
    using State = GameManager::GameState;
    // Seven states give five requests, a stop and then four starts, so a state can also pass
    // without asking for anything.
    for (const auto state : {State::Idle, State::Calibration, State::Tutorial, State::Play, State::Paused, State::Finished,
                             State::SongSelection})
        SkeletalPointManager::OnGameStateChanged(state);
    EXPECT_EQ(requests, (std::vector<std::string>{"stop", "start", "start", "start", "start"}));
    EXPECT_THROW(SkeletalPointManager::OnGameStateChanged(static_cast<State>(-3)), Engine::NotImplementedError);

    const auto array = Array({At(0.4f)});
    SharedSkeletonArray relayed;
    Engine::ScopedSubscription<const SharedSkeletonArray&> points(SkeletalPointManager::OnTrackedPointsUpdated,
                                                                  [&](const SharedSkeletonArray& value) { relayed = value; });
    SkeletalPointManager::BroadcastRawSkeletalPointUpdate(array);
    // Comparing the shared pointers shows that listeners get the very array that was sent and not
    // a copy with equal content.
    EXPECT_EQ(relayed, array);
    EXPECT_EQ(SkeletalPointManager::LastestSkeletalPoints, array);

    // The buffer is 2 wide, 3 high and 4 bytes a pixel, 24 bytes in all. Unequal sides make
    // swapped width and height visible.
    const std::vector<std::uint8_t> pixels(2 * 3 * 4, 7);
    int width = 0;
    Engine::ScopedSubscription<const SharedSkeletonArray&, std::span<const std::uint8_t>, int, int> data(
        SkeletalPointManager::OnCalibrationDataUpdated,
        [&](const SharedSkeletonArray& value, std::span<const std::uint8_t> bytes, int w, int h) {
            EXPECT_EQ(value, array);
            // The span points at the caller's own buffer, so a listener that wants the pixels
            // after the call has to copy them.
            EXPECT_EQ(bytes.data(), pixels.data());
            EXPECT_EQ(h, 3);
            width = w;
        });
    SkeletalPointManager::BroadcastCalibrationDataUpdate(array, pixels, 2, 3);
    // Width starts at 0, so this also proves that the handler ran. Otherwise the checks inside it
    // would be skipped without notice.
    EXPECT_EQ(width, 2);
}

}  // namespace
