// The hands-free screen as the game opens it, on the simulated camera through the real pose model: the
// simulated person holds a hand on "Songs", the hold completes, the button acts and the confirmation
// sound is in the mix. Skips itself without the model files.
#include <cmath>
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "engine/audio/audio_system.h"
#include "engine/audio/mix_tap.h"
#include "engine/camera/camera_source.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "engine/pose/pose_model.h"
#include "engine/render/display.h"
#include "engine/render/render_loop.h"
#include "engine/world.h"
#include "game/core_systems.h"
#include "game/game_components.h"
#include "media/sfx/ui_sfx_manager.h"
#include "testing/debugview/debug_view_components.h"
#include "testing/simulation/simulated_camera.h"
#include "tracking/bodytracking/pose_model_skeletal_point_provider.h"
#include "ui/holdbutton/press_report.h"
#include "ui/pointtracking/tracked_point_hold_interactable.h"

namespace Kinetra {
namespace {

// Runs the chain from camera picture to mixed sound in one world. The test steps 240 frames of a
// sixtieth of a second, four seconds in all, while a report in the scene counts presses, a log
// capture collects messages and a tap receives the mix. Camera and audio are both set to their
// stepped modes. What the loop sees is kept in locals and judged after it.
TEST(HandsFreeScene, TheSimulatedPersonPressesSongsAndTheConfirmationIsHeard) {
    if (!std::filesystem::exists(Engine::Pose::PoseModelData::InstalledPath()))
        GTEST_SKIP() << "no pose model at " << Engine::Pose::PoseModelData::InstalledPath();
    Testing::Simulation::RegisterSimulatedCamera();
    Engine::CameraSettings::SetSource(
        Engine::CameraSource::Parse("sim:" + Engine::Paths::Asset("sim/press-buttons.json").string()));
    Engine::CameraSettings::SetPacing(Engine::CameraPacing::Stepped);
    Core::RegisterGameComponents();
    Core::BodyTracking::RegisterPoseComponents();
    Testing::DebugView::RegisterDebugViewComponents();

    Engine::World world;
    Engine::Audio::AudioSystem audio(world, Engine::Audio::AudioClock::Stepped);
    auto tap = std::make_shared<Engine::Audio::MixTap>(1024);
    audio.GetMixer().AddTap(tap);
    auto display = Engine::Display::Open({.headless = true, .width = 1280, .height = 720, .title = "test"});
    Engine::RenderLoop loop(world, *display);
    // Created before the core systems and the scene, so the final check for errors covers their
    // loading as well as the press.
    Engine::LogCapture log;
    Core::CoreSystems::PlaceInPersistentScene(world);
    auto load = world.LoadSceneAsync("HandsFree");

    UI::HoldButton::PressReport* report = nullptr;
    bool confirmPlayedAtPress = false;
    float loudestAfterPress = 0;
    for (int frame = 0; frame < 240; ++frame) {
        world.Step(1.0 / 60.0);
        ASSERT_FALSE(load->failed) << load->error;
        // The scene loads asynchronously, so the report is looked for in each frame until it
        // appears, then kept.
        if (!report) report = world.FindFirst<UI::HoldButton::PressReport>();
        Engine::Audio::MixBlock block;
        // The tap is emptied in each frame, also before the press: those blocks are dropped, and
        // the loudness counts just what is popped once the press is reported. An audio frame holds
        // two samples, hence twice the frame count.
        while (tap->TryPop(block))
            if (report && report->presses > 0)
                for (std::size_t sample = 0; sample < static_cast<std::size_t>(block.frameCount) * 2; ++sample)
                    loudestAfterPress = std::max(loudestAfterPress, std::fabs(block.samples[sample]));
        if (report && report->presses > 0 && !confirmPlayedAtPress) {
            // Asked again in each frame until the source is found playing, then latched, since the
            // sound may have ended by the last frame.
            auto* confirm = SFX::UiSfxManager::Instance()->GetAudioSource(SFX::UiSoundType::ConfirmOk);
            confirmPlayedAtPress = confirm && confirm->IsPlaying();
        }
    }
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->presses, 1);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Information, "Button pressed: Songs"));
    EXPECT_TRUE(confirmPlayedAtPress);
    EXPECT_GT(loudestAfterPress, 0.05f) << "the confirmation is in the mix";
    EXPECT_TRUE(log.Texts(Engine::LogLevel::Error).empty());
    audio.GetMixer().RemoveTap(tap);
}

}  // namespace
}  // namespace Kinetra
