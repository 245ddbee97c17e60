/*
 * Tests how the calibration screen chooses, shows and clears its warnings. The fixture wires a
 * CalibrationWarningsController to hidden nodes and drives it through events, game time passed to
 * Tick and a wall clock set by hand; the tests then compare the state held for each player with
 * the nodes on screen. A warning claims one or both player slots and weaker ones cannot displace
 * it, so state and visibility are checked separately. The last tests attach a
 * CalibrationUIController, which brings back a question it still waits on.
 */
#include <gtest/gtest.h>

#include <string>

#include "calibration_ui/calibration_ui_controller.h"
#include "calibration_ui/calibration_warnings_controller.h"
#include "core/game_manager.h"
#include "core/player_warnings_manager.h"
#include "engine/node.h"
#include "engine/world.h"

namespace Kinetra::Core::Calibration {
namespace {

using Warning = CalibrationWarningsController::Warning;
using Clock = CalibrationWarningsController::Clock;

Clock::time_point manualNow{};
Clock::time_point ManualNow() { return manualNow; }

// A warnings controller with all ten elements, on a manual wall clock; game time is what Tick gets.
struct WarningsFixture : ::testing::Test {
    Engine::World world;
    CalibrationWarningsController* warnings = nullptr;

    void SetUp() override {
        PlayerWarningsManager::Reset();
        GameManager::SetGameMode(GameManager::GameMode::Versus);
        GameManager::SetBodyMode(GameManager::BodyMode::FullBody);
        // A last-shown time at the clock's epoch is 1000 hours back from here, so the once-a-day
        // limit starts open.
        manualNow = Clock::time_point{} + std::chrono::hours(1000);
        CalibrationWarningsController::now = &ManualNow;
        CalibrationWarningsController::lastTimeTroubleCalibratingWasShown = {};
        Engine::Node& root = world.CreateNode("Warnings");
        warnings = &root.AddComponent<CalibrationWarningsController>();
        // Pairs each field's address with a node name, so one loop fills them all. The nodes start
        // inactive, so a test that finds one active knows the controller showed it.
        for (auto [field, name] : {std::pair{&warnings->solo_moveCloser, "SoloCloser"}, {&warnings->solo_moveBack, "SoloBack"},
                                   {&warnings->p1_moveCloser, "P1Closer"}, {&warnings->p1_moveBack, "P1Back"},
                                   {&warnings->p2_moveCloser, "P2Closer"}, {&warnings->p2_moveBack, "P2Back"},
                                   {&warnings->havingTrouble, "Trouble"}, {&warnings->missingBands, "Missing"},
                                   {&warnings->armsOnlySuggestion, "ArmsOnly"}, {&warnings->cameraLost, "CameraLost"}}) {
            Engine::Node& element = world.CreateNode(name);
            element.SetActive(false);
            *field = &element;
        }
    }
    void TearDown() override {
        CalibrationWarningsController::now = &Clock::now;
        PlayerWarningsManager::Reset();
    }
    static bool Shown(const Engine::Live<Engine::Node>& node) { return node->ActiveSelf(); }
    // Seconds of game time in 1/60 s frames.
    void Run(float seconds) {
        // Adding 0.5 rounds to the nearest frame: 14.9 s is 894 frames, even if the float product
        // falls just below that and would be cut to 893.
        for (int frame = 0; frame < static_cast<int>(seconds * 60.0f + 0.5f); ++frame) warnings->Tick(1.0f / 60.0f);
    }
};

TEST_F(WarningsFixture, HigherOrEqualWarningsReplaceTheCurrentOneLowerOnesDoNot) {
    struct Step {
        Warning warning;
        bool raise;
        int player;
        Warning p1, p2;
    };
    struct Row {
        const char* name;
        std::vector<Step> steps;
    };
    // The two call-outs have equal rank, and the missing-bands question outranks them. Player -1
    // fills both slots, 0 or 1 a single one. In the last row, lowering HavingTrouble leaves
    // ArmsOnlySuggestion in place, so a late clear cannot remove a different warning that has
    // taken the slot.
    const Row rows[] = {
        {"equal replaces", {{Warning::MoveBack, true, 0, Warning::MoveBack, Warning::None}, {Warning::MoveCloser, true, 0, Warning::MoveCloser, Warning::None}}},
        {"-1 addresses both", {{Warning::HavingTrouble, true, -1, Warning::HavingTrouble, Warning::HavingTrouble}}},
        {"missing bands over a call-out",
         {{Warning::MoveBack, true, 1, Warning::None, Warning::MoveBack}, {Warning::MissingBands, true, -1, Warning::MissingBands, Warning::MissingBands}}},
        {"a call-out cannot replace the question",
         {{Warning::MissingBands, true, -1, Warning::MissingBands, Warning::MissingBands}, {Warning::MoveBack, true, 0, Warning::MissingBands, Warning::MissingBands}}},
        {"clearing needs the same warning",
         {{Warning::ArmsOnlySuggestion, true, 0, Warning::ArmsOnlySuggestion, Warning::None}, {Warning::HavingTrouble, false, 0, Warning::ArmsOnlySuggestion, Warning::None},
          {Warning::ArmsOnlySuggestion, false, 0, Warning::None, Warning::None}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The rows share one controller; this empties both slots so that the state left by one row
        // cannot block the next.
        warnings->HideVisibleWarnings(true);
        for (const Step& step : row.steps) {
            warnings->UpdateState(step.warning, step.raise, step.player);
            EXPECT_EQ(warnings->currentWarningP1, step.p1);
            EXPECT_EQ(warnings->currentWarningP2, step.p2);
        }
    }
}

TEST_F(WarningsFixture, MissingBandsHidesAVisibleCalloutAndALaterCalloutStaysHidden) {
    warnings->OnMoveBackWarningChanged(1, true);
    ASSERT_TRUE(Shown(warnings->p2_moveBack));
    warnings->ShowMissingBandsWarning();
    EXPECT_TRUE(Shown(warnings->missingBands));
    EXPECT_FALSE(Shown(warnings->p2_moveBack));
    // Both slots hold MissingBands by now, so the call-out for player 0 is refused and the
    // question stays alone.
    warnings->OnMoveBackWarningChanged(0, true);
    EXPECT_FALSE(Shown(warnings->p1_moveBack));
    EXPECT_TRUE(Shown(warnings->missingBands));
}

TEST_F(WarningsFixture, SoloUsesTheSoloCalloutsAndSuppressedWarningsShowNothing) {
    GameManager::SetGameMode(GameManager::GameMode::Solo);
    warnings->OnMoveForwardWarningChanged(0, true);
    EXPECT_TRUE(Shown(warnings->solo_moveCloser));
    EXPECT_FALSE(Shown(warnings->p1_moveCloser));
    warnings->SuppressAllWarnings();
    EXPECT_FALSE(Shown(warnings->solo_moveCloser));
    EXPECT_FALSE(PlayerWarningsManager::P1WarningsAllowed());
    warnings->OnMoveForwardWarningChanged(0, true);
    EXPECT_FALSE(Shown(warnings->solo_moveCloser));
    EXPECT_EQ(warnings->currentWarningP1, Warning::None);
}

TEST_F(WarningsFixture, ArmsOnlySuggestionNeedsMoreThanHalfTheCheckTimeOfMovingBack) {
    struct Row {
        const char* name;
        float moveBackSeconds;
        bool troubleOnScreen;
        bool armsOnly;
        bool suggested;
    };
    // Half of the 30 s check is 15 s: 14.9 s falls just short, 16 s is enough. The last two rows
    // also use 16 s, so only the question on screen or the body mode can prevent the suggestion.
    const Row rows[] = {
        {"no move-back", 0, false, false, false},
        {"14.9 s is not more than half", 14.9f, false, false, false},
        {"16 s of move-back", 16, false, false, true},
        {"question time uncounted", 16, true, false, false},
        {"never in arms-only play", 16, false, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new world per row gives a controller with fresh timers and no move-back time carried
        // over. `warnings` is redirected because Run ticks through it; it then points into
        // `fresh`, so it must not be used after the row ends.
        Engine::World fresh;
        warnings = &fresh.CreateNode("W").AddComponent<CalibrationWarningsController>();
        Engine::Node& suggestion = fresh.CreateNode("Suggestion");
        Engine::Node& trouble = fresh.CreateNode("Trouble");
        suggestion.SetActive(false);
        trouble.SetActive(false);
        warnings->armsOnlySuggestion = &suggestion;
        warnings->havingTrouble = &trouble;
        GameManager::SetBodyMode(row.armsOnly ? GameManager::BodyMode::ArmsOnly : GameManager::BodyMode::FullBody);
        // The having-trouble question is up as the flow puts it up: its state over the call-outs.
        if (row.troubleOnScreen) warnings->UpdateState(Warning::HavingTrouble, true, -1);
        trouble.SetActive(row.troubleOnScreen);
        warnings->StartArmsOnlyCheckTimer();
        if (row.moveBackSeconds > 0) warnings->OnMoveBackWarningChanged(0, true);
        Run(row.moveBackSeconds);
        warnings->OnMoveBackWarningChanged(0, false);
        // Brings the row to 29.9 s in total, for example 960 + 834 = 1794 frames with 16 s of
        // move-back. The 0.2 s below then crosses 30 s.
        Run(29.9f - row.moveBackSeconds);
        EXPECT_FALSE(suggestion.ActiveSelf()) << "before 30 s";
        Run(0.2f);
        EXPECT_EQ(suggestion.ActiveSelf(), row.suggested);
        EXPECT_EQ(warnings->currentWarningP1 == Warning::ArmsOnlySuggestion, row.suggested);
        GameManager::SetBodyMode(GameManager::BodyMode::FullBody);
    }
}

TEST_F(WarningsFixture, HavingTroubleAtFifteenSecondsOncePerDayEvenWhenNotShown) {
    warnings->StartHavingTroubleTimer();
    Run(14.9f);
    EXPECT_FALSE(Shown(warnings->havingTrouble));
    Run(0.2f);
    EXPECT_TRUE(Shown(warnings->havingTrouble));
    warnings->OnCancelHavingTrouble();
    EXPECT_EQ(warnings->currentWarningP1, Warning::None);

    // Within 24 h: not again.
    manualNow += std::chrono::hours(23);
    warnings->StartHavingTroubleTimer();
    Run(15.1f);
    EXPECT_FALSE(Shown(warnings->havingTrouble));

    // Past 24 h with warnings off: nothing shows, but the day is used up.
    manualNow += std::chrono::hours(2);
    // The clock is now 23 + 2 = 25 h past the first showing, so only the suppression keeps the
    // question away.
    warnings->SuppressAllWarnings();
    warnings->StartHavingTroubleTimer();
    Run(15.1f);
    EXPECT_FALSE(Shown(warnings->havingTrouble));
    warnings->AllowWarnings();
    // Warnings are allowed again and the first showing is 26 h old, yet nothing shows: the attempt
    // an hour ago counted although it was not visible.
    manualNow += std::chrono::hours(1);
    warnings->StartHavingTroubleTimer();
    Run(15.1f);
    EXPECT_FALSE(Shown(warnings->havingTrouble));

    // Everyone ready: not asked.
    manualNow += std::chrono::hours(48);
    // After 48 h the daily limit is open again, so this flag alone must stop the question.
    warnings->allowHavingTroubleWarning = false;
    warnings->StartHavingTroubleTimer();
    Run(15.1f);
    EXPECT_FALSE(Shown(warnings->havingTrouble));
}

TEST_F(WarningsFixture, ConfirmingHavingTroubleAsksForHelpAndKeepsCalloutsDown) {
    int helps = 0;
    warnings->onHelpRequested.Subscribe([&] { ++helps; });
    warnings->StartHavingTroubleTimer();
    Run(15.1f);
    warnings->OnConfirmHavingTrouble();
    EXPECT_EQ(helps, 1);
    EXPECT_FALSE(Shown(warnings->havingTrouble));
    // Confirming hid the question but left its state in the slots, and a call-out ranks lower, so
    // it is refused.
    warnings->OnMoveBackWarningChanged(0, true);
    EXPECT_FALSE(Shown(warnings->p1_moveBack)) << "state kept until a reset";
}

TEST_F(WarningsFixture, AnswersToTheQuestionsReachTheFlow) {
    int confirmed = 0, cancelled = 0, armsOnly = 0;
    warnings->onMissingBandsConfirmed.Subscribe([&] { ++confirmed; });
    warnings->onMissingBandsCancelled.Subscribe([&] { ++cancelled; });
    warnings->onArmsOnlySuggestionConfirmed.Subscribe([&] { ++armsOnly; });
    warnings->ShowMissingBandsWarning();
    warnings->OnConfirmMissingBand();
    EXPECT_EQ(confirmed, 1);
    warnings->OnCancelMissingBands();
    EXPECT_EQ(cancelled, 1);
    EXPECT_FALSE(Shown(warnings->missingBands));
    EXPECT_EQ(warnings->currentWarningP1, Warning::None);
    // No suggestion is up at this point; the event fires all the same.
    warnings->OnConfirmArmsOnlySuggestion();
    EXPECT_EQ(armsOnly, 1);
}

TEST_F(WarningsFixture, ReadyPlayersLoseTheirDistanceCallouts) {
    warnings->OnMoveBackWarningChanged(0, true);
    warnings->OnMoveBackWarningChanged(1, true);
    // Player 1 is index 0. That slot and node are cleared, while the other player's call-out,
    // raised the same way, stays.
    warnings->ShouldAllowProximityWarningsForPlayer1(false);
    EXPECT_FALSE(PlayerWarningsManager::P1WarningsAllowed());
    EXPECT_FALSE(Shown(warnings->p1_moveBack));
    EXPECT_EQ(warnings->currentWarningP1, Warning::None);
    EXPECT_TRUE(Shown(warnings->p2_moveBack));
    EXPECT_EQ(warnings->currentWarningP2, Warning::MoveBack);
}

TEST_F(WarningsFixture, CameraLostNoticeAfterTwoSecondsWithoutImagesOrAtOnceOnFailure) {
    std::uint64_t sequence = 0;
    // A rising sequence number means a new image, so a second of these frames builds up no lost
    // time.
    for (int frame = 0; frame < 60; ++frame) warnings->WatchCamera(1.0f / 60.0f, ++sequence, false);
    EXPECT_FALSE(warnings->CameraLost());
    // At 119 / 60 = 1.983 s on a repeated number the limit is not reached; the 1/30 s step that
    // follows gives 2.017 s and crosses it.
    for (int frame = 0; frame < 119; ++frame) warnings->WatchCamera(1.0f / 60.0f, sequence, false);
    EXPECT_FALSE(warnings->CameraLost()) << "1.98 s without a new image";
    warnings->WatchCamera(1.0f / 30.0f, sequence, false);
    EXPECT_TRUE(warnings->CameraLost());
    EXPECT_TRUE(Shown(warnings->cameraLost));
    warnings->WatchCamera(1.0f / 60.0f, ++sequence, false);
    EXPECT_FALSE(warnings->CameraLost()) << "images again";
    // The number is new here, so the failure flag wins over fresh images and needs no waiting
    // time.
    warnings->WatchCamera(1.0f / 60.0f, ++sequence, true);
    EXPECT_TRUE(warnings->CameraLost()) << "a failed camera";
}

// A relayout (body-mode switch) or the video closing clears every warning; the question the flow
// waits on must come back, or nothing could answer it and calibration would stall.
TEST_F(WarningsFixture, ClearingWhileTheFlowAwaitsTheMissingBandsAnswerShowsTheQuestionAgain) {
    auto& flow = world.CreateNode("Flow").AddComponent<CalibrationUIController>();
    flow.warningsController = warnings;
    for (const bool waiting : {false, true}) {
        SCOPED_TRACE(waiting ? "waiting for the answer" : "not waiting");
        flow.waitingForMissingBandsResponse = waiting;
        warnings->ShowMissingBandsWarning();
        flow.LayoutCalibrationDisplays();
        EXPECT_EQ(Shown(warnings->missingBands), waiting) << "relayout";
        // Raised again because in the not-waiting case the relayout has just cleared it; otherwise
        // the second check would prove nothing about closing the video.
        warnings->ShowMissingBandsWarning();
        flow.OnTutorialVideoClosed();
        EXPECT_EQ(Shown(warnings->missingBands), waiting) << "video closed";
        EXPECT_EQ(warnings->currentWarningP1, waiting ? Warning::MissingBands : Warning::None);
    }
}

// What a simulated dancer reads to answer: the question on screen and its buttons, confirm first.
TEST_F(WarningsFixture, TheVisibleQuestionAndItsButtonsAreReadable) {
    auto& flow = world.CreateNode("Flow").AddComponent<CalibrationUIController>();
    flow.warningsController = warnings;
    // Created as children of the question's node, confirm first; the list compared at the end
    // expects that order.
    auto& confirm = world.CreateNode("Check", warnings->missingBands.Get()).AddComponent<UI::PointTracking::UITrackedPointHoldInteractable>();
    auto& cancel = world.CreateNode("Again", warnings->missingBands.Get()).AddComponent<UI::PointTracking::UITrackedPointHoldInteractable>();
    // The buttons exist already, but a hidden question offers neither itself nor them.
    EXPECT_EQ(flow.VisibleQuestion(), nullptr);
    EXPECT_TRUE(flow.QuestionButtons().empty());
    warnings->ShowMissingBandsWarning();
    EXPECT_EQ(flow.VisibleQuestion(), warnings->missingBands.Get());
    EXPECT_EQ(flow.QuestionButtons(), (std::vector<UI::PointTracking::UITrackedPointHoldInteractable*>{&confirm, &cancel}));
}

}  // namespace
}  // namespace Kinetra::Core::Calibration
