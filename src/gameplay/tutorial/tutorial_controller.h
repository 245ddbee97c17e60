// The tutorial scene: teaches the move kinds one section at a time, without music. Each section puts
// its move for each player on the grids at once and alive, waits until they are done, counts progress,
// shows help when a player is stuck, and in the two-player modes teaches switching sides. Two closing
// screens follow, then the gameplay scene (or the menu, when the menu opened the tutorial).
//
//   start: follow-along prompt (promptShowTime) -> section 0
//   section: moves served (TOUCH_SWITCH / TOUCH_END: call-out, frames turn at 1.5 s, grids swap and the
//            pair is served at 2 s) -> help after 14 s -> every move of the section done -> 2 s -> next
//   Solo: 5 sections (touch .. pose); Versus and Team: 7 with full body (14 moves), 5 arms only (10)
//
// The moves come from assets/tutorial/tutorial.json (gameplay/data/tutorial_moves.h); a file that is
// missing or breaks a rule is reported (file, list, section, rule) and the tutorial is skipped. Every
// way out leaves the sides standard; all but the one to calibration clear launchedFromMainMenu.
// Distance warnings are on while players practise, laid out for the sides they stand on, and off
// over the closing screens.
//
// Scene fields: see Reflect. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/game_configuration.h"
#include "core/scene_loader.h"
#include "core/tutorial_launch.h"
#include "engine/event.h"
#include "engine/object.h"
#include "engine/render/effects.h"
#include "engine/render/text.h"
#include "engine/routine.h"
#include "gameplay/data/tutorial_moves.h"
#include "gameplay/moves/base_move.h"
#include "players/proximity_warning_manager.h"
#include "toolkit/memory/scene_singleton.h"

namespace Kinetra::Gameplay {

class PlayerFrameController;

class TutorialController : public Orvo::CommonToolkit::MemoryManagement::SceneSingleton<TutorialController> {
public:
    static constexpr double HelpDelaySeconds = 14;
    static constexpr double NextSectionDelaySeconds = 2;
    static constexpr double FrameTurnDelaySeconds = 1.5;
    static constexpr double SwitchServeDelaySeconds = 2;

    // Set by the main menu when it opens the tutorial.
    static inline bool& launchedFromMainMenu = Core::TutorialLaunch::launchedFromMainMenu;
    static inline int numberOfCompletedMoves = 0;

    std::string touchTemplate = "TouchMove";
    std::string clapTemplate = "ClapMove";
    std::string swipeTemplate = "SwipeMove";
    std::string poseTemplate = "PoseMove";
    // Under the assets folder.
    std::string movesFile = "tutorial/tutorial.json";
    // One per section (may be missing); the arms-only pose has its own.
    std::vector<Engine::Live<Engine::Node>> p1MoveHelpAnimations;
    std::vector<Engine::Live<Engine::Node>> p2MoveHelpAnimations;
    Engine::Live<Engine::Node> p1HandsOnlyPoseHelpAnimation;
    Engine::Live<Engine::Node> p2HandsOnlyPoseHelpAnimation;
    Engine::Live<PlayerFrameController> playerFrameController;
    Engine::Live<Engine::FrameSequencePlayer> switchSidesPrompt;  // English
    Engine::Live<Engine::Node> localizedSwitchSidesPrompt;         // other languages
    // The tutorial's live move objects (a pose's container, else the move's own); moves leaving play
    // take themselves off.
    std::vector<Engine::Live<Engine::Node>> activeMoves;
    float promptShowTime = 5;
    Engine::Live<Engine::Node> backButton;
    Engine::Live<Engine::Node> helpButton;
    Engine::Live<Engine::Node> helpOverlay;
    Engine::Live<Engine::Node> followAlongPrompt;
    Engine::Live<Engine::Node> progressionCounter;
    Engine::Live<Engine::Text> progressionCounterText;
    Engine::Live<Engine::Node> moveNameParentObject;
    Engine::Live<Engine::Text> moveNameText;
    // String-table keys, one per section.
    std::vector<std::string> moveNames;
    Engine::Live<Engine::Node> backgroundFrame;
    std::vector<Engine::Live<Engine::Node>> copyScreens;
    // The distance call-outs; found in the scene on first use when not set.
    Engine::Live<Core::Player::ProximityWarningManager> proximityWarningManager;

    TutorialSection tutorialSection = TutorialSection::TOUCH_START;
    Engine::RoutineHandle helpDisplayRoutine;
    bool versusP1MoveIsComplete = false;
    bool versusP2MoveIsComplete = false;

    int TutorialSectionIndex() const { return static_cast<int>(tutorialSection); }
    // 5 in Solo; otherwise 10 arms only, 14 with full body.
    static int TotalMovesForMode();
    // "3/14"
    static std::string FormattedProgressionTotal();
    bool HasReachedFinalMove() const;
    // Whether the moves file loaded and kept its rules (after the start).
    bool MovesLoaded() const { return loaded_; }
    // The scene the tutorial left for, once it left ("" before).
    const std::string& LeftFor() const { return leftFor_; }

