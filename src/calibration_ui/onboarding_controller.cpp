/*
 * Drives two paged instruction scenes that lead into calibration. Both controllers work alike: an
 * index names the current page, a redraw method clamps it and switches nodes and buttons to match,
 * and the button handlers move the index and redraw, or leave the scene. In the slideshow a timer
 * feeds the same handler as the next button. Handlers set `leaving` before a scene load and return
 * early once it is set, so a second press or late timeout starts no other load. Listeners capture
 * `this`, so their tokens are kept for removal in OnDisable or OnTeardown.
 */
#include "calibration_ui/onboarding_controller.h"

#include <algorithm>
#include <functional>
#include <type_traits>

#include "calibration_ui/calibration_ui_controller.h"
#include "core/game_manager.h"
#include "core/main_menus.h"
#include "core/scene_loader.h"
#include "engine/log.h"
#include "localization/localized_text.h"
#include "localization/string_tables.h"
#include "media/sfx/ui_sfx_manager.h"
#include "players/player_manager.h"
#include "tracking/bodytracking/skeletal_point_manager.h"
#include "tracking/webcam/camera_manager.h"
#include "tracking/webcam/webcam_texture_manager.h"

namespace Kinetra::Core::Calibration {

namespace {

void PlaySound(SFX::UiSoundType sound) {
    if (auto* sfx = SFX::UiSfxManager::Instance()) sfx->PlayUiSound(sound);
}

// An unset scene field is skipped, so callers can pass optional objects unchecked. A node is
// switched directly; for a component, the node it sits on is switched.
template <typename T> void SetActive(const Engine::Live<T>& object, bool active) {
    if (!object) return;
    if constexpr (std::is_same_v<T, Engine::Node>)
        object->SetActive(active);
    else
        object->GetNode().SetActive(active);
}

// Hands press these screens' buttons as in the menu: the camera runs when opening it asks nothing
// (the camera step of the menu asks otherwise), and one player's hand selectors show.
void StartHandsFree() {
    // Without permission already granted, nothing below runs: no webcam, no tracking request and
    // no player set up.
    if (WebcamManagement::WebcamTextureManager::PermissionStatus() != Engine::CameraPermissionStatus::Authorized) return;
    Camera::CameraManager::StartWebcam();
    BodyTracking::SkeletalPointManager::OnStartTrackingRequest.Raise();
    if (Player::PlayerManager::PlayerCount() == 0) Player::PlayerManager::ConfigureNewPlayers(1);
}

Engine::EventToken Bind(const Engine::Live<Engine::Button>& button, std::function<void()> handler) {
    return button ? button->onClick.AddListener(std::move(handler)) : 0;
}

void Unbind(const Engine::Live<Engine::Button>& button, Engine::EventToken token) {
    if (button) button->onClick.RemoveListener(token);
}

}  // namespace

const std::vector<Engine::Live<OnboardingInstruction>>& OnboardingController::ActivePages() const {
    return GameManager::IsArmsOnly() ? armsOnlyInstructions : defaultInstructions;
}

void OnboardingController::OnEnable() {
    // The play button gets no listener here; OnPlayButtonClicked is published by name in Reflect
    // instead.
    nextToken = Bind(nextButton, [this] { OnNextButtonClicked(); });
    backToken = Bind(backButton, [this] { OnBackButtonClicked(); });
    if (autoProgressTimer) timerToken = autoProgressTimer->onTimeout.AddListener([this] { OnNextButtonClicked(); });
    SetActive(playButton, false);
    SetActive(nextButton, true);
    if (tutorialPrompt) promptToken = tutorialPrompt->OnTutorialPromptResolved.Subscribe([this] { CloseTutorialPrompt(); });
}

void OnboardingController::OnDisable() {
    Unbind(nextButton, nextToken);
    Unbind(backButton, backToken);
    if (autoProgressTimer) autoProgressTimer->onTimeout.RemoveListener(timerToken);
    if (tutorialPrompt) tutorialPrompt->OnTutorialPromptResolved.Unsubscribe(promptToken);
}

void OnboardingController::OnStart() {
    GameManager::SetGameState(GameManager::GameState::Idle);
    StartHandsFree();
    if (GameManager::IsArmsOnly()) hasViewedArmsOnlyOnboardingBefore = true;
    if (ActivePages().empty()) Engine::Log::Error("Onboarding: scene object '", GetNode().Name(), "' has no pages for this body mode");
    currentPage = 0;
    RefreshCurrentPageContents();
    if (!GameManager::ShouldShowTutorialPrompt) {
        // With no question to ask, hiding the prompt also covers one left active in the scene, for
        // which the redraw above skipped RestartTimer.
        CloseTutorialPrompt();
        return;
    }
    // The redraw above may already have started the timer; it is stopped so the pages do not move
    // on behind the question.
    if (autoProgressTimer) autoProgressTimer->StopTimer();
    if (tutorialPrompt) tutorialPrompt->Show();
}

void OnboardingController::RestartTimer() {
    if (!autoProgressTimer) return;
    const auto count = static_cast<int>(ActivePages().size());
    // The last page must not time out: with four pages the timer stops at index 3 and is reset at
    // 0 to 2.
    if (count == currentPage + 1)
        autoProgressTimer->StopTimer();
    else
        autoProgressTimer->ResetTimer();
}

std::string OnboardingInstruction::LocalizedTextValue() const {
    return Localization::StringTables::HasKey(text) ? Localization::StringTables::Get(text) : text;
}

void OnboardingController::RefreshCurrentPageContents() {
    // Both sets are hidden, not just the one in use, so a page of the other body mode left active
    // in the scene cannot show through.
    for (const auto& page : defaultInstructions)
        if (page) page->Hide();
    for (const auto& page : armsOnlyInstructions)
        if (page) page->Hide();
    const auto& pages = ActivePages();
    const int count = static_cast<int>(pages.size());
    if (count == 0) return;
    // The index can be out of range when the list in use is shorter, as after a change of body
    // mode: index 4 with three pages becomes 2.
    currentPage = std::clamp(currentPage, 0, count - 1);
    // An empty slot still counts as a page for the dots and buttons, but the instruction text then
    // keeps what it showed before.
    if (const auto& page = pages[static_cast<std::size_t>(currentPage)]) {
        page->Reset();
        // Bound to the tables, the instruction follows a language change; unbound, it shows the text now.
        auto* localized = instructionText ? instructionText->GetNode().GetComponent<Localization::LocalizedText>() : nullptr;
        if (localized)
            localized->SetKey(page->Text());
        else if (instructionText)
            instructionText->text = page->LocalizedTextValue();
    }
    const bool last = count == currentPage + 1;
    SetActive(playButton, last);
    SetActive(nextButton, !last);
    SetActive(skipButton, !last);
    if (breadcrumbs) {
        breadcrumbs->SetCount(count);
        breadcrumbs->SetActiveIndex(currentPage);
    }
    // While the tutorial question is open the slideshow waits for its answer.
    if (tutorialPrompt && tutorialPrompt->GetNode().ActiveSelf()) return;
    RestartTimer();
}

// Runs when the question is resolved and also at start when there is none, so both paths set the
// timer for the page in view.
void OnboardingController::CloseTutorialPrompt() {
    if (tutorialPrompt) tutorialPrompt->Hide();
    RestartTimer();
}

void OnboardingController::OnNextButtonClicked() {
    if (leaving) return;
    const int count = static_cast<int>(ActivePages().size());
    // The last page waits for play or skip; a late timer changes nothing.
    if (currentPage + 1 >= count) return;
    PlaySound(SFX::UiSoundType::GesturalBuildOn);
    ++currentPage;
    RefreshCurrentPageContents();
}

void OnboardingController::OnBackButtonClicked() {
    if (leaving) return;
    PlaySound(SFX::UiSoundType::Back);
    if (currentPage == 0) {
        leaving = true;
        if (autoProgressTimer) autoProgressTimer->StopTimer();
        const bool team = GameManager::CurrentGameMode() == GameManager::GameMode::Team;
        SceneLoader::LoadMainMenuWithAutoloader(team ? UI::Scenes::MainMenu::MainMenus::TeamSelect
                                                     : UI::Scenes::MainMenu::MainMenus::ProfileSelection);
        return;
    }
    --currentPage;
    RefreshCurrentPageContents();
}

// Does not look at currentPage, so it leaves from whichever page is showing, not just the last.
void OnboardingController::OnPlayButtonClicked() {
    if (leaving) return;
    leaving = true;
    if (autoProgressTimer) autoProgressTimer->StopTimer();
    PlaySound(SFX::UiSoundType::ConfirmOk);
    SceneLoader::Load(Scene::BandAssignment);
}

void BandAssignmentUIController::OnCreate() {
    instructionsToken = Bind(instructionsNextButton, [this] { OnInstructionsNext(); });
    checklistToken = Bind(checklistNextButton, [this] { OnChecklistNext(); });
    backToken = Bind(backButton, [this] { OnBack(); });
    ShowInstructions();
    GameManager::SetGameState(GameManager::GameState::Idle);
    StartHandsFree();
}

void BandAssignmentUIController::OnTeardown() {
    Unbind(instructionsNextButton, instructionsToken);
    Unbind(checklistNextButton, checklistToken);
    Unbind(backButton, backToken);
}

// The checklist node's own active flag is the only record of which view is open; OnBack relies on
// it.
bool BandAssignmentUIController::ChecklistShown() const { return readinessChecklist && readinessChecklist->ActiveSelf(); }

void BandAssignmentUIController::ShowInstructions() {
    SetActive(instructions, true);
    SetActive(instructionsNextButton, true);
    SetActive(readinessChecklist, false);
    SetActive(checklistNextButton, false);
    const bool solo = GameManager::CurrentGameMode() == GameManager::GameMode::Solo;
    const bool armsOnly = GameManager::IsArmsOnly();
    for (auto* set : {&soloFullBodyScreens, &soloArmsOnlyScreens, &multiFullBodyScreens, &multiArmsOnlyScreens})
        for (const auto& page : *set) SetActive(page, false);
    // The chosen set is copied, so later page turns do not look at the modes again. Anything but
    // solo takes a multi set: team play with arms only gives multiArmsOnlyScreens.
    currentScreenSet = solo ? (armsOnly ? soloArmsOnlyScreens : soloFullBodyScreens) : (armsOnly ? multiArmsOnlyScreens : multiFullBodyScreens);
    if (currentScreenSet.empty()) Engine::Log::Error("BandAssignment: scene object '", GetNode().Name(), "' has no pages for this mode");
    ShowPage();
}

void BandAssignmentUIController::ShowPage() {
    const int count = static_cast<int>(currentScreenSet.size());
    if (count == 0) return;
    currentScreenIndex = std::clamp(currentScreenIndex, 0, count - 1);
    for (int i = 0; i < count; ++i) SetActive(currentScreenSet[static_cast<std::size_t>(i)], i == currentScreenIndex);
    const bool last = currentScreenIndex == count - 1;
    SetActive(endHeadline, last);
    SetActive(mainHeadline, !last);
    // On attempt 1 the buttons are left as they are, so next stays on the last page and opens the
    // checklist. On other attempts the last page swaps it for the checklist button, which goes
    // straight to calibration: with three pages, index 2 hides one and shows the other.
    if (CalibrationUIController::CurrentCalibrationAttempts != 1) {
        SetActive(instructionsNextButton, !last);
        SetActive(checklistNextButton, last);
    }
}

void BandAssignmentUIController::OnInstructionsNext() {
    if (leaving) return;
    const int count = static_cast<int>(currentScreenSet.size());
    // An empty set gives 0 < -1, which is false, so the press moves on to the checklist or
    // calibration and does not get stuck.
    if (currentScreenIndex < count - 1) {
        PlaySound(SFX::UiSoundType::GesturalBuildOn);
        ++currentScreenIndex;
        ShowPage();
        return;
    }
    if (CalibrationUIController::CurrentCalibrationAttempts == 1) {
        PlaySound(SFX::UiSoundType::GesturalBuildOn);
        SetActive(instructions, false);
        SetActive(instructionsNextButton, false);
        SetActive(readinessChecklist, true);
        const bool armsOnly = GameManager::IsArmsOnly();
        SetActive(item2FullBody, !armsOnly);
        SetActive(item2ArmsOnly, armsOnly);
        SetActive(checklistNextButton, true);
        return;
    }
    PlaySound(SFX::UiSoundType::ConfirmOk);
    GoToCalibration();
}

// Serves the checklist and, on attempts other than 1, the last instruction page.
void BandAssignmentUIController::OnChecklistNext() {
    if (leaving) return;
    PlaySound(SFX::UiSoundType::ConfirmOk);
    GoToCalibration();
}

void BandAssignmentUIController::GoToCalibration() {
    leaving = true;
    // Fresh players and calibrations on every entry.
    SceneLoader::Load(Scene::Calibration, GameManager::CurrentGameMode());
}

void BandAssignmentUIController::OnBack() {
    if (leaving) return;
    PlaySound(SFX::UiSoundType::Back);
    // Closing the checklist does not touch currentScreenIndex, so the player returns to the last
    // instruction page, from which it was opened.
    if (ChecklistShown()) {
        SetActive(readinessChecklist, false);
        SetActive(checklistNextButton, false);
        SetActive(instructions, true);
        SetActive(instructionsNextButton, true);
        ShowPage();
        return;
    }
    if (currentScreenIndex == 0) {
        leaving = true;
        SceneLoader::Load(Scene::Onboarding);
        return;
    }
    --currentScreenIndex;
    ShowPage();
}

}  // namespace Kinetra::Core::Calibration
