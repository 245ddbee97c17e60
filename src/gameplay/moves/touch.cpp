/*
 * Drives one hold spot from lead-in to completion or miss, layering its visuals over BaseHoldMove.
 * Configure tints the images, then either lead-in progress or the change to ALIVE pops the dot in,
 * whichever comes first; popInAnimationTriggered keeps the two from doing it twice. Marker enter
 * and exit compare currentPoint before and after the base call to decide on the hover image. While
 * the component is enabled, OnHoldComplete leads to OnMoveCompleted, which plays the finish
 * effects and leaves hiding the ring to a delayed routine.
 */
#include "gameplay/moves/touch.h"

#include <array>

#include "bands/colors/band_colors.h"
#include "core/game_manager.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/render/material.h"
#include "engine/world.h"
#include "players/player.h"
#include "players/player_manager.h"

namespace Kinetra::Gameplay::MoveTypes {
namespace {

Engine::Color ToColor(const glm::vec4& color) { return {color.r, color.g, color.b, color.a}; }

void SetMaterialColor(const Engine::Live<Engine::Image>& image, Engine::Color color) {
    if (image) image->MaterialInstance().SetColor(BaseMove<Data::BasePayload>::ColorAReplacementPropertyId, color);
}

}  // namespace

Engine::Color Touch::LimbColor(int playerIndex, Data::UIPointType limb) {
    const auto& players = Core::Player::PlayerManager::players;
    if (playerIndex < 0 || static_cast<std::size_t>(playerIndex) >= players.size() || !players[playerIndex]) {
        // The error is logged once per slot, not once per player index: the index is taken modulo
        // 8, so 1 and 9 share a slot. A negative index wraps to a huge unsigned value first, so -1
        // lands in slot 7 and stays inside the array.
        static std::array<bool, 8> logged{};
        const auto slot = static_cast<std::size_t>(playerIndex) % logged.size();
        if (!logged[slot]) {
            logged[slot] = true;
            Engine::Log::Error("Touch spot for player ", playerIndex + 1, ", who does not exist: shown white");
        }
        return Engine::Color::White();
    }
    const int colorIndex = players[static_cast<std::size_t>(playerIndex)]->calibratedColorIndexes[static_cast<std::size_t>(limb)];
    if (colorIndex < 0) return Engine::Color::White();  // no band learned for that limb yet
    return ToColor(Core::Colors::BandColors::Instance().GetUIColorFromCombinedIndex(colorIndex));
}

float Touch::ValidPointDistance() const {
    return Core::GameManager::IsArmsOnly() ? ArmsOnlyDistance : FullBodyDistance;
}

// The base check comes first, and moveRef is tested before its limb is read, so a spot without
// data accepts no marker.
bool Touch::IsValidPoint(Marker& point) {
    return BaseHoldMove::IsValidPoint(point) && moveRef && point.PointType() == moveRef->limb;
}

void Touch::Configure(const std::shared_ptr<Data::MoveData>& data) {
    // The base call has to come first, because the tinting below reads targetPlayerIndex and
    // moveRef.
    BaseMove<Data::BasePayload>::Configure(data);
    const Engine::Color color = LimbColor(targetPlayerIndex, moveRef->limb);
    SetMaterialColor(dotRenderer, color);
    SetMaterialColor(hoverRenderer, color);
    SetMaterialColor(ringRenderer, color);
    SetShown(dotRenderer, false);
    if (auto* burst = completedDotParticle.Get()) {
        // About 0.502, applied to alpha as well, so white gives a lower bound of roughly 0.502 in
        // each of the four channels.
        const float dim = 128.0f / 255.0f;
        burst->startColorMin = {color.r * dim, color.g * dim, color.b * dim, color.a * dim};
        burst->startColorMax = color;
    }
    if (auto* ring = LeadInRenderer()) ring->color = color;
}

void Touch::SetShown(const Engine::Live<Engine::Image>& image, bool shown) {
    if (image) image->SetEnabled(shown);
}

void Touch::PopIn() {
    popInAnimationTriggered = true;
    SetShown(dotRenderer, true);
    if (auto* animator = animationNode.Get()) {
        animator->SetEnabled(true);
        animator->Play(std::string(InAnimName));
    }
}

void Touch::SetLeadInProgress(float progress) {
    BaseHoldMove::SetLeadInProgress(progress);
    if (!popInAnimationTriggered && progress >= PopInAt) PopIn();
}

void Touch::SetMoveState(MoveState state) {
    // moveState still holds the previous state here because the base call comes last. A move that
    // becomes ALIVE again after its pop-in gets its dot back without replaying the animation.
    if (state == MoveState::ALIVE && moveState != MoveState::ALIVE) {
        if (!popInAnimationTriggered) {
            PopIn();
        } else {
            SetShown(dotRenderer, true);
            if (auto* animator = animationNode.Get()) animator->SetEnabled(true);
        }
    }
    BaseHoldMove::SetMoveState(state);
}

void Touch::OnValidPointEnter(Marker& point) {
    if (moveState == MoveState::PAUSED) return;
    const bool wasHeld = static_cast<bool>(currentPoint);
    BaseHoldMove::OnValidPointEnter(point);
    // The hover image changes on the step from no held point to one; a further marker entering
    // during a hold leaves it alone.
    if (!wasHeld && currentPoint) SetShown(hoverRenderer, true);
}

void Touch::OnValidPointExit(Marker& point) {
    if (moveState == MoveState::PAUSED) return;
    const bool wasHeld = static_cast<bool>(currentPoint);
    BaseHoldMove::OnValidPointExit(point);
    if (wasHeld && !currentPoint) SetShown(hoverRenderer, false);
}

void Touch::OnMoveCompleted() {
    // Checked before the base call, so a hold that completes outside ALIVE or after clearing plays
    // no effects.
    if (moveState != MoveState::ALIVE || WasCleared()) return;
    BaseHoldMove::OnMoveCompleted();
    SetShown(hoverRenderer, false);
    if (auto* burst = completedDotParticle.Get()) burst->Play();
    if (auto* ring = ringRenderer.Get()) {
        ring->SetEnabled(true);
        // Stamps the current world time as the start of the ring's effect.
        ring->MaterialInstance().SetFloat(StartTimePropertyId, static_cast<float>(GetWorld().Time().time));
    }
    if (auto* animator = ringAnimationNode.Get()) {
        animator->SetEnabled(true);
        animator->Play(std::string(InAnimName));
    }
    SetShown(dotRenderer, false);
    StartRoutine(HideRingLater());
}

Engine::Routine Touch::HideRingLater() {
    // Leaves the ring visible for half a second before hiding it.
    co_await Engine::Wait::Seconds(RingHideSeconds);
    SetShown(ringRenderer, false);
}

void Touch::OnMoveFailed() {
    if (WasCleared()) return;
    if (auto* animator = animationNode.Get()) animator->Play(std::string(OutAnimName));
    BaseHoldMove::OnMoveFailed();
}

void Touch::OnEnable() {
    BaseHoldMove::OnEnable();
    // A second subscription would run OnMoveCompleted twice per hold and overwrite the token
    // needed to remove the first.
    if (listening_) return;
    holdCompleteToken_ = OnHoldComplete.Subscribe([this] { OnMoveCompleted(); });
    listening_ = true;
}

void Touch::OnDisable() {
    if (listening_) OnHoldComplete.Unsubscribe(holdCompleteToken_);
    listening_ = false;
    BaseHoldMove::OnDisable();
}

}  // namespace Kinetra::Gameplay::MoveTypes
