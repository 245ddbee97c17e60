// The tracking rig as every scene gets it: the camera's images reach the players in a menu scene, a
// still image keeps them shown, and a camera that stops hides them within a second. A scripted model
// sees two people in every image.
#include <chrono>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "core/game_manager.h"
#include "engine/camera/camera_source.h"
#include "engine/render/pixel_image.h"
#include "engine/world.h"
#include "game/core_systems.h"
#include "game/game_components.h"
#include "players/player_manager.h"
#include "tracking/bodytracking/pose_model_skeletal_point_provider.h"
#include "tracking/webcam/camera_manager.h"
#include "tracking/webcam/webcam_texture_manager.h"

namespace {

using Kinetra::Core::GameManager;
using Kinetra::Core::BodyTracking::PoseModelSkeletalPointProvider;
using Kinetra::Core::Player::PlayerManager;
using Kinetra::WebcamManagement::WebcamTextureManager;

// Stands in for the real model and ignores the image, so what the test sees depends on whether
// images arrive, not on what they show.
class TwoPeople final : public Kinetra::Core::BodyTracking::IPoseEstimator {
public:
    int InputSize() const override { return 64; }
    Engine::Pose::InputNormalisation Normalisation() const override { return {}; }
    std::vector<Engine::Pose::DetectedPose> Predict(const Engine::Pose::ImageFeature&) override {
        std::vector<Engine::Pose::DetectedPose> people(2);
        for (std::size_t person = 0; person < people.size(); ++person) {
            // All keypoints of a person share one point: x is 0.25 for the first and 0.25 + 0.5 =
            // 0.75 for the second, which keeps the two apart in the left and right halves.
            for (auto& keypoint : people[person].keypoints) keypoint = {0.25f + 0.5f * static_cast<float>(person), 0.5f, 0.9f};
            people[person].score = 0.9f;
        }
        return people;
    }
};

// The count comes first because none_of is true for an empty list. A negative skeleton index
// counts as not shown, even if the player is not asking to be hidden.
bool BothShown() {
    return PlayerManager::PlayerCount() == 2 &&
           std::none_of(PlayerManager::players.begin(), PlayerManager::players.end(),
                        [](const auto& player) { return player->ShouldHide() || player->currentSkeletonIndex < 0; });
}
// Also true with no players at all, so it means something only once BothShown has held.
bool BothHidden() {
    return std::all_of(PlayerManager::players.begin(), PlayerManager::players.end(),
                       [](const auto& player) { return player->ShouldHide(); });
}

TEST(TrackingRig, TheMenuGetsSkeletonsAndALostCameraHidesThePlayersWithinASecond) {
    const auto picture = std::filesystem::path(testing::TempDir()) / "tracking_rig_room.png";
    ASSERT_TRUE(Engine::PixelImage(64, 48, Engine::Color::White()).SavePng(picture));
    // The camera settings are process-wide and are put in place before the world and its rig
    // exist.
    Engine::CameraSettings::SetSource(Engine::CameraSource::Parse("image:" + picture.string()));
    Engine::CameraSettings::SetPacing(Engine::CameraPacing::Stepped);
    Kinetra::Core::RegisterGameComponents();

    {
        // The inner scope destroys the world before the process-wide camera state is reset at the
        // end.
        Engine::World world;
        Kinetra::Core::CoreSystems::PlaceInPersistentScene(world);
        auto* pose = world.FindFirst<PoseModelSkeletalPointProvider>();
        ASSERT_NE(pose, nullptr) << "the rig is in the persistent scene";
        // Swapped in before the first step, so that the rig builds the scripted model when it asks
        // the factory for one.
        pose->estimatorFactory = [] { return std::make_unique<TwoPeople>(); };
        auto load = world.LoadSceneAsync("Menu");
        // BothShown needs two players, hence a two-player mode.
        GameManager::SetGameMode(GameManager::GameMode::Versus);

        // Each step advances game time by 1/60 s, while the short real sleep gives work on other
        // threads a chance to finish.
        const auto step = [&world] {
            world.Step(1.0 / 60.0);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        };
        // Ends as soon as both are shown; 3000 frames, 50 s of game time, is only the upper limit.
        for (int frame = 0; frame < 3000 && !BothShown(); ++frame) step();
        // Checked first so that a failed scene load reports its own error instead of missing
        // skeletons.
        ASSERT_FALSE(load->failed) << load->error;
        ASSERT_TRUE(BothShown()) << "skeletons reach the players outside the debug scenes";

        // A still image gives no new skeletons, but the camera is there: nothing is stale.
        for (int frame = 0; frame < 60; ++frame) step();
        EXPECT_TRUE(BothShown());

        Kinetra::Core::Camera::CameraManager::StopWebcam();
        int frames = 0;
        // The limit of 120 frames, twice the allowed second, ends the loop if the players never
        // hide.
        while (!BothHidden() && frames < 120) {
            step();
            ++frames;
        }
        EXPECT_TRUE(BothHidden());
        EXPECT_LE(frames, 60) << "hidden within a second of the camera stopping";
    }
    WebcamTextureManager::Reset();
    Engine::CameraSettings::SetSource({});
    Engine::CameraSettings::SetPacing(Engine::CameraPacing::RealTime);
}

}  // namespace
