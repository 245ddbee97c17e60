/*
 * Animates the two player frames with routines that advance by frame time. The turn rotates this
 * component's own node, while the crossing moves each frame's x position, so the two have separate
 * handles and can run together. Starting one stops its own earlier run first, and a reset stops
 * both. Target positions are stored as soon as a crossing starts, not when it arrives.
 */
#include "gameplay/run/player_frame_controller.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/node.h"
#include "engine/world.h"
#include "toolkit/sequencing/easing.h"

namespace Kinetra::Gameplay {
namespace {

float OutExpo(float t) { return Orvo::CommonToolkit::Sequencing::Easing::OutExpo(t); }

}  // namespace

void PlayerFrameController::EnablePlayerFrames(bool show) {
    if (p1Frame) p1Frame->GetNode().SetActive(show);
    if (p2Frame) p2Frame->GetNode().SetActive(show);
}

void PlayerFrameController::TemporarilyHidePlayerFrames(float seconds) { StartRoutine(HideFor(seconds)); }

Engine::Routine PlayerFrameController::HideFor(float seconds) {
    EnablePlayerFrames(false);
    co_await Engine::Wait::Seconds(seconds);
    EnablePlayerFrames(true);
}

void PlayerFrameController::SetYRotation(float degrees) {
    yRotation_ = degrees;
    GetNode().SetLocalRotation(glm::angleAxis(glm::radians(degrees), glm::vec3(0, 1, 0)));
}

Engine::Routine PlayerFrameController::Turn(float from, float to) {
    for (float e = 0; e < animationLength; e += GetWorld().Time().deltaTime) {
        SetYRotation(from + (to - from) * OutExpo(e / animationLength));
        co_await Engine::Wait::NextFrame();
    }
    // The loop ends before a share of 1 is drawn, so this call lands exactly on the end angle.
    SetYRotation(to);
}

void PlayerFrameController::PlaySwitchSidesAnimation(bool shouldFlip) {
    if (turn_.IsRunning()) StopRoutine(turn_);
    // Flipping turns from 0 to 540, which looks like 180 (mirrored); restoring turns from 180 to
    // -360, which looks like 0. Both cover 540 degrees.
    const float from = shouldFlip ? 0.0f : unrotatedFlip;
    const float to = shouldFlip ? flipped : unflipped;
    SetYRotation(from);
    turn_ = StartRoutine(Turn(from, to));
}

void PlayerFrameController::ResetPlayerFrames() {
    // Both are stopped first, or a running routine would overwrite the reset values on its next
    // frame.
    if (turn_.IsRunning()) StopRoutine(turn_);
    if (move_.IsRunning()) StopRoutine(move_);
    SetYRotation(0);
    p1TargetX_ = -standardHorizontalMargin;
    p2TargetX_ = standardHorizontalMargin;
    if (p1Frame) p1Frame->anchoredPosition.x = p1TargetX_;
    if (p2Frame) p2Frame->anchoredPosition.x = p2TargetX_;
}

Engine::Routine PlayerFrameController::Move(float p1From, float p1To, float p2From, float p2To) {
    for (float e = 0; e < animationLength; e += GetWorld().Time().deltaTime) {
        const float t = OutExpo(e / animationLength);
        if (p1Frame) p1Frame->anchoredPosition.x = p1From + (p1To - p1From) * t;
        if (p2Frame) p2Frame->anchoredPosition.x = p2From + (p2To - p2From) * t;
        co_await Engine::Wait::NextFrame();
    }
    if (p1Frame) p1Frame->anchoredPosition.x = p1To;
    if (p2Frame) p2Frame->anchoredPosition.x = p2To;
}

void PlayerFrameController::PlayKinetraTimeAnimation(bool isTwisted) {
    if (move_.IsRunning()) StopRoutine(move_);
    // The identity rotation, w first.
    if (p1Frame) p1Frame->GetNode().SetLocalRotation({1, 0, 0, 0});
    if (p2Frame) p2Frame->GetNode().SetLocalRotation({1, 0, 0, 0});
    const float s = standardHorizontalMargin, w = twistedTimeHorizontalMargin;
    // Twisted sends player 1 from -175 to 322 and player 2 from 175 to -322; going back runs the
    // same path in reverse. The starts are fixed, not read from the frames.
    p1TargetX_ = isTwisted ? w : -s;
    p2TargetX_ = isTwisted ? -w : s;
    move_ = isTwisted ? StartRoutine(Move(-s, w, s, -w)) : StartRoutine(Move(w, -s, -w, s));
}

}  // namespace Kinetra::Gameplay
