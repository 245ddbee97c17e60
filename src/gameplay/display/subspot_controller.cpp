/*
 * Drives one spot the player must hold with a given limb. Configure sets colours, limb and player;
 * SetLeadInProgress then shrinks the lead-in ring and brings in the dot. Marker enter, stay and
 * exit events pass through the hold base class, while this code adds the hover growth, colour and
 * sound. The base's OnHoldProgress event fills the clock wipe, and the move's end plays a burst or
 * a named animation. Growth and fill need both the right limb and the right player.
 */
#include "gameplay/display/subspot_controller.h"

#include <algorithm>

#include "bands/colors/band_colors.h"
#include "core/game_manager.h"
#include "engine/node.h"
#include "engine/render/material.h"
#include "engine/world.h"
#include "gameplay/data/move_state.h"
#include "players/player.h"
#include "players/player_manager.h"
#include "toolkit/sequencing/easing.h"

namespace Kinetra::Gameplay::Display {
namespace {

constexpr float LeadInStartSize = 500;
constexpr float LeadInEndSize = 100;

// Falls back to white when the player index is out of range, the slot is empty or the limb has no
// calibrated colour (a negative index).
Engine::Color HdrColorOf(int player, Data::UIPointType limb) {
    const auto& players = Core::Player::PlayerManager::players;
    if (player < 0 || static_cast<std::size_t>(player) >= players.size() || !players[static_cast<std::size_t>(player)])
        return Engine::Color::White();
    const int index = players[static_cast<std::size_t>(player)]->calibratedColorIndexes[static_cast<std::size_t>(limb)];
    if (index < 0) return Engine::Color::White();
    const auto color = Core::Colors::BandColors::Instance().GetUIHDRColorFromCombinedIndex(index);
    return {color.r, color.g, color.b, color.a};
}

void Show(Engine::Component* component, bool shown) {
    if (component) component->SetEnabled(shown);
}

}  // namespace

bool SubspotController::GamePaused() {
    return Core::GameManager::CurrentGameState() == Core::GameManager::GameState::Paused;
}

bool SubspotController::overlapIsFromCorrectPlayer() const {
    const Marker* holder = CurrentPoint();
    return holder && holder->PlayerIndex() == playerIndex;
}

Engine::Image* SubspotController::Ring() {
    // The lookup counts as done only once leadInObject is set, so an early call does not fix an
    // empty result.
    if (!ringLooked_ && leadInObject) {
        ring_ = leadInObject->GetNode().GetComponent<Engine::Image>();
        ringLooked_ = true;
    }
    return ring_.Get();
}

void SubspotController::Configure(Engine::Color flatColor, std::string colorReplacementPropertyId,
                                  Data::UIPointType assignedLimb, int designatedPlayerIndex) {
    colorReplacementPropertyIdIndex = std::move(colorReplacementPropertyId);
    limbAssignment = assignedLimb;
    playerIndex = designatedPlayerIndex;
    GetNode().SetLocalPosition(glm::vec3(1.0f));  // the pose puts it on its cell afterwards
    if (hoverTransform) {
        // The full size must be read before the shrink. Configure expects the transform unscaled:
        // a second call would take the third as the full size.
        fullScale = hoverTransform->LocalScale();
        hoverTransform->SetLocalScale(fullScale / 3.0f);
    }
    if (auto* burst = particleSystem.Get()) {
        // About 0.5, so the burst's particles range from half the colour to all of it.
        const float dim = 128.0f / 255.0f;
        burst->startColorMin = {flatColor.r * dim, flatColor.g * dim, flatColor.b * dim, flatColor.a * dim};
        burst->startColorMax = flatColor;
    }
    // Inactive images are included, so parts shown later already have their colour.
    for (Engine::Image* image : GetNode().GetComponentsInChildren<Engine::Image>(Engine::IncludeInactive::Yes))
        image->MaterialInstance().SetColor(colorReplacementPropertyIdIndex, flatColor);
    if (auto* ring = Ring()) {
        if (Core::GameManager::CurrentGameState() == Core::GameManager::GameState::Tutorial) ring->SetEnabled(false);
        else ring->color = flatColor;
    }
    Show(dotRenderer.Get(), false);
    Show(hoverRenderer.Get(), false);
    activationTime = Core::GameManager::IsArmsOnly() ? ArmsOnlyActivation : FullBodyActivation;
}

void SubspotController::SetLeadInProgress(float progress) {
    if (leadInObject) {
        // Progress 0.5 gives 500 - 400 * 0.5 = 300; the clamp keeps the size between 500 and 100.
        const float size = LeadInStartSize + (LeadInEndSize - LeadInStartSize) * std::clamp(progress, 0.0f, 1.0f);
        leadInObject->SetSizeWithCurrentAnchors(Engine::Axis::Horizontal, size);
        leadInObject->SetSizeWithCurrentAnchors(Engine::Axis::Vertical, size);
    }
    // The flag keeps the pop-in from restarting on later calls with a progress past the threshold.
    if (!popInAnimationTriggered && progress >= PopInAt) {
        popInAnimationTriggered = true;
        SetAliveRenderersActive(true);
        Show(Ring(), false);
    }
}

void SubspotController::SetAliveRenderersActive(bool active) {
    Show(hoverRenderer.Get(), active);
    Show(dotRenderer.Get(), active);
    if (auto* animation = animator.Get()) {
        animation->SetEnabled(active);
        if (active) animation->Play("FX_In");
    }
}

void SubspotController::UpdateClockWipeProgress(float progress) {
    if (!clockWipeProgress) return;
    // With another limb or player on the spot the fill keeps its last value.
    if (isOverlappingCorrectLimb && overlapIsFromCorrectPlayer()) clockWipeProgress->fillAmount = progress;
}

void SubspotController::OnValidPointEnter(Marker& point) {
    if (GamePaused()) return;
    UITrackedPointHoldInteractable::OnValidPointEnter(point);
    isOverlappingCorrectLimb = point.PointType() == limbAssignment;
    // Any limb shows the hover image, but only the right limb of the right player gets the growth,
    // colour and sound below.
    Show(hoverRenderer.Get(), true);
    StopScaleTween();
    if (hoverTransform && isOverlappingCorrectLimb && overlapIsFromCorrectPlayer()) {
        if (clockWipeProgress) clockWipeProgress->fillAmount = 0;
        if (hoverRenderer)
            hoverRenderer->MaterialInstance().SetColor(colorReplacementPropertyIdIndex, HdrColorOf(point.PlayerIndex(), point.PointType()));
        scaleTween_ = StartRoutine(ScaleHover(fullScale / 3.0f, fullScale, false));
        MoveSounds::OnSubspotHover.Raise();
    }
}

void SubspotController::OnValidPointStay(Marker& point) {
    if (GamePaused()) return;
    // Set before the base call, so a progress event raised within it would find the current limb.
    isOverlappingCorrectLimb = point.PointType() == limbAssignment;
    UITrackedPointHoldInteractable::OnValidPointStay(point);
}

void SubspotController::OnValidPointExit(Marker& point) {
    // Taken while paused too: the spot must not keep a holder that has left.
    UITrackedPointHoldInteractable::OnValidPointExit(point);
    isOverlappingCorrectLimb = point.PointType() == limbAssignment;
    // A different limb leaving resets neither the wipe nor the size.
    if (point.PointType() != limbAssignment) return;
    if (clockWipeProgress) clockWipeProgress->fillAmount = 0;
    StopScaleTween();
    if (hoverTransform && IsActiveAndEnabled())
        scaleTween_ = StartRoutine(ScaleHover(hoverTransform->LocalScale(), fullScale / 3.0f, true));
}

void SubspotController::StopScaleTween() {
    // Two tweens at once would both write the hover scale, so callers stop the old one before
    // starting another.
    if (scaleTween_.IsRunning()) StopRoutine(scaleTween_);
    scaleTween_ = {};
}

Engine::Routine SubspotController::ScaleHover(glm::vec3 from, glm::vec3 to, bool hideWhenDone) {
    float elapsed = 0;
    while (elapsed < HoverTweenSeconds) {
        co_await Engine::Wait::NextFrame();
        elapsed += GetWorld().Time().deltaTime;
        // The cap at 1 makes the last step land on the target even when a long frame overshoots. A
        // tween stopped early does not reach the hiding step below.
        const float eased = Orvo::CommonToolkit::Sequencing::Easing::OutQuint(std::min(elapsed / HoverTweenSeconds, 1.0f));
        if (hoverTransform) hoverTransform->SetLocalScale(from + (to - from) * eased);
    }
    if (hideWhenDone) Show(hoverRenderer.Get(), false);
}

void SubspotController::OnMoveCompleted() {
    if (animator) animator->GetNode().SetActive(false);
    Show(clockWipeProgress.Get(), false);
    if (auto* burst = particleSystem.Get()) burst->Play();
}

void SubspotController::OnMoveFailed(const std::string& animName) {
    if (auto* animation = animator.Get()) {
        animation->SetEnabled(true);
        animation->Play(animName);
    }
}

Engine::Color SubspotController::DotColor(const std::string& propertyId) const {
    const auto images = GetNode().GetComponentsInChildren<Engine::Image>(Engine::IncludeInactive::Yes);
    for (Engine::Image* image : images) {
        // The ring is skipped because it takes its colour from the image, not from the material
        // property.
        if (image == ring_.Get()) continue;
        if (auto material = image->GetMaterial()) return material->GetColor(propertyId);
    }
    return Engine::Color::White();
}

void SubspotController::OnEnable() {
    UITrackedPointHoldInteractable::OnEnable();
    // A repeated enable must not add a second listener, as only the last token is kept for
    // removal.
    if (listening_) return;
    progressToken_ = OnHoldProgress.AddListener([this](float progress) { UpdateClockWipeProgress(progress); });
    listening_ = true;
}

void SubspotController::OnDisable() {
    if (listening_) OnHoldProgress.RemoveListener(progressToken_);
    listening_ = false;
    UITrackedPointHoldInteractable::OnDisable();
}

}  // namespace Kinetra::Gameplay::Display
