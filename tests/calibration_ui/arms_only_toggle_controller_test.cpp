/*
 * Tests the switch between full-body and arms-only play, the reroute to the arms-only onboarding,
 * and the calibration readout. SwitchFixture builds a toggle, its controller and two labels in a
 * fresh world; its tests flip the switch and compare the process-wide body mode with the toggle,
 * the labels and a count of modals. The other two tests build their own worlds. Body mode, modal
 * hook, onboarding flags and calibrations outlive a world, so they are put back after use.
 */
#include <gtest/gtest.h>

#include "bands/calibration/color_band_detection_manager.h"
#include "calibration_ui/arms_only_toggle_controller.h"
#include "calibration_ui/calibration_readout.h"
#include "calibration_ui/calibration_ui_controller.h"
#include "calibration_ui/onboarding_controller.h"
#include "core/tutorial_launch.h"
#include "core/game_manager.h"
#include "engine/node.h"
#include "engine/world.h"

namespace Kinetra::Core::Calibration {
namespace {

struct SwitchFixture : ::testing::Test {
    Engine::World world;
    Engine::Toggle* toggle = nullptr;
    ArmsOnlyToggleController* dress = nullptr;
    int modalsShown = 0;
    // Copied while the fixture is constructed, before SetUp replaces the hook. TearDown must put
    // it back, because the counting lambda holds a pointer to a fixture that ends with its test.
    std::function<void()> gameModal = ArmsOnlyToggleController::showArmsOnlyModal;

