// The calibration screen's flow: intro prompt, one outline per player over the camera image, the
// fixed band assignment, the wait for every player to hold their targets, the missing-bands question
// and the move on to the tutorial or the song.
//
// Scene fields: "promptShowTime" (5 s), "calibDisplayRootTransform" (parent of the outlines, over the
// camera image), "calibDisplayTemplate" (template name), "buttonsGroup", "confirmationPopup",
// "frameElements", "putABandNonTeamVersion", "passTheBands", "putABandTeamVersion",
// "warningsController" (the scene's CalibrationWarningsController), "bodyModeSwitch" (the switch's
// ArmsOnlyToggleController), "p1IconController", "p2IconController" (profile badges), "fullBodyGap", "armsOnlyGap" (units between outlines), "margin" (units
// left free of the root's height). Scene-callable: "HandleBackButtonPressed", "OnHelpButtonPressed".
// Main thread only.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "bands/calibration/color_band_detection_manager.h"
#include "calibration_ui/arms_only_toggle_controller.h"
#include "calibration_ui/calibration_warnings_controller.h"
#include "calibration_ui/player_calibration_display.h"
#include "calibration_ui/tutorial_video_player.h"
#include "core/game_manager.h"
#include "core/scene_loader.h"
#include "engine/event.h"
#include "engine/object.h"
#include "engine/render/rect_transform.h"
#include "gameplay/run/player_frame_controller.h"
#include "localization/localized_text.h"
#include "players/player.h"
#include "storage/profiles/profile.h"
#include "ui/pointtracking/tracked_point_hold_interactable.h"
#include "ui/widgets/player_icon_controller.h"

namespace Kinetra::Core::Calibration {

enum class HeightBucket : int { Short = 80, Medium = 90, Tall = 100 };

HeightBucket GetHeightBucketForPercentage(float percentage);
float GetHeightForBucket(HeightBucket bucket);
// Hysteresis of the buckets: a bucket changes only when the ratio is this far past the middle
// between the candidate and the current bucket.
inline constexpr float StickinessThreshold = 0.02f;
// The players' next buckets from their heights (any unit, larger is taller) and current buckets; the
// tallest (the lower index on a tie) is Tall. None when the tallest height is not above zero.
std::optional<std::vector<HeightBucket>> UpdateHeightBuckets(const std::vector<float>& heights, const std::vector<HeightBucket>& current);
// A player's height in image units from their own latest skeleton: the lower foot's y (image y grows
// downwards) minus the head's. None without a current skeleton (never assigned, or out of view).
std::optional<float> MeasuredHeight(const Player::Player& player);

class CalibrationUIController : public Engine::Component {
public:
    enum class Phase { Intro, Calibrating, AwaitingAnswer, Finishing };

    static constexpr float ColorBandSearchTimeMax = 3.0f;
    // A player whose head-to-hips length is below this share of their outline's counts as too far.
    static constexpr float TooFarShareOfOutline = 0.8f;
    static inline int CurrentCalibrationAttempts = 1;
    static void ResetCalibrationAttempts() { CurrentCalibrationAttempts = 1; }
    // Testers' shortcut (CalibrationSkipper): the screen assigns the debug band colours and goes on at
    // once.
    static inline bool skipCalibration = false;
    // The scene the flow chose last (for the log and tests).
    static inline std::string lastNextScene;

    float promptShowTime = 5.0f;
    Engine::Live<Engine::RectTransform> calibDisplayRootTransform;
    std::string calibDisplayTemplate = "CalibrationDisplay";
    Engine::Live<Engine::Node> buttonsGroup;
    Engine::Live<Engine::Node> confirmationPopup;
    Engine::Live<Engine::Node> frameElements;
    Engine::Live<Engine::Node> putABandNonTeamVersion;
    Engine::Live<Engine::Node> passTheBands;
    Engine::Live<Engine::Node> putABandTeamVersion;
    // The player line inside the team prompt and its two texts (string-table keys).
    Engine::Live<Localization::LocalizedText> playerPromptText;
    std::string firstPlayerPrompt;
    std::string nextPlayerPrompt;
    Engine::Live<CalibrationWarningsController> warningsController;
    Engine::Live<ArmsOnlyToggleController> bodyModeSwitch;
    Engine::Live<UI::General::PlayerIconController> p1IconController;
    Engine::Live<UI::General::PlayerIconController> p2IconController;
    Engine::Live<Gameplay::PlayerFrameController> playerFrameController;
    Engine::Live<TutorialVideoPlayer> tutorialVideoPlayer;
    float fullBodyGap = -270.0f;
    float armsOnlyGap = 25.0f;
    float margin = 100.0f;

    std::vector<PlayerCalibrationDisplay*> activeDisplays;
    std::vector<HeightBucket> playerScales;
    bool isColorCalibrationComplete = false;
    bool IsPositionCalibrationComplete = false;
    float colorBandSearchTimer = 0;
    bool colorBandsFound = false;
    bool waitingForMissingBandsResponse = false;
    bool changingScenes = false;
    bool isIntroAnimationComplete = false;

