// One of the five score stars: a dim ball that gives way to a glowing one while a gold star pops in
// (overshooting its size) and warms from its base colour to its bright one.
//
// Scene fields: see Reflect. Main thread only.
#pragma once

#include "engine/component.h"
#include "engine/object.h"
#include "engine/render/canvas.h"
#include "engine/render/color.h"
#include "engine/render/image.h"
#include "engine/routine.h"

namespace Kinetra::UI::Scenes::MainMenu::Leaderboard {

class StarAnimator : public Engine::Component {
public:
    Engine::Live<Engine::Image> starBallDim;
    Engine::Live<Engine::Image> starBallGlow;
    Engine::Live<Engine::Image> goldStar;
    Engine::Live<Engine::CanvasGroup> canvasGroup;
    float duration = 1;
    Engine::Color starBaseColor{0.75f, 0.5f, 0.1f, 1.0f};
    Engine::Color starMaxColor{1.0f, 0.9f, 0.35f, 1.0f};

    // 0 at rest, 1 fully lit; the pop overshoots above 1 in the middle.
    static float StarScale(float value);
    static float StarColor(float value);

    // From empty to full over `duration`, unless it already plays.
    void PlayAnimation();
    bool IsAnimating() const { return animation_.IsRunning(); }
    // These set the look directly and are ignored while it animates, except SetOpacity.
    void SetAnimationPosition(float value);
    void SetAnimationToStart() { SetAnimationPosition(0); }
    void SetAnimationToEnd() { SetAnimationPosition(1); }
    void ApplyAnimationValuesAtTime(float time) { SetAnimationPosition(duration > 0 ? time / duration : 1); }
    void SetOpacity(float value);
    float Position() const { return position_; }

    void OnCreate() override;

    template <typename Builder>
    static void Reflect(Builder& type) {
        type.Field("starBallDim", &StarAnimator::starBallDim)
            .Field("starBallGlow", &StarAnimator::starBallGlow)
            .Field("goldStar", &StarAnimator::goldStar)
            .Field("canvasGroup", &StarAnimator::canvasGroup)
            .Field("duration", &StarAnimator::duration)
            .Field("starBaseColor", &StarAnimator::starBaseColor)
            .Field("starMaxColor", &StarAnimator::starMaxColor)
            .Method("PlayAnimation", &StarAnimator::PlayAnimation);
    }

private:
    void ApplyAnimationValues(float value);
    Engine::Routine Animate();
    Engine::RoutineHandle animation_;
    float position_ = 0;
};

}  // namespace Kinetra::UI::Scenes::MainMenu::Leaderboard
