// The calibration screen's call-outs and questions, one current warning per player by priority:
// missing bands over the arms-only suggestion over having trouble over the distance call-outs. The
// distance call-outs come from the proximity watcher's events; the having-trouble question and the
// arms-only suggestion are timed (game time, counted on this component's frames); the missing-bands
// question is raised by the flow. Over all of them, the camera-lost notice shows while the camera has
// failed or brought no image for 2 s.
//
// Scene fields: the nine elements "solo_moveCloser", "solo_moveBack", "p1_moveCloser", "p1_moveBack",
// "p2_moveCloser", "p2_moveBack", "havingTrouble", "missingBands", "armsOnlySuggestion", and
// "cameraLost", "armsOnlyCheckDuration" (30 s). Scene-callable: the six answers. Main thread only.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>

#include "engine/event.h"
#include "engine/component.h"
#include "engine/node.h"
#include "engine/object.h"

namespace Kinetra::Core::Calibration {

class CalibrationWarningsController : public Engine::Component {
public:
    // The distance call-outs share one priority: the state does not tell them apart, the element does.
    enum class Warning : int { None = 0, MoveCloser = 1, MoveBack = 1, HavingTrouble = 2, ArmsOnlySuggestion = 3, MissingBands = 4 };
    using Clock = std::chrono::system_clock;

    static constexpr float TimeToShowHavingTroubleWarning = 15.0f;
    static constexpr double HoursBetweenShowTroubleCalibratingModal = 24.0;
    static constexpr float CameraLostAfterSeconds = 2.0f;

    // When the having-trouble question last passed its checks; the epoch at start, in memory only.
    static inline Clock::time_point lastTimeTroubleCalibratingWasShown{};
    // The wall clock of the 24 h gap (tests set their own).
    static inline Clock::time_point (*now)() = &Clock::now;

    Engine::Live<Engine::Node> solo_moveCloser;
    Engine::Live<Engine::Node> solo_moveBack;
    Engine::Live<Engine::Node> p1_moveCloser;
    Engine::Live<Engine::Node> p1_moveBack;
    Engine::Live<Engine::Node> p2_moveCloser;
    Engine::Live<Engine::Node> p2_moveBack;
    Engine::Live<Engine::Node> havingTrouble;
    Engine::Live<Engine::Node> missingBands;
    Engine::Live<Engine::Node> armsOnlySuggestion;
    Engine::Live<Engine::Node> cameraLost;
    float armsOnlyCheckDuration = 30.0f;

    Engine::Event<> onMissingBandsConfirmed;
    Engine::Event<> onMissingBandsCancelled;
    Engine::Event<> onArmsOnlySuggestionConfirmed;
    // The players asked for help from the having-trouble question (the flow opens the help overlay).
    Engine::Event<> onHelpRequested;

    Warning currentWarningP1 = Warning::None;
    Warning currentWarningP2 = Warning::None;
    bool warningsAllowed = true;
    bool allowHavingTroubleWarning = true;
    float p1MoveBackTimer = 0;
    float p2MoveBackTimer = 0;

    void AllowWarnings();
    void SuppressAllWarnings();
    void HideVisibleWarnings(bool setStateToNone);
    void ShouldAllowProximityWarningsForPlayer1(bool allow);
    void ShouldAllowProximityWarningsForPlayer2(bool allow);
    void StartHavingTroubleTimer();
    void StartArmsOnlyCheckTimer();
    void ShowMissingBandsWarning();

    void OnConfirmHavingTrouble();
    void OnCancelHavingTrouble();
    void OnConfirmMissingBand();
    void OnCancelMissingBands();
    void OnConfirmArmsOnlySuggestion();
    void OnCancelArmsOnlySuggestion();

    // Raises (newState) or clears a warning for player 0, 1 or both (-1).
    void UpdateState(Warning warning, bool newState, int playerIndex);
    void OnMoveForwardWarningChanged(int playerIndex, bool shown);
    void OnMoveBackWarningChanged(int playerIndex, bool shown);

    // One frame of the timers and counters with `deltaTime` seconds of game time.
    void Tick(float deltaTime);
    // One frame of the camera watch: the newest image's sequence number (0 for none) and whether the
    // camera has failed.
    void WatchCamera(float deltaTime, std::uint64_t frameSequence, bool cameraFailed);
    bool CameraLost() const { return cameraIsLost; }
    bool HavingTroubleTimerRunning() const { return havingTroubleRemaining.has_value(); }
    bool ArmsOnlyCheckTimerRunning() const { return armsOnlyCheckRemaining.has_value(); }

    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnTeardown() override;

    template <typename Builder> static void Reflect(Builder& type) {
        type.Field("solo_moveCloser", &CalibrationWarningsController::solo_moveCloser)
            .Field("solo_moveBack", &CalibrationWarningsController::solo_moveBack)
            .Field("p1_moveCloser", &CalibrationWarningsController::p1_moveCloser)
            .Field("p1_moveBack", &CalibrationWarningsController::p1_moveBack)
            .Field("p2_moveCloser", &CalibrationWarningsController::p2_moveCloser)
            .Field("p2_moveBack", &CalibrationWarningsController::p2_moveBack)
            .Field("havingTrouble", &CalibrationWarningsController::havingTrouble)
            .Field("missingBands", &CalibrationWarningsController::missingBands)
            .Field("armsOnlySuggestion", &CalibrationWarningsController::armsOnlySuggestion)
            .Field("cameraLost", &CalibrationWarningsController::cameraLost)
            .Field("armsOnlyCheckDuration", &CalibrationWarningsController::armsOnlyCheckDuration)
            .Method("OnConfirmHavingTrouble", &CalibrationWarningsController::OnConfirmHavingTrouble)
            .Method("OnCancelHavingTrouble", &CalibrationWarningsController::OnCancelHavingTrouble)
            .Method("OnConfirmMissingBand", &CalibrationWarningsController::OnConfirmMissingBand)
            .Method("OnCancelMissingBands", &CalibrationWarningsController::OnCancelMissingBands)
            .Method("OnConfirmArmsOnlySuggestion", &CalibrationWarningsController::OnConfirmArmsOnlySuggestion)
            .Method("OnCancelArmsOnlySuggestion", &CalibrationWarningsController::OnCancelArmsOnlySuggestion);
    }

private:
    Warning& StateOf(int playerIndex) { return playerIndex == 0 ? currentWarningP1 : currentWarningP2; }
    // Shows `element` only while warnings are allowed and `playerIndex`'s warning is `warning`.
    void ShowIfCurrent(Engine::Live<Engine::Node>& element, Warning warning, int playerIndex, bool wanted = true);
    void HavingTroubleTimerEnded();
    void ArmsOnlyCheckEnded();
    bool HavingTroubleOnScreen() const;

    std::optional<float> havingTroubleRemaining;
    std::optional<float> armsOnlyCheckRemaining;
    std::array<bool, 2> moveBackCounting{};
    std::uint64_t lastFrameSequence = 0;
    float secondsWithoutFrames = 0;
    bool cameraIsLost = false;
    Engine::EventToken moveBackToken = 0;
    Engine::EventToken moveForwardToken = 0;
};

}  // namespace Kinetra::Core::Calibration