    // Read-only hooks for the simulated dancers: the flow of the scene, its phase, its displays
    // (`activeDisplays`; each display's current targets carry playerIndex, pointType and their
    // rectangles), the question on screen and its two hold buttons (confirm first, then cancel).
    static CalibrationUIController* Current() { return current; }
    Phase CurrentPhase() const;
    const Engine::Node* VisibleQuestion() const;
    std::vector<UI::PointTracking::UITrackedPointHoldInteractable*> QuestionButtons() const;

    bool AreAllPlayersReady() const;
    // Tutorial when the main menu's tutorial button or the tutorial question asked for it, or when
    // player 1's profile has not done it; else the song.
    static Scene ChooseNextScene(bool launchedFromMainMenu, bool showTutorialPrompt, const Profiles::Profile* player1);
    void GoToNextScene();
    void HandleBackButtonPressed();
    void OnMissingBandsConfirmed();
    void OnMissingBandsCancelled();
    void OnHelpButtonPressed();
    // Switching to arms-only play before its onboarding pages were ever seen shows them first.
    void CheckForRerouteToArmsOnlyOnboarding(bool value);
    void OnArmsOnlySuggestionConfirmed();
    void OnTutorialVideoClosed();
    // Player i's distance warnings are allowed exactly while player i is not complete.
    void DisableWarningsOnCompleteCalibration(int playerIndex, bool complete);
    void LayoutCalibrationDisplays();
    // The height buckets of two or more players standing with their feet on the targets.
    void ScalePlayers();
    // One frame of the per-frame check with `deltaTime` seconds.
    void Tick(float deltaTime);

    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnTeardown() override;

    template <typename Builder> static void Reflect(Builder& type) {
        type.Field("promptShowTime", &CalibrationUIController::promptShowTime)
            .Field("calibDisplayRootTransform", &CalibrationUIController::calibDisplayRootTransform)
            .Field("calibDisplayTemplate", &CalibrationUIController::calibDisplayTemplate)
            .Field("buttonsGroup", &CalibrationUIController::buttonsGroup)
            .Field("confirmationPopup", &CalibrationUIController::confirmationPopup)
            .Field("frameElements", &CalibrationUIController::frameElements)
            .Field("putABandNonTeamVersion", &CalibrationUIController::putABandNonTeamVersion)
            .Field("passTheBands", &CalibrationUIController::passTheBands)
            .Field("putABandTeamVersion", &CalibrationUIController::putABandTeamVersion)
            .Field("playerPromptText", &CalibrationUIController::playerPromptText)
            .Field("firstPlayerPrompt", &CalibrationUIController::firstPlayerPrompt)
            .Field("nextPlayerPrompt", &CalibrationUIController::nextPlayerPrompt)
            .Field("warningsController", &CalibrationUIController::warningsController)
            .Field("bodyModeSwitch", &CalibrationUIController::bodyModeSwitch)
            .Field("p1IconController", &CalibrationUIController::p1IconController)
            .Field("playerFrameController", &CalibrationUIController::playerFrameController)
            .Field("tutorialVideoPlayer", &CalibrationUIController::tutorialVideoPlayer)
            .Field("p2IconController", &CalibrationUIController::p2IconController)
            .Field("fullBodyGap", &CalibrationUIController::fullBodyGap)
            .Field("armsOnlyGap", &CalibrationUIController::armsOnlyGap)
            .Field("margin", &CalibrationUIController::margin)
            .Method("HandleBackButtonPressed", &CalibrationUIController::HandleBackButtonPressed)
            .Method("OnHelpButtonPressed", &CalibrationUIController::OnHelpButtonPressed);
    }

private:
    void SetUp();
    Engine::Routine ShowPromptSequence();
    Engine::Routine GoToNextSceneRoutine();
    void EndIntro();
    void SetCalloutComplete(bool status);
    void SetRenderingModeForAll(bool none);
    void ShowBodyModeSwitch(bool shown);
    void SetUpProfileIcons();
    void ProceedToGame(Scene scene);
    // Hides and clears every warning; a missing-bands question still waiting for its answer comes back.
    void ClearWarnings();

    void ApplyHeightBuckets();
    // The displays' sizes and places for the root's current size.
    void PlaceDisplays();

    static inline CalibrationUIController* current = nullptr;
    // Each display's size and place from the last layout, before its height bucket.
    std::vector<glm::vec2> laidOutSizes;
    std::vector<glm::vec2> laidOutPositions;
    glm::vec2 laidOutRootSize{0, 0};
    Engine::ScopedSubscription<const ColorBandDetectionManager::Calibrations&> completed;
    Engine::ScopedSubscription<const ColorBandDetectionManager::Calibrations&> updated;
    Engine::ScopedSubscription<const std::vector<ColorBandMatches>&> matchesFound;
    Engine::ScopedSubscription<GameManager::BodyMode> bodyModeChanged;
    Engine::EventToken switchToken = 0;
};

}  // namespace Kinetra::Core::Calibration
