/*
 * Runs a two-hand move from set-up to result. Configure works out the pair of hands and paints the
 * graphics, which stay hidden until PopIn shows them, late in the lead-in or at the latest when
 * the move turns alive. The point callbacks then keep one flag per hand, and the enter that finds
 * both flags set while the move is alive completes it. Completion and failure put their own
 * visuals around the base class's handling, and neither does anything once the move has been
 * cleared.
 */
#include "gameplay/moves/clap.h"

#include "core/game_manager.h"
#include "engine/node.h"
#include "engine/render/material.h"
#include "gameplay/moves/touch.h"

namespace Kinetra::Gameplay::MoveTypes {
namespace {

bool InTutorial() { return Core::GameManager::CurrentGameState() == Core::GameManager::GameState::Tutorial; }

}  // namespace

float Clap::ValidPointDistance() const {
    return Core::GameManager::IsArmsOnly() ? ArmsOnlyDistance : FullBodyDistance;
}

// Before Configure both indices are NoHand, so the middle test turns every marker away until the
// hands are known.
bool Clap::IsValidPoint(Marker& point) {
    const int limb = static_cast<int>(point.PointType());
    return BaseMove::IsValidPoint(point) && firstHandIndex != NoHand && (limb == firstHandIndex || limb == secondHandIndex);
}

// The base call has to come first, because the limb is read from moveRef after it. The colours
// also depend on targetPlayerIndex, so the creator must set the player before calling this.
void Clap::Configure(const std::shared_ptr<Data::MoveData>& data) {
    BaseMove<Data::BasePayload>::Configure(data);
    const Data::UIPointType first = moveRef->limb;
    const Data::UIPointType second = first == Data::UIPointType::RightHand ? Data::UIPointType::LeftHand : Data::UIPointType::RightHand;
    firstHandIndex = static_cast<int>(first);
    secondHandIndex = static_cast<int>(second);
    flatColorA = Touch::LimbColor(targetPlayerIndex, first);
    flatColorB = Touch::LimbColor(targetPlayerIndex, second);
    if (auto* graphic = clapRenderer.Get()) {
        graphic->MaterialInstance().SetColor(ColorAReplacementPropertyId, flatColorA);
        graphic->MaterialInstance().SetColor(ColorBReplacementPropertyId, flatColorB);
    }
    if (auto* burst = completionParticleSystem.Get()) {
        // Scales all four channels of the first hand's colour, alpha included, to about half: a
        // channel of 1.0 becomes 0.502. The burst thus ranges from a dimmed first colour to the
        // full second colour.
        const float dim = 128.0f / 255.0f;
        burst->startColorMin = {flatColorA.r * dim, flatColorA.g * dim, flatColorA.b * dim, flatColorA.a * dim};
        burst->startColorMax = flatColorB;
    }
    if (auto* ring = LeadInRenderer()) {
        ring->color = Engine::Color::White();
        ring->gradientFrom = flatColorA;
        ring->gradientTo = flatColorB;
    }
    if (auto* dots = dotArrayRing.Get()) {
        dots->startColorMin = flatColorA;
        dots->startColorMax = flatColorB;
    }
    if (auto* ring = dotRing.Get()) {
        ring->gradientFrom = flatColorA;
        ring->gradientTo = flatColorB;
        ring->SetEnabled(InTutorial());
    }
    if (auto* graphic = clapRenderer.Get()) graphic->SetEnabled(false);
    if (auto* animator = animationNode.Get()) animator->SetEnabled(false);
}

// Sets its flag before anything else; both callers test that flag, so the entrance plays once per
// move.
void Clap::PopIn() {
    popInAnimationTriggered = true;
    if (auto* graphic = clapRenderer.Get()) graphic->SetEnabled(true);
    if (auto* animator = animationNode.Get()) {
        animator->SetEnabled(true);
        animator->Play(std::string(InAnimName));
    }
    if (auto* ring = dotRing.Get()) ring->SetEnabled(InTutorial());
    if (auto* dots = dotArrayRing.Get()) dots->Play();
}

void Clap::SetLeadInProgress(float progress) {
    BaseMove::SetLeadInProgress(progress);
    // With PopInAt at 0.8, a progress of 0.79 leaves the graphic hidden and 0.8 shows it; later
    // calls are stopped by the flag.
    if (!popInAnimationTriggered && progress >= PopInAt) PopIn();
}

void Clap::SetMoveState(MoveState state) {
    // Covers a move that turns alive before its lead-in reached PopInAt, for example one paused at
    // 0.5 and then resumed. Without this it would be alive but invisible.
    if (state == MoveState::ALIVE && !popInAnimationTriggered) PopIn();
    BaseMove::SetMoveState(state);
}

void Clap::OnValidPointEnter(Marker& point) {
    if (moveState == MoveState::PAUSED) return;
    BaseMonoTrackedPointInteractable::OnValidPointEnter(point);
    const int limb = static_cast<int>(point.PointType());
    if (limb == firstHandIndex) firstHandInPoint = true;
    else if (limb == secondHandIndex) secondHandInPoint = true;
    // If the right hand enters during the lead-in, only its flag is set; when the left hand enters
    // while the move is alive, both flags are true and the move completes.
    if (moveState == MoveState::ALIVE && firstHandInPoint && secondHandInPoint) OnMoveCompleted();
}

void Clap::OnValidPointStay(Marker& point) {
    if (moveState == MoveState::PAUSED) return;
    BaseMonoTrackedPointInteractable::OnValidPointStay(point);
}

void Clap::OnValidPointExit(Marker& point) {
    // Taken while paused too: a hand that left during a pause is not on the clap after it.
    BaseMonoTrackedPointInteractable::OnValidPointExit(point);
    const int limb = static_cast<int>(point.PointType());
    if (limb == firstHandIndex) firstHandInPoint = false;
    else if (limb == secondHandIndex) secondHandInPoint = false;
}

void Clap::OnMoveCompleted() {
    // MoveManager::CompleteMoves also calls this for moves that are still leading in, paused or
    // already ended; those calls end here without a burst.
    if (moveState != MoveState::ALIVE || WasCleared()) return;
    BaseMove::OnMoveCompleted();
    if (auto* graphic = clapRenderer.Get()) graphic->SetEnabled(false);
    if (auto* ring = dotRing.Get()) ring->SetEnabled(false);
    if (auto* burst = completionParticleSystem.Get()) burst->Play();
}

void Clap::OnMoveFailed() {
    // Tested here as well as in the base, so that a cleared move does not play its exit animation
    // either.
    if (WasCleared()) return;
    if (auto* animator = animationNode.Get()) animator->Play(std::string(OutAnimName));
    if (auto* ring = dotRing.Get()) ring->SetEnabled(false);
    BaseMove<Data::BasePayload>::OnMoveFailed();
}

}  // namespace Kinetra::Gameplay::MoveTypes
