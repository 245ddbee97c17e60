/*
 * Moves a button's look between out (position 0) and in (position 1) and plays its sounds.
 * AnimateIn and AnimateOut replace the running routine with a new Animate, which steps
 * currentAnimationTime each frame and poses the button through SetAnimationPosition. One static
 * reference, shared by all buttons, records who last started the progress-wheel sound;
 * StopProgressWheelSoundEffect checks it.
 */
#include "ui/holdbutton/gestural_button_controller.h"

#include <algorithm>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/node.h"
#include "engine/world.h"
#include "media/sfx/ui_sfx_manager.h"

namespace Kinetra::UI::PointTracking {

void to_json(nlohmann::json& json, AnimMode mode) { json = mode == AnimMode::In ? "In" : "Out"; }

void from_json(const nlohmann::json& json, AnimMode& mode) {
    // A value that is not a string throws here too; mode stays unchanged on either failure.
    const std::string name = json.get<std::string>();
    if (name == "In") mode = AnimMode::In;
    else if (name == "Out") mode = AnimMode::Out;
    else throw std::runtime_error("unknown animation mode '" + name + "' (In or Out)");
}

void GesturalButtonController::OnCreate() { SetAnimationPosition(stateOnCreate == AnimMode::In ? 1.0f : 0.0f); }

void GesturalButtonController::OnTeardown() {
    if (currentHoveredButton.Get() == this) currentHoveredButton.Reset();
}

// Leaves currentAnimationTime alone, so a running Animate overrides this position on its next
// step.
void GesturalButtonController::SetAnimationPosition(float position) {
    const float value = std::clamp(position, 0.0f, 1.0f);
    if (Engine::RectTransform* base = baseState.Get()) {
        const float scale = baseStateScaleCurve.Evaluate(value);
        base->GetNode().SetLocalScale(glm::vec3(scale, scale, 1.0f));
    }
    if (Engine::Graphic* graphic = outline.Get()) graphic->color.a = outlineAlphaCurve.Evaluate(value);
}

Engine::Routine GesturalButtonController::Animate(float direction) {
    const auto finished = [this, direction] { return direction > 0 ? currentAnimationTime >= 1.0f : currentAnimationTime <= 0.0f; };
    while (!finished()) {
        SetAnimationPosition(currentAnimationTime);
        // At 0.75 s a 0.015 s frame steps 0.02, so a full run takes about 50 frames. The lower
        // bound prevents division by zero.
        const float step = GetWorld().Time().unscaledDeltaTime / std::max(animationDuration, 1e-4f);
        currentAnimationTime += direction * step;
        co_await Engine::Wait::NextFrame();
    }
    // The last step can overshoot and is never drawn by the loop, so the exact end is set here.
    currentAnimationTime = direction > 0 ? 1.0f : 0.0f;
    SetAnimationPosition(currentAnimationTime);
}

void GesturalButtonController::AnimateIn(bool restart) {
    StopRoutine(animationRoutine);
    if (restart) currentAnimationTime = 0;
    // An inactive button jumps to the end state instead, stored time included.
    if (IsActiveAndEnabled()) animationRoutine = StartRoutine(Animate(+1.0f));
    else SetAnimationPosition(currentAnimationTime = 1.0f);
}

void GesturalButtonController::AnimateOut(bool restart) {
    // Two routines would both move currentAnimationTime. Without restart the new one continues
    // from the current value: from 0.4, out takes 0.3 s.
    StopRoutine(animationRoutine);
    if (restart) currentAnimationTime = 1;
    if (IsActiveAndEnabled()) animationRoutine = StartRoutine(Animate(-1.0f));
    else SetAnimationPosition(currentAnimationTime = 0.0f);
}

void GesturalButtonController::PlayButtonHoverSoundEffect() {
    SFX::UiSfxManager::Instance()->PlayUiSound(SFX::UiSoundType::GesturalBuildOn);
}

void GesturalButtonController::PlayProgressWheelSoundEffect() {
    // Takes the claim from whichever button held it, whose later stop then does nothing.
    currentHoveredButton = this;
    SFX::UiSfxManager::Instance()->PlayUiSound(SFX::UiSoundType::GesturalActivation);
}

void GesturalButtonController::StopProgressWheelSoundEffect() {
    if (currentHoveredButton.Get() != this) return;
    currentHoveredButton.Reset();
    SFX::UiSfxManager::Instance()->StopUiSound(SFX::UiSoundType::GesturalActivation);
}

void GesturalButtonController::PlayProgressWheelCompleteSoundEffect() {
    SFX::UiSfxManager::Instance()->PlayUiSound(SFX::UiSoundType::ConfirmOk);
}

}  // namespace Kinetra::UI::PointTracking