    void SetUp() override {
        GameManager::SetBodyMode(GameManager::BodyMode::FullBody);
        GameManager::HasSeenArmsOnlyModalYet = false;
        ArmsOnlyToggleController::showArmsOnlyModal = [this] { ++modalsShown; };
        Engine::Node& node = world.CreateNode("Switch");
        // The node is inactive while the toggle and both labels are wired, so activation finds the
        // controller complete.
        node.SetActive(false);
        toggle = &node.AddComponent<Engine::Toggle>();
        dress = &node.AddComponent<ArmsOnlyToggleController>();
        dress->armsOnlyLabel = &world.CreateNode("ArmsLabel");
        dress->fullBodyLabel = &world.CreateNode("FullLabel");
        node.SetActive(true);
    }
    void TearDown() override {
        ArmsOnlyToggleController::showArmsOnlyModal = gameModal;
        GameManager::SetBodyMode(GameManager::BodyMode::FullBody);
        GameManager::HasSeenArmsOnlyModalYet = false;
    }
};

TEST_F(SwitchFixture, FlippingSetsTheBodyModeAndTheLabelFollowsAfterItsDelay) {
    dress->Flip();
    EXPECT_TRUE(GameManager::IsArmsOnly());
    EXPECT_FALSE(dress->armsOnlyLabel->ActiveSelf());
    // The label is still hidden after 0.65 s and visible at 0.65 + 0.02 = 0.67 s, so the delay
    // must end between the two.
    dress->Tick(0.65f);
    EXPECT_FALSE(dress->armsOnlyLabel->ActiveSelf());
    dress->Tick(0.02f);
    EXPECT_TRUE(dress->armsOnlyLabel->ActiveSelf());
    EXPECT_FALSE(dress->fullBodyLabel->ActiveSelf());
    dress->Flip();
    EXPECT_FALSE(GameManager::IsArmsOnly());
}

TEST_F(SwitchFixture, TheArmsOnlyExplanationShowsOnceAndNeverAfterChoosingFullBody) {
    dress->Flip();
    dress->Flip();
    dress->Flip();
    EXPECT_EQ(modalsShown, 1);

    // Clearing the seen flag takes away one reason for silence. The count staying at 1 then shows
    // that choosing full body is enough to keep the explanation away.
    GameManager::HasSeenArmsOnlyModalYet = false;
    GameManager::SetBodyMode(GameManager::BodyMode::ArmsOnly);
    // Lines the toggle up with the mode set directly above; a notifying setter could run the flip
    // logic and spoil the count.
    toggle->SetIsOnWithoutNotify(true);
    dress->Flip();  // to full body first
    dress->Flip();
    EXPECT_EQ(modalsShown, 1);
}

// The suggestion switches to arms-only play: the switch must say so, and one press must go back.
TEST_F(SwitchFixture, SwitchingFromTheSuggestionMovesTheSwitchToo) {
    dress->SwitchToArmsOnly();
    EXPECT_TRUE(GameManager::IsArmsOnly());
    EXPECT_TRUE(toggle->isOn);
    dress->Flip();
    EXPECT_FALSE(GameManager::IsArmsOnly());
}

TEST(CalibrationFlow, ArmsOnlyBeforeItsOnboardingReroutesOnceAndStopsTheFlow) {
    struct Row {
        const char* name;
        bool value, viewedBefore, fromMainMenu, rerouted;
    };
    // Each later row changes one input of the first row, so it shows that this input alone
    // prevents the reroute.
    const Row rows[] = {{"first switch to arms only", true, false, false, true},
                        {"to full body", false, false, false, false},
                        {"pages seen before", true, true, false, false},
                        {"tutorial from the main menu", true, false, true, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Engine::World world;
        auto& flow = world.CreateNode("Flow").AddComponent<CalibrationUIController>();
        OnboardingController::hasViewedArmsOnlyOnboardingBefore = row.viewedBefore;
        Core::TutorialLaunch::launchedFromMainMenu = row.fromMainMenu;
        flow.CheckForRerouteToArmsOnlyOnboarding(row.value);
        EXPECT_EQ(flow.changingScenes, row.rerouted);
    }
    OnboardingController::hasViewedArmsOnlyOnboardingBefore = false;
    Core::TutorialLaunch::launchedFromMainMenu = false;
}

// The readout listens to a process-wide request; a readout that is gone must not hear it.
TEST(CalibrationReadout, LeavesTheVisibilityRequestAtTeardownAndShowsEachPlayersIndexes) {
    // Compared with the count after teardown, so the test holds even if other handlers are already
    // subscribed.
    const auto before = CalibrationReadout::calibReadoutStateChangeRequested.HandlerCount();
    {
        Engine::World world;
        ColorBandDetectionManager::calibrations.assign(2, ColorBandsCalibration{});
        // Index 1 gives the title "Player 2", and a colour index of -1 is shown as "-".
        ColorBandDetectionManager::calibrations[1] = ColorBandsCalibration(1);
        ColorBandDetectionManager::calibrations[1].calibratedColorIndexes = {3, 2, 7, -1};
        GameManager::SetGameState(GameManager::GameState::Calibration);
        Engine::Node& node = world.CreateNode("Readout");
        auto& readout = node.AddComponent<CalibrationReadout>();
        readout.contentRoot = &world.CreateNode("Content", &node);
        readout.ApplyGameState(GameManager::GameState::Calibration);
        ASSERT_EQ(readout.calibrationTrackers.size(), 2u);
        auto* element = readout.calibrationTrackers[1]->GetComponent<CalibrationReadoutElement>();
        element->Refresh();
        EXPECT_EQ(element->title->text, "Player 2");
        EXPECT_EQ(element->calibValues->text, "3 :: 2 :: 7 :: -");
        CalibrationReadout::SetCalibReadoutVisibility(true);
        EXPECT_TRUE(node.ActiveSelf());
        CalibrationReadout::SetCalibReadoutVisibility(false);
    }
    // The world and its readout ended with the block above, so the subscription must be gone by
    // now.
    EXPECT_EQ(CalibrationReadout::calibReadoutStateChangeRequested.HandlerCount(), before);
    CalibrationReadout::SetCalibReadoutVisibility(true);  // would reach a destroyed readout
    CalibrationReadout::SetCalibReadoutVisibility(false);
    GameManager::SetGameState(GameManager::GameState::Idle);
    ColorBandDetectionManager::calibrations.clear();
}

}  // namespace
}  // namespace Kinetra::Core::Calibration
