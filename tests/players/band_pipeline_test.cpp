// The managers wired as at start-up (player manager, band detection, skeletal points, in that order),
// driven only through the game state, the game mode and the tracking broadcasts. A binary of its own:
// the subscriptions made here last for the process.
#include <gtest/gtest.h>

#include <memory>

#include "support/band_image.h"
#include "bands/calibration/color_band_detection_manager.h"
#include "core/game_manager.h"
#include "tracking/bodytracking/skeletal_point_manager.h"
#include "players/player_manager.h"

namespace {

using Kinetra::Core::GameManager;
using Kinetra::Core::BodyTracking::SkeletalPointManager;
using Kinetra::Core::BodyTracking::SkeletonArray;
using Kinetra::Core::BodyTracking::UIPointType;
using Kinetra::Core::Calibration::ColorBandDetectionManager;
using Kinetra::Core::Player::PlayerManager;
namespace Bands = Kinetra::Testing::Bands;

TEST(BandPipeline, TwoPlayersAreCalibratedFromCameraImages) {
    PlayerManager::Initialize();
    ColorBandDetectionManager::Initialize();
    SkeletalPointManager::Initialize();

    GameManager::SetBodyMode(GameManager::BodyMode::FullBody);
    GameManager::SetGameMode(GameManager::GameMode::Versus);
    ASSERT_EQ(PlayerManager::PlayerCount(), 2);
    ASSERT_EQ(ColorBandDetectionManager::calibrations.size(), 2u);
    GameManager::SetGameState(GameManager::GameState::Calibration);

    // Shown mirrored, player 1 stands on the image's right (the players' left) but comes second in the array.
    const std::vector<Bands::PaintedPerson> people{{Bands::StandingSkeleton(0.28f), Bands::Player1Bands},
                                                   {Bands::StandingSkeleton(0.72f), Bands::Player0Bands}};
    Bands::BandImage image(640, 480);
    image.Paint(people, {0.8f, 3.0f, 9});
    const auto skeletons = std::make_shared<const SkeletonArray>(SkeletonArray{people[0].skeleton, people[1].skeleton});

    int completed = 0;
    Engine::ScopedSubscription<const ColorBandDetectionManager::Calibrations&> done(
        ColorBandDetectionManager::OnColorBandsDetectionCompleted, [&](const auto&) { ++completed; });
    for (int frame = 0; frame < 52; ++frame) {
        SkeletalPointManager::BroadcastRawSkeletalPointUpdate(skeletons);
        SkeletalPointManager::BroadcastCalibrationDataUpdate(skeletons, image.Pixels(), image.Width(), image.Height());
    }
    EXPECT_EQ(completed, 1);
    EXPECT_TRUE(PlayerManager::AreAllPlayersCalibrated());
    EXPECT_EQ(PlayerManager::GetBandConfig(0), "Red,Yellow,Pink,Purple");
    EXPECT_EQ(PlayerManager::GetBandConfig(1), "LightGreen,DarkBlue,DarkGreen,LightBlue");
    EXPECT_EQ(PlayerManager::players[0]->currentSkeletonIndex, 1);
    // The same array 104 times is one update of the history.
    EXPECT_FLOAT_EQ(PlayerManager::players[0]->GetCurrentPositionConfidence(UIPointType::LeftHand), 0.9f);
    EXPECT_EQ(PlayerManager::players[0]->GetPositionConfidenceInHistory(UIPointType::LeftHand, 1), 0.0f);

    // In play, every 15th image is examined and the assignment is re-announced unchanged.
    GameManager::SetGameState(GameManager::GameState::Play);
    for (int frame = 0; frame < 30; ++frame)
        SkeletalPointManager::BroadcastCalibrationDataUpdate(skeletons, image.Pixels(), image.Width(), image.Height());
    EXPECT_EQ(completed, 3);
    EXPECT_EQ(PlayerManager::GetBandConfig(1), "LightGreen,DarkBlue,DarkGreen,LightBlue");

    // A new calibration starts from nothing.
    GameManager::SetGameState(GameManager::GameState::Calibration);
    EXPECT_FALSE(PlayerManager::AreAllPlayersCalibrated());
    EXPECT_FALSE(ColorBandDetectionManager::calibrations[0].HasAnyColorIndexes());
}

}  // namespace
