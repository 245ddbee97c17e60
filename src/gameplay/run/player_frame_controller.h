// The two player frames around the grids: they spin one and a half turns when the players switch
// sides (ending mirrored, or restored), and cross over for the twisted phase.
#pragma once

#include "engine/component.h"
#include "engine/object.h"
#include "engine/render/rect_transform.h"
#include "engine/routine.h"

namespace Kinetra::Gameplay {

class PlayerFrameController : public Engine::Component {
public:
    static constexpr float animationLength = 1.0f;
    static constexpr float unrotatedFlip = 180.0f;
    static constexpr float flipped = 540.0f;
    static constexpr float unflipped = -360.0f;
    static constexpr float standardHorizontalMargin = 175.0f;
    static constexpr float twistedTimeHorizontalMargin = 322.0f;

    Engine::Live<Engine::RectTransform> p1Frame;
    Engine::Live<Engine::RectTransform> p2Frame;

    void EnablePlayerFrames(bool show);
    void TemporarilyHidePlayerFrames(float seconds);
    void PlaySwitchSidesAnimation(bool shouldFlip);
    void ResetPlayerFrames();
    void PlayKinetraTimeAnimation(bool isTwisted);
    // The turn about the vertical axis, in degrees (as set, not folded into 0..360).
    float YRotation() const { return yRotation_; }
    // Where each frame is heading (x).
    float TargetX(int player) const { return player == 0 ? p1TargetX_ : p2TargetX_; }

    template <typename Builder>
    static void Reflect(Builder& type) {
        type.Field("p1Frame", &PlayerFrameController::p1Frame).Field("p2Frame", &PlayerFrameController::p2Frame);
    }

private:
    void SetYRotation(float degrees);
    Engine::Routine Turn(float from, float to);
    Engine::Routine Move(float p1From, float p1To, float p2From, float p2To);
    Engine::Routine HideFor(float seconds);
    float yRotation_ = 0;
    float p1TargetX_ = -standardHorizontalMargin;
    float p2TargetX_ = standardHorizontalMargin;
    Engine::RoutineHandle turn_, move_;
};

}  // namespace Kinetra::Gameplay
