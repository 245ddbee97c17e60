/*
 * Hooks the two answer buttons up on creation and uses the stored tokens to unhook them on
 * teardown. Both handlers play their sound first and raise OnTutorialPromptResolved last, so on a
 * skip its listeners find the profiles and the flag already changed.
 */
#include "calibration_ui/tutorial_prompt.h"

#include "core/game_manager.h"
#include "media/sfx/ui_sfx_manager.h"
#include "storage/profiles/profile_manager.h"

namespace Kinetra::Core::Calibration {

namespace {
void PlaySound(SFX::UiSoundType sound) {
    if (auto* sfx = SFX::UiSfxManager::Instance()) sfx->PlayUiSound(sound);
}

// Saving goes by id, so the profile and id passed must belong to the same player. A null profile
// or empty id is skipped, which lets OnSkipPressed call this for both player slots.
void MarkTutorialDone(Profiles::Profile* profile, const std::string& id) {
    if (!profile || id.empty()) return;
    profile->hasCompletedTutorial = true;
    Profiles::ProfileManager::SaveProfile(id);
}
}  // namespace

void TutorialPrompt::OnCreate() {
    if (enableButton) enableToken = enableButton->onClick.AddListener([this] { OnEnablePressed(); });
    if (skipButton) skipToken = skipButton->onClick.AddListener([this] { OnSkipPressed(); });
}

void TutorialPrompt::OnTeardown() {
    if (enableButton) enableButton->onClick.RemoveListener(enableToken);
    if (skipButton) skipButton->onClick.RemoveListener(skipToken);
}

void TutorialPrompt::OnEnablePressed() {
    PlaySound(SFX::UiSoundType::GesturalBuildOn);
    OnTutorialPromptResolved.Raise();
}

void TutorialPrompt::OnSkipPressed() {
    PlaySound(SFX::UiSoundType::ConfirmOk);
    MarkTutorialDone(Profiles::ProfileManager::GetPlayer1(), Profiles::ProfileManager::player1ID);
    MarkTutorialDone(Profiles::ProfileManager::GetPlayer2(), Profiles::ProfileManager::player2ID);
    GameManager::ShouldShowTutorialPrompt = false;
    OnTutorialPromptResolved.Raise();
}

}  // namespace Kinetra::Core::Calibration
