/*
 * Decides which calibration call-out or question each player sees and keeps the scene elements in
 * step with that choice. Proximity events and expired timers go through UpdateState, which settles
 * the priority, and then through ShowIfCurrent, which switches the element by the resulting state.
 * That order matters because UpdateState hides what is on screen when it accepts a warning.
 * Answers to the questions clear state, hide elements or raise events for the flow to act on. The
 * camera watch runs beside this with its own flag and element, so neither priorities nor
 * suppression affect it.
 */
#include "calibration_ui/calibration_warnings_controller.h"

#include <initializer_list>

#include "core/game_manager.h"
#include "core/player_warnings_manager.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/world.h"
#include "media/sfx/ui_sfx_manager.h"
#include "players/proximity_warning_manager.h"
#include "tracking/webcam/webcam_texture_manager.h"

namespace Kinetra::Core::Calibration {

namespace {

using Proximity = Player::ProximityWarningManager;

// Tolerates an empty reference, so a scene that leaves out an element simply shows nothing for it.
void SetActive(const Engine::Live<Engine::Node>& node, bool active) {
    if (node) node->SetActive(active);
}

bool Solo() { return GameManager::CurrentGameMode() == GameManager::GameMode::Solo; }

bool Shown(const Engine::Live<Engine::Node>& node) { return node && node->ActiveSelf(); }

// The log names each call-out as it comes and goes (the simulated runs check it).
void LogChange(const Engine::Live<Engine::Node>& node, const bool wasShown, const char* what, const int playerIndex) {
    if (Shown(node) == wasShown) return;
    Engine::Log::Info("Calibration: player ", playerIndex + 1, " ", wasShown ? "no longer told to " : "told to ", what);
}

}  // namespace

void CalibrationWarningsController::OnCreate() {
    moveBackToken = Proximity::onMoveBackWarningChanged.Subscribe([this](int i, bool shown) { OnMoveBackWarningChanged(i, shown); });
    moveForwardToken = Proximity::onMoveForwardWarningChanged.Subscribe([this](int i, bool shown) { OnMoveForwardWarningChanged(i, shown); });
}

void CalibrationWarningsController::OnTeardown() {
    // The proximity events are static and their handlers capture this component, so a subscription
    // left behind would call into a destroyed object.
    Proximity::onMoveBackWarningChanged.Unsubscribe(moveBackToken);
    Proximity::onMoveForwardWarningChanged.Unsubscribe(moveForwardToken);
}

void CalibrationWarningsController::OnStart() {
    HideVisibleWarnings(false);
    // The camera notice is not in HideVisibleWarnings' list and needs its own call; hidden here,
    // it matches cameraIsLost, which starts false.
    SetActive(cameraLost, false);
}

void CalibrationWarningsController::OnUpdate() {
    const float deltaTime = GetWorld().Time().deltaTime;
    Tick(deltaTime);
    using Webcam = WebcamManagement::WebcamTextureManager;
    WatchCamera(deltaTime, Webcam::PlayersCameraFrameSequence(), Webcam::PlayersCameraHasFailed());
}

void CalibrationWarningsController::UpdateState(const Warning warning, const bool newState, const int playerIndex) {
    // -1 addresses both players; any index but 0 is player 2.
    const int first = playerIndex < 0 ? 0 : (playerIndex == 0 ? 0 : 1);
    const int last = playerIndex < 0 ? 1 : first;
    for (int player = first; player <= last; ++player) {
        Warning& state = StateOf(player);
        if (newState) {
            // Only a strictly lower priority is turned away: MoveBack (1) cannot replace
            // MissingBands (4), but it can replace MoveCloser, which is also 1.
            if (static_cast<int>(warning) < static_cast<int>(state)) continue;
            // Hides the elements of both players, whichever player is being updated, so a caller
            // has to show its own element after this call.
            HideVisibleWarnings(false);
            state = warning;
        } else if (state == warning) {
            // Clearing works only on the current warning, so the end of a distance call-out (1)
            // leaves a HavingTrouble question (2) in place. As both distance warnings equal 1, the
            // end of either clears the other too.
            state = Warning::None;
        }
    }
}

void CalibrationWarningsController::ShowIfCurrent(Engine::Live<Engine::Node>& element, const Warning warning, const int playerIndex,
                                                  const bool wanted) {
    // Also hides: the element goes inactive when the call-out is not wanted, warnings are off, or
    // a higher priority holds the player's state.
    SetActive(element, wanted && warningsAllowed && StateOf(playerIndex == 0 ? 0 : 1) == warning);
}

void CalibrationWarningsController::OnMoveForwardWarningChanged(const int playerIndex, const bool shown) {
    // While warnings are off, even a shown event arrives here as a clear, so no distance state
    // builds up during suppression.
    UpdateState(Warning::MoveCloser, warningsAllowed && shown, playerIndex);
    auto& element = Solo() ? solo_moveCloser : (playerIndex == 0 ? p1_moveCloser : p2_moveCloser);
    const bool was = Shown(element);
    ShowIfCurrent(element, Warning::MoveCloser, Solo() ? 0 : playerIndex, shown);
    LogChange(element, was, "come closer", playerIndex);
}

void CalibrationWarningsController::OnMoveBackWarningChanged(const int playerIndex, const bool shown) {
    // Records the raw event before any priority or permission check, so Tick counts time spent too
    // close even when the call-out itself is not displayed. The index check guards the two-entry
    // array.
    if (playerIndex == 0 || playerIndex == 1) moveBackCounting[static_cast<std::size_t>(playerIndex)] = shown;
    UpdateState(Warning::MoveBack, warningsAllowed && shown, playerIndex);
    auto& element = Solo() ? solo_moveBack : (playerIndex == 0 ? p1_moveBack : p2_moveBack);
    const bool was = Shown(element);
    ShowIfCurrent(element, Warning::MoveBack, Solo() ? 0 : playerIndex, shown);
    LogChange(element, was, "step back", playerIndex);
}

bool CalibrationWarningsController::HavingTroubleOnScreen() const { return havingTrouble && havingTrouble->ActiveInHierarchy(); }

void CalibrationWarningsController::Tick(const float deltaTime) {
    for (std::size_t i = 0; i < moveBackCounting.size(); ++i)
        if (moveBackCounting[i] && !HavingTroubleOnScreen()) (i == 0 ? p1MoveBackTimer : p2MoveBackTimer) += deltaTime;
    // The countdown is emptied before its handler runs, so it fires once per start. With 0.5 s
    // frames, the 15 s wait ends on the 30th tick.
    if (havingTroubleRemaining && (*havingTroubleRemaining -= deltaTime) <= 0) {
        havingTroubleRemaining.reset();
        HavingTroubleTimerEnded();
    }
    if (armsOnlyCheckRemaining && (*armsOnlyCheckRemaining -= deltaTime) <= 0) {
        armsOnlyCheckRemaining.reset();
        ArmsOnlyCheckEnded();
    }
}

void CalibrationWarningsController::WatchCamera(const float deltaTime, const std::uint64_t frameSequence, const bool cameraFailed) {
    // Any different non-zero number counts as a new image, even a lower one, so a sequence that
    // starts over is still accepted.
    if (frameSequence != 0 && frameSequence != lastFrameSequence) {
        lastFrameSequence = frameSequence;
        secondsWithoutFrames = 0;
    } else {
        secondsWithoutFrames += deltaTime;
    }
    // A reported failure counts at once, while silence has to add up: with 0.5 s frames and no new
    // image, the fourth reaches 2 s.
    const bool lost = cameraFailed || secondsWithoutFrames >= CameraLostAfterSeconds;
    // Acts only on a change, which keeps the log to one line per loss or recovery.
    if (lost == cameraIsLost) return;
    cameraIsLost = lost;
    SetActive(cameraLost, lost);
    if (lost)
        Engine::Log::Warning("Calibration: the camera sends no images", cameraFailed ? " (it failed)" : "");
    else
        Engine::Log::Info("Calibration: the camera sends images again");
}

// Calling this again while it runs starts the full wait over.
void CalibrationWarningsController::StartHavingTroubleTimer() { havingTroubleRemaining = TimeToShowHavingTroubleWarning; }

void CalibrationWarningsController::StartArmsOnlyCheckTimer() {
    if (GameManager::IsArmsOnly()) return;
    armsOnlyCheckRemaining = armsOnlyCheckDuration;
}

void CalibrationWarningsController::HavingTroubleTimerEnded() {
    if (!allowHavingTroubleWarning) return;
    // The gap is in fractional hours, so 23.5 is still too soon. The stored time starts at the
    // clock's epoch, which lets the first question through under a normal wall clock.
    const auto gap = std::chrono::duration<double, std::ratio<3600>>(now() - lastTimeTroubleCalibratingWasShown);
    if (gap.count() < HoursBetweenShowTroubleCalibratingModal) return;
    UpdateState(Warning::HavingTrouble, true, -1);
    ShowIfCurrent(havingTrouble, Warning::HavingTrouble, 0);
    // Used up even when warnings were off and nothing showed.
    lastTimeTroubleCalibratingWasShown = now();
}

void CalibrationWarningsController::ArmsOnlyCheckEnded() {
    // The players may have switched to arms-only play while the check ran.
    if (GameManager::IsArmsOnly()) return;
    const float half = armsOnlyCheckDuration * 0.5f;
    // One player over half is enough, and exactly half is not: with the 30 s default, 15 s and 0 s
    // give no suggestion, 16 s and 0 s do.
    if (p1MoveBackTimer <= half && p2MoveBackTimer <= half) return;
    UpdateState(Warning::ArmsOnlySuggestion, true, -1);
    ShowIfCurrent(armsOnlySuggestion, Warning::ArmsOnlySuggestion, 0);
}

void CalibrationWarningsController::ShowMissingBandsWarning() {
    UpdateState(Warning::MissingBands, true, -1);
    ShowIfCurrent(missingBands, Warning::MissingBands, 0);
}

void CalibrationWarningsController::OnConfirmHavingTrouble() {
    // The state stays HavingTrouble, so distance call-outs remain blocked until something clears
    // it.
    SetActive(havingTrouble, false);
    onHelpRequested.Raise();
}

void CalibrationWarningsController::OnCancelHavingTrouble() {
    UpdateState(Warning::HavingTrouble, false, -1);
    SetActive(havingTrouble, false);
}

// Neither state nor element changes here; the question stays up until a subscriber or a later call
// removes it.
void CalibrationWarningsController::OnConfirmMissingBand() { onMissingBandsConfirmed.Raise(); }

void CalibrationWarningsController::OnCancelMissingBands() {
    // State and element are settled before the event goes out, so a subscriber can raise a new
    // warning without it being wiped afterwards.
    UpdateState(Warning::MissingBands, false, -1);
    SetActive(missingBands, false);
    onMissingBandsCancelled.Raise();
}

void CalibrationWarningsController::OnConfirmArmsOnlySuggestion() { onArmsOnlySuggestionConfirmed.Raise(); }

void CalibrationWarningsController::OnCancelArmsOnlySuggestion() {
    UpdateState(Warning::ArmsOnlySuggestion, false, -1);
    SetActive(armsOnlySuggestion, false);
}

void CalibrationWarningsController::SuppressAllWarnings() {
    // Switched off first, so an event arriving during the next calls cannot show a call-out again.
    // The timers in Tick keep running.
    warningsAllowed = false;
    PlayerWarningsManager::SetPlayerWarningsAvailable(false);
    HideVisibleWarnings(true);
}

// Only lifts the block; nothing hidden earlier is shown again from here.
void CalibrationWarningsController::AllowWarnings() {
    warningsAllowed = true;
    PlayerWarningsManager::SetPlayerWarningsAvailable(true);
}

void CalibrationWarningsController::HideVisibleWarnings(const bool setStateToNone) {
    for (auto* element : {&solo_moveCloser, &solo_moveBack, &p1_moveCloser, &p1_moveBack, &p2_moveCloser, &p2_moveBack, &havingTrouble,
                          &missingBands, &armsOnlySuggestion})
        SetActive(*element, false);
    if (!setStateToNone) return;
    currentWarningP1 = Warning::None;
    currentWarningP2 = Warning::None;
}

void CalibrationWarningsController::ShouldAllowProximityWarningsForPlayer1(const bool allow) {
    PlayerWarningsManager::SetP1WarningsAllowed(allow);
    if (allow) return;
    // MoveBack and MoveCloser share a value, so this one test covers both, while a question of
    // higher priority keeps its state and stays on screen.
    if (currentWarningP1 == Warning::MoveBack) currentWarningP1 = Warning::None;
    // The solo elements belong to player 1, so they are hidden here and not in player 2's
    // counterpart.
    for (auto* element : {&solo_moveCloser, &solo_moveBack, &p1_moveCloser, &p1_moveBack}) SetActive(*element, false);
}

void CalibrationWarningsController::ShouldAllowProximityWarningsForPlayer2(const bool allow) {
    PlayerWarningsManager::SetP2WarningsAllowed(allow);
    if (allow) return;
    if (currentWarningP2 == Warning::MoveBack) currentWarningP2 = Warning::None;
    for (auto* element : {&p2_moveCloser, &p2_moveBack}) SetActive(*element, false);
}

}  // namespace Kinetra::Core::Calibration
