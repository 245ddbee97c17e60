// Testers' aids on the real screens: the calibration skip switch in front of the calibration scene, and
// the choreography slider over a song being played. A process of its own: the game's managers are
// process-wide.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bands/calibration/color_band_detection_manager.h"
#include "calibration_ui/calibration_skipper.h"
#include "calibration_ui/calibration_ui_controller.h"
#include "core/game_manager.h"
#include "core/tutorial_launch.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/music_event_player.h"
#include "engine/camera/camera_source.h"
#include "engine/node.h"
#include "engine/render/display.h"
#include "engine/render/render_loop.h"
#include "engine/render/selectable.h"
#include "engine/world.h"
#include "game/core_systems.h"
#include "game/game_components.h"
#include "gameplay/moves/move_manager.h"
#include "gameplay/run/play_driver.h"
#include "players/player_manager.h"
#include "testing/debugview/debug_view_components.h"
#include "support/headless_game_scene.h"
#include "ui/widgets/dev_aids.h"

namespace Kinetra {
namespace {

using Core::GameManager;

class DevAidsScene : public KinetraTesting::HeadlessGameScene {
protected:
    void SetUp() override {
        Gameplay::PlayDriver::request.reset();
        Gameplay::sceneModeRequest.reset();
        HeadlessGameScene::SetUp();
    }
    void TearDown() override {
        Core::Calibration::CalibrationUIController::skipCalibration = false;
        Gameplay::PlayDriver::request.reset();
    }
};

TEST_F(DevAidsScene, TheSkipSwitchLeadsPastCalibrationWithTheDebugColoursOfEveryPlayer) {
    using Core::Calibration::CalibrationUIController;
    using Core::Calibration::ColorBandDetectionManager;
    GameManager::SetGameMode(GameManager::GameMode::Versus);
    GameManager::ShouldShowTutorialPrompt = false;
    Core::TutorialLaunch::launchedFromMainMenu = false;
    CalibrationUIController::lastNextScene.clear();

    // The switch as a screen has it: a toggle with the skipper; it shows the flag and sets it.
    Engine::Node& switchNode = world.CreateNode("SkipCalibration");
    auto& toggle = switchNode.AddComponent<Engine::Toggle>();
    toggle.SetIsOnWithoutNotify(true);
    switchNode.AddComponent<Utility::CalibrationSkipper>();
    Step();
    EXPECT_FALSE(toggle.isOn) << "the switch shows the flag, which starts off";
    toggle.SetIsOn(true);
    ASSERT_TRUE(CalibrationUIController::skipCalibration);

    load = world.LoadSceneAsync("Calibration");
    int frames = 0;
    for (; frames < 240 && world.ActiveScene().Name() != "Gameplay"; ++frames) Step();
    ASSERT_EQ(world.ActiveScene().Name(), "Gameplay") << "calibration never moved on";
    EXPECT_EQ(CalibrationUIController::lastNextScene, "Gameplay");
    // Sooner than the intro prompt alone would have taken (5 s).
    EXPECT_LT(frames, 5 * 60);
    // Both players of the mode, each with its own debug colours and skeleton.
    ASSERT_EQ(Core::Player::PlayerManager::players.size(), 2u);
    const auto& calibrations = ColorBandDetectionManager::calibrations;
    ASSERT_EQ(calibrations.size(), 2u);
    for (int player = 0; player < 2; ++player) {
        SCOPED_TRACE(player);
        const int base = 2 * player;
        const auto& colours = calibrations[static_cast<std::size_t>(player)].calibratedColorIndexes;
        EXPECT_EQ(std::vector<int>(colours.begin(), colours.end()), (std::vector<int>{base, base + 1, base + 4, base + 5}));
        EXPECT_EQ(calibrations[static_cast<std::size_t>(player)].skeletalIndex, player);
    }
    GameManager::SetGameMode(GameManager::GameMode::Solo);
}

// Player 1's move events by the sample they are inside of.
int EventAround(const Engine::Audio::EventTrack& track, std::int64_t sample) {
    for (std::size_t index = 0; index < track.EventCount(); ++index) {
        const auto& event = track.Event(index);
        if (event.HasText() && event.StartSample() <= sample && sample < event.EndSample()) return static_cast<int>(index);
    }
    return -1;
}

TEST_F(DevAidsScene, TheSliderMovesTheMusicAndTheMovesFollowBothWays) {
    GameManager::SetGameMode(GameManager::GameMode::Solo);
    Gameplay::PlayDriver::request = Gameplay::PlayRequest{.song = "neon-step"};
    load = world.LoadSceneAsync("Gameplay");
    Engine::Audio::MusicEventPlayer& music = audio->MusicPlayer();
    auto queued = [] {
        std::vector<int> keys;
        for (const auto& [index, moves] : Gameplay::MoveManager::Instance()->playerOneQueuedMoves) keys.push_back(index);
        return keys;
    };
    // Until the song plays and player 1's first moves are on the grid.
    for (int frame = 0; frame < 900; ++frame) {
        Step();
        if (music.IsPlaying() && Gameplay::MoveManager::HasInstance() && !queued().empty()) break;
    }
    ASSERT_TRUE(music.IsPlaying());
    ASSERT_FALSE(queued().empty()) << "no moves came";
    const auto* track = Gameplay::MoveManager::Instance()->p1EventTrack;
    ASSERT_NE(track, nullptr);
    const int first = queued().front();
    std::vector<Engine::Live<Engine::Node>> before = Gameplay::MoveManager::Instance()->activeMoves;
    ASSERT_FALSE(before.empty());

    Engine::Node& scrubberNode = world.CreateNode("Scrubber");
    auto& slider = scrubberNode.AddComponent<Engine::Slider>();
    scrubberNode.AddComponent<Utility::ChoreographyScrubber>();
    Step();
    const double songSamples = music.LengthSeconds() * music.SampleRate();
    ASSERT_GT(songSamples, 0);
    // A later event's middle, well into the song.
    int later = -1;
    std::int64_t laterMiddle = 0;
    for (std::size_t index = static_cast<std::size_t>(first) + 1; index < track->EventCount(); ++index) {
        const auto& event = track->Event(index);
        if (event.HasText() && event.StartSample() > songSamples * 0.4 && event.EndSample() - event.StartSample() > 4000) {
            later = static_cast<int>(index);
            laterMiddle = (event.StartSample() + event.EndSample()) / 2;
            break;
        }
    }
    ASSERT_GE(later, 0) << "the song has no event to scrub to";

    struct Case {
        const char* name;
        int event;
        std::int64_t middle;
    };
    const auto& firstEvent = track->Event(static_cast<std::size_t>(first));
    const Case cases[] = {
        {"forward into the song", later, laterMiddle},
        {"back to the first moves, made again", first, (firstEvent.StartSample() + firstEvent.EndSample()) / 2},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        slider.SetNormalizedValue(static_cast<float>(static_cast<double>(row.middle) / songSamples));
        EXPECT_NEAR(static_cast<double>(music.SampleTime()), static_cast<double>(row.middle), songSamples * 1e-6 + 1);
        for (const auto& move : before) EXPECT_TRUE(!move || !move->ActiveSelf()) << "a move of the old place stayed";
        Step();
        ASSERT_EQ(EventAround(*track, music.SampleTime()), row.event);
        const std::vector<int> keys = queued();
        EXPECT_NE(std::find(keys.begin(), keys.end(), row.event), keys.end()) << "the event at the new place made no moves";
        for (const int key : keys) EXPECT_GT(track->Event(static_cast<std::size_t>(key)).EndSample(), row.middle) << "event " << key << " is behind";
        before = Gameplay::MoveManager::Instance()->activeMoves;
        EXPECT_FALSE(before.empty());
        // The slider shows where the music went on to, without seeking there again. The music's clock
        // is the audio device's, so on a loaded machine a frame may pass before it moves on.
        for (int frame = 0; frame < 600 && music.SampleTime() <= row.middle; ++frame) Step();
        EXPECT_GT(music.SampleTime(), row.middle);
        const double earliest = static_cast<double>(music.SampleTime()) / songSamples;
        Step();
        const double latest = static_cast<double>(music.SampleTime()) / songSamples;
        EXPECT_GE(slider.NormalizedValue(), earliest - 1e-4);
        EXPECT_LE(slider.NormalizedValue(), latest + 1e-4);
    }
}

}  // namespace
}  // namespace Kinetra