    // Buttons.
    void BackToMainMenu();
    void GoToHelp();
    void SkipToGameplayScene();
    void GoToCalibrationScene();
    // Debug: completes the alive moves of a player (-1: both).
    void CompleteActiveMoves(int playerIndex);

    void LoadNextMove();
    void InitializeMoveCollection(int playerIndex, const MoveCollection& collection);
    // The configured move, or null (logged) when its kind has no template or it does not configure.
    BaseMove<>* InstantiateMoveTemplate(const std::shared_ptr<Data::MoveData>& newMove, int playerIndex);
    void ServeUpNextVersusPair();
    void SetHelpAnimationActive(bool isActive, int playerIndex);
    void ClearHelpAnimations(int playerIndex);
    // Marks the profile with that id as having completed the tutorial and saves it; false when there
    // is no such profile (or no store).
    static bool MarkTutorialCompleted(const std::string& profileId);
    // The scene's distance call-outs (null when it has none).
    Core::Player::ProximityWarningManager* ProximityWarnings();

    void OnCreate() override;
    void OnStart() override;
    void OnTeardown() override;

    template <typename Builder>
    static void Reflect(Builder& type) {
        type.Field("touchTemplate", &TutorialController::touchTemplate)
            .Field("clapTemplate", &TutorialController::clapTemplate)
            .Field("swipeTemplate", &TutorialController::swipeTemplate)
            .Field("poseTemplate", &TutorialController::poseTemplate)
            .Field("movesFile", &TutorialController::movesFile)
            .Field("p1MoveHelpAnimations", &TutorialController::p1MoveHelpAnimations)
            .Field("p2MoveHelpAnimations", &TutorialController::p2MoveHelpAnimations)
            .Field("p1HandsOnlyPoseHelpAnimation", &TutorialController::p1HandsOnlyPoseHelpAnimation)
            .Field("p2HandsOnlyPoseHelpAnimation", &TutorialController::p2HandsOnlyPoseHelpAnimation)
            .Field("playerFrameController", &TutorialController::playerFrameController)
            .Field("switchSidesPrompt", &TutorialController::switchSidesPrompt)
            .Field("localizedSwitchSidesPrompt", &TutorialController::localizedSwitchSidesPrompt)
            .Field("promptShowTime", &TutorialController::promptShowTime)
            .Field("backButton", &TutorialController::backButton)
            .Field("helpButton", &TutorialController::helpButton)
            .Field("helpOverlay", &TutorialController::helpOverlay)
            .Field("followAlongPrompt", &TutorialController::followAlongPrompt)
            .Field("progressionCounter", &TutorialController::progressionCounter)
            .Field("progressionCounterText", &TutorialController::progressionCounterText)
            .Field("moveNameParentObject", &TutorialController::moveNameParentObject)
            .Field("moveNameText", &TutorialController::moveNameText)
            .Field("moveNames", &TutorialController::moveNames)
            .Field("backgroundFrame", &TutorialController::backgroundFrame)
            .Field("copyScreens", &TutorialController::copyScreens)
            .Field("proximityWarningManager", &TutorialController::proximityWarningManager)
            .Method("BackToMainMenu", &TutorialController::BackToMainMenu)
            .Method("GoToHelp", &TutorialController::GoToHelp)
            .Method("SkipToGameplayScene", &TutorialController::SkipToGameplayScene)
            .Method("GoToCalibrationScene", &TutorialController::GoToCalibrationScene)
            .Method("CompleteActiveMoves", &TutorialController::CompleteActiveMoves);
    }

private:
    Engine::Routine StartTutorial();
    Engine::Routine OnTutorialMoveCompleted(int playerIndex);
    Engine::Routine HelpTimer(bool player1, bool player2);
    Engine::Routine TurnFramesLater(bool switched);
    Engine::Routine ShowMoveNameLater(double seconds);
    Engine::Routine ServeSwitchedPairLater(bool switched);
    Engine::Routine ClosingSequence();
    void StartHelpTimer(bool player1, bool player2);
    void ShowSwitchSidesCallout();
    void UpdateCounter();
    void ShowMoveName();
    // Section collection of a player in the current body mode, parsed afresh (configuring changes it).
    MoveCollection SectionCollection(int playerIndex) const;
    // Leaves for scene with the sides standard; no profile is marked.
    void LeaveFor(Core::Scene scene);

    Data::TutorialMoves moves_;
    bool loaded_ = false;
    bool leaving_ = false;
    std::string leftFor_;
    Engine::EventToken removedToken_ = 0;
    Engine::RoutineHandle serveRoutine_;
};

void RegisterTutorialComponents();

}  // namespace Kinetra::Gameplay
