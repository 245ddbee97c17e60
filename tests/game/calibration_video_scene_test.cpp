// The calibration screen's help video on the real scene: the video button (shown after the intro)
// opens the video modal over the outlines, no target takes a hold while it plays, closing it hides it,
// and the flow hears the close (it clears its warnings and restarts its waits: unit-tested). A process
// of its own: the game's managers are process-wide.
#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include "calibration_ui/calibration_touch_point.h"
#include "calibration_ui/calibration_ui_controller.h"
#include "calibration_ui/tutorial_video_player.h"
#include "core/game_manager.h"
#include "engine/audio/audio_system.h"
#include "engine/camera/camera_source.h"
#include "engine/node.h"
#include "engine/render/display.h"
#include "engine/render/render_loop.h"
#include "engine/render/selectable.h"
#include "engine/world.h"
#include "game/core_systems.h"
#include "game/game_components.h"
#include "testing/debugview/debug_view_components.h"
#include "support/hands_free_fixture.h"
#include "support/headless_game_scene.h"
#include "ui/video/video_modal.h"

namespace Kinetra {
namespace {

using Core::GameManager;

class CalibrationVideoScene : public KinetraTesting::HeadlessGameScene {
protected:
    void StepFor(double seconds) {
        for (double t = 0; t < seconds && !HasFatalFailure(); t += 1.0 / 60.0) Step();
    }
    Engine::Node* Find(const char* name) {
        for (auto* rect : world.FindAll<Engine::RectTransform>(Engine::IncludeInactive::Yes))
            if (rect->GetNode().Name() == name) return &rect->GetNode();
        return nullptr;
    }
};

TEST_F(CalibrationVideoScene, TheVideoButtonOpensTheClipOverTheOutlinesUntilItIsClosed) {
    GameManager::SetGameMode(GameManager::GameMode::Solo);
    load = world.LoadSceneAsync("Calibration");
    StepFor(5.5);  // past the intro prompt
    Engine::Node* buttonNode = Find("VideoButton");
    ASSERT_NE(buttonNode, nullptr);
    ASSERT_TRUE(buttonNode->ActiveInHierarchy()) << "the buttons show after the intro";
    auto* flow = world.FindFirst<Core::Calibration::CalibrationUIController>();
    ASSERT_NE(flow, nullptr);
    ASSERT_EQ(flow->tutorialVideoPlayer.Get(), world.FindFirst<Core::Calibration::TutorialVideoPlayer>()) << "the flow hears the close";

    buttonNode->GetComponent<Engine::Button>()->Press();
    StepFor(0.5);
    UI::General::VideoModal* modal = UI::General::VideoModal::OpenModal();
    ASSERT_NE(modal, nullptr) << "the video modal is open";
    // A hand of player 1 on a target: held by nothing while the video covers it.
    auto targets = world.FindAll<Core::Calibration::CalibrationTouchPoint>();
    ASSERT_FALSE(targets.empty());
    auto& marker = world.CreateNode("Hand").AddComponent<Testing::TestMarker>();
    EXPECT_FALSE(targets.front()->IsValidPoint(marker));

    modal->CloseClicked();
    StepFor(0.2);
    EXPECT_EQ(UI::General::VideoModal::OpenModal(), nullptr);
    EXPECT_TRUE(targets.front()->IsValidPoint(marker)) << "the targets take holds again";
}

}  // namespace
}  // namespace Kinetra
