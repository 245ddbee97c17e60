/*
 * Keeps the switch, its labels and its pictures in step with the body mode held by GameManager. A
 * change stores the new mode first and then calls ConfigureState, which reads it back to choose
 * what to show. Pictures change at once, whereas the labels vanish and return when Tick has run
 * down the delay.
 */
#include "calibration_ui/arms_only_toggle_controller.h"

#include "core/game_manager.h"
#include "engine/world.h"
#include "media/sfx/ui_sfx_manager.h"
#include "ui/menus/global_overlay_canvas.h"

namespace Kinetra::Core::Calibration {

std::function<void()> ArmsOnlyToggleController::showArmsOnlyModal = [] {
    UI::Scenes::Overlay::GlobalOverlayCanvas::ShowOverlay(UI::Scenes::Overlay::GlobalOverlayCanvas::Overlays::ArmsOnlyModal);
};

namespace {
void SetActive(const Engine::Live<Engine::Node>& node, bool active) {
    if (node) node->SetActive(active);
}
}  // namespace

void ArmsOnlyToggleController::OnCreate() {
    if (!armsOnlyToggle) armsOnlyToggle = GetNode().GetComponent<Engine::Toggle>();
    // The listener captures this, so the token is kept for OnTeardown to remove it.
    if (armsOnlyToggle) valueToken = armsOnlyToggle->onValueChanged.AddListener([this](bool value) { OnToggleValueChanged(value); });
}

void ArmsOnlyToggleController::OnTeardown() {
    if (armsOnlyToggle) armsOnlyToggle->onValueChanged.RemoveListener(valueToken);
}

void ArmsOnlyToggleController::OnEnable() {
    // The mode may have changed while this was disabled; the silent setter shows it without going
    // through the change handler.
    if (armsOnlyToggle) armsOnlyToggle->SetIsOnWithoutNotify(GameManager::IsArmsOnly());
    ConfigureState(Configure::OnEnable);
}

void ArmsOnlyToggleController::OnUpdate() { Tick(GetWorld().Time().deltaTime); }

void ArmsOnlyToggleController::Tick(const float deltaTime) {
    // A negative value means no countdown is running. From 0.66 with frames of 0.25 s the rest is
    // 0.41, 0.16, then -0.09, so the third frame shows the label.
    if (labelDelayLeft < 0) return;
    labelDelayLeft -= deltaTime;
    if (labelDelayLeft > 0) return;
    labelDelayLeft = -1;
    const bool armsOnly = GameManager::IsArmsOnly();
    ShowLabels(armsOnly, !armsOnly);
}

void ArmsOnlyToggleController::Flip() {
    if (armsOnlyToggle) armsOnlyToggle->SetIsOn(!armsOnlyToggle->isOn);
}

void ArmsOnlyToggleController::OnToggleValueChanged(const bool value) {
    if (!value) {
        // Choosing full body also marks the modal as seen, so a later switch to arms only does not
        // open it.
        GameManager::HasSeenArmsOnlyModalYet = true;
    } else if (!GameManager::HasSeenArmsOnlyModalYet) {
        GameManager::HasSeenArmsOnlyModalYet = true;
        if (showArmsOnlyModal) showArmsOnlyModal();
    }
    if (auto* sfx = SFX::UiSfxManager::Instance()) sfx->PlayUiSound(SFX::UiSoundType::GesturalBuildOn);
    // Must come before ConfigureState, which takes the mode from GameManager and not from the
    // argument.
    GameManager::SetBodyMode(value ? GameManager::BodyMode::ArmsOnly : GameManager::BodyMode::FullBody);
    ConfigureState(Configure::Change);
}

void ArmsOnlyToggleController::SwitchToArmsOnly() {
    // Set the switch first, silently: it must show arms only, and one press must take it back.
    if (armsOnlyToggle) armsOnlyToggle->SetIsOnWithoutNotify(true);
    OnToggleValueChanged(true);
}

// Bypasses OnToggleValueChanged, so there is no sound, no modal and no label delay.
void ArmsOnlyToggleController::PreconfigureState(const bool isOn) {
    GameManager::SetBodyMode(isOn ? GameManager::BodyMode::ArmsOnly : GameManager::BodyMode::FullBody);
    if (armsOnlyToggle) armsOnlyToggle->SetIsOnWithoutNotify(isOn);
    ConfigureState(Configure::OnEnable);
}

void ArmsOnlyToggleController::ShowLabels(const bool armsOnly, const bool fullBody) {
    SetActive(armsOnlyLabel, armsOnly);
    SetActive(fullBodyLabel, fullBody);
}

void ArmsOnlyToggleController::ConfigureState(const Configure how) {
    const bool armsOnly = GameManager::IsArmsOnly();
    if (how == Configure::OnEnable) {
        // Drops a countdown left from an earlier change, as the labels are shown right away.
        labelDelayLeft = -1;
        ShowLabels(armsOnly, !armsOnly);
    } else {
        ShowLabels(false, false);
        // A further change during the delay restarts it, and Tick reads the mode only on expiry,
        // so the label matches the latest choice.
        labelDelayLeft = LabelDelay;
    }
    SetActive(offToOnAnimation, armsOnly);
    SetActive(onToOffAnimation, !armsOnly);
}

}  // namespace Kinetra::Core::Calibration
