// The two instruction screens before calibration. Onboarding: a short slideshow of how to play (its
// own pages for arms-only play) that pages on by itself, opening with the tutorial question when the
// players may want it. Band assignment: how to put the bands on for this mode and body mode, then a
// readiness checklist (skipped on the second pass, after a failed band check), into calibration.
//
// OnboardingController scene fields: "nextButton", "backButton", "playButton", "skipButton" (buttons),
// "breadcrumbs" (page dots), "tutorialPrompt", "instructionText", "autoProgressTimer",
// "defaultInstructions", "armsOnlyInstructions" (page nodes, each with an OnboardingInstruction).
// BandAssignmentUIController scene fields: "instructions", "readinessChecklist", the four page sets
// "soloFullBodyScreens", "soloArmsOnlyScreens", "multiFullBodyScreens", "multiArmsOnlyScreens",
// "mainHeadline", "endHeadline", "item2FullBody", "item2ArmsOnly", "instructionsNextButton",
// "checklistNextButton", "backButton". Main thread only.
#pragma once

#include <string>
#include <vector>

#include "calibration_ui/tutorial_prompt.h"
#include "engine/component.h"
#include "engine/node.h"
#include "engine/object.h"
#include "engine/render/selectable.h"
#include "engine/render/text.h"
#include "toolkit/sequencing/timer.h"
#include "ui/widgets/breadcrumbs_controller.h"

namespace Kinetra::Core::Calibration {

// One onboarding page; its text (a string-table key) is shown in the screen's instruction text.
class OnboardingInstruction : public Engine::Component {
public:
    std::string text;
    const std::string& Text() const { return text; }
    // The text in the current language (a text that is no key shows as written).
    std::string LocalizedTextValue() const;
    void Reset() { GetNode().SetActive(true); }
    void Hide() { GetNode().SetActive(false); }

    template <typename Builder> static void Reflect(Builder& type) { type.Field("text", &OnboardingInstruction::text); }
};

class OnboardingController : public Engine::Component {
public:
    // The arms-only pages were shown in this run of the app (calibration reads it).
    static inline bool hasViewedArmsOnlyOnboardingBefore = false;

    int currentPage = 0;
    Engine::Live<Engine::Button> nextButton;
    Engine::Live<Engine::Button> backButton;
    Engine::Live<Engine::Button> playButton;
    Engine::Live<Engine::Button> skipButton;
    Engine::Live<UI::Utilities::BreadcrumbsController> breadcrumbs;
    Engine::Live<TutorialPrompt> tutorialPrompt;
    Engine::Live<Engine::Text> instructionText;
    Engine::Live<Utility::Timer> autoProgressTimer;
    std::vector<Engine::Live<OnboardingInstruction>> defaultInstructions;
    std::vector<Engine::Live<OnboardingInstruction>> armsOnlyInstructions;

    void OnNextButtonClicked();
    void OnBackButtonClicked();
    // Both leave for band assignment.
    void OnPlayButtonClicked();
    void RefreshCurrentPageContents();
    void CloseTutorialPrompt();
    const std::vector<Engine::Live<OnboardingInstruction>>& ActivePages() const;

    void OnEnable() override;
    void OnStart() override;
    void OnDisable() override;

    template <typename Builder> static void Reflect(Builder& type) {
        type.Field("nextButton", &OnboardingController::nextButton)
            .Field("backButton", &OnboardingController::backButton)
            .Field("playButton", &OnboardingController::playButton)
            .Field("skipButton", &OnboardingController::skipButton)
            .Field("breadcrumbs", &OnboardingController::breadcrumbs)
            .Field("tutorialPrompt", &OnboardingController::tutorialPrompt)
            .Field("instructionText", &OnboardingController::instructionText)
            .Field("autoProgressTimer", &OnboardingController::autoProgressTimer)
            .Field("defaultInstructions", &OnboardingController::defaultInstructions)
            .Field("armsOnlyInstructions", &OnboardingController::armsOnlyInstructions)
            .Method("OnPlayButtonClicked", &OnboardingController::OnPlayButtonClicked);
    }

private:
    void RestartTimer();
    Engine::EventToken nextToken = 0, backToken = 0, timerToken = 0, promptToken = 0;
    bool leaving = false;
};

class BandAssignmentUIController : public Engine::Component {
public:
    Engine::Live<Engine::Node> instructions;
    Engine::Live<Engine::Node> readinessChecklist;
    std::vector<Engine::Live<Engine::Node>> soloFullBodyScreens;
    std::vector<Engine::Live<Engine::Node>> soloArmsOnlyScreens;
    std::vector<Engine::Live<Engine::Node>> multiFullBodyScreens;
    std::vector<Engine::Live<Engine::Node>> multiArmsOnlyScreens;
    std::vector<Engine::Live<Engine::Node>> currentScreenSet;
    int currentScreenIndex = 0;
    Engine::Live<Engine::Node> mainHeadline;
    Engine::Live<Engine::Node> endHeadline;
    Engine::Live<Engine::Node> item2FullBody;
    Engine::Live<Engine::Node> item2ArmsOnly;
    Engine::Live<Engine::Button> instructionsNextButton;
    Engine::Live<Engine::Button> checklistNextButton;
    Engine::Live<Engine::Button> backButton;

    void ShowInstructions();
    void ShowPage();
    void OnInstructionsNext();
    void OnChecklistNext();
    void OnBack();
    bool ChecklistShown() const;

    void OnCreate() override;
    void OnTeardown() override;

    template <typename Builder> static void Reflect(Builder& type) {
        type.Field("instructions", &BandAssignmentUIController::instructions)
            .Field("readinessChecklist", &BandAssignmentUIController::readinessChecklist)
            .Field("soloFullBodyScreens", &BandAssignmentUIController::soloFullBodyScreens)
            .Field("soloArmsOnlyScreens", &BandAssignmentUIController::soloArmsOnlyScreens)
            .Field("multiFullBodyScreens", &BandAssignmentUIController::multiFullBodyScreens)
            .Field("multiArmsOnlyScreens", &BandAssignmentUIController::multiArmsOnlyScreens)
            .Field("mainHeadline", &BandAssignmentUIController::mainHeadline)
            .Field("endHeadline", &BandAssignmentUIController::endHeadline)
            .Field("item2FullBody", &BandAssignmentUIController::item2FullBody)
            .Field("item2ArmsOnly", &BandAssignmentUIController::item2ArmsOnly)
            .Field("instructionsNextButton", &BandAssignmentUIController::instructionsNextButton)
            .Field("checklistNextButton", &BandAssignmentUIController::checklistNextButton)
            .Field("backButton", &BandAssignmentUIController::backButton);
    }

private:
    void GoToCalibration();
    Engine::EventToken instructionsToken = 0, checklistToken = 0, backToken = 0;
    bool leaving = false;
};

}  // namespace Kinetra::Core::Calibration
