// A hold button's look and sound: grows in and out along two curves (the base's scale, the outline's
// alpha) and plays the interface sounds of hovering, the progress wheel and completion. Scenes bind its
// methods to a hold interactable's events; nothing calls them otherwise.
//
// Only the button that started the progress-wheel sound may stop it, so a hold cancelled on one button
// never silences the wheel another button started.
//
// Scene fields: "baseState" (the rectangle that grows), "outline" (a graphic), "stateOnCreate" ("In" or
// "Out", default "Out"), "animationDuration" (seconds, default 0.75), "baseStateScaleCurve",
// "outlineAlphaCurve" (curves over 0..1). Main thread only.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/render/graphic.h"
#include "engine/render/rect_transform.h"
#include "engine/routine.h"
#include "toolkit/sequencing/animation_curve.h"

namespace Kinetra::UI::PointTracking {

enum class AnimMode { In = 0, Out = 1 };
// Strict: an unknown name throws, so scene data with one fails to load naming the field.
void to_json(nlohmann::json& json, AnimMode mode);
void from_json(const nlohmann::json& json, AnimMode& mode);

class GesturalButtonController : public Engine::Component {
public:
    // The button whose progress-wheel sound is playing, if any.
    static inline Engine::Live<GesturalButtonController> currentHoveredButton;

    Engine::Live<Engine::RectTransform> baseState;
    Engine::Live<Engine::Graphic> outline;
    AnimMode stateOnCreate = AnimMode::Out;
    float animationDuration = 0.75f;
    Orvo::CommonToolkit::Sequencing::AnimationCurve baseStateScaleCurve;
    Orvo::CommonToolkit::Sequencing::AnimationCurve outlineAlphaCurve;
    float currentAnimationTime = 0;

    void AnimateIn() { AnimateIn(false); }
    void AnimateInWithRestart() { AnimateIn(true); }
    void AnimateIn(bool restart);
    void AnimateOut() { AnimateOut(false); }
    void AnimateOutWithRestart() { AnimateOut(true); }
    void AnimateOut(bool restart);
    // Applies position v (clamped to 0..1): the base's scale and the outline's alpha from the curves.
    void SetAnimationPosition(float position);

    void PlayButtonHoverSoundEffect();
    void PlayProgressWheelSoundEffect();
    void StopProgressWheelSoundEffect();
    void PlayProgressWheelCompleteSoundEffect();

    void OnCreate() override;
    void OnTeardown() override;

    template <typename Builder> static void Reflect(Builder& type) {
        type.Field("baseState", &GesturalButtonController::baseState)
            .Field("outline", &GesturalButtonController::outline)
            .Field("stateOnCreate", &GesturalButtonController::stateOnCreate)
            .Field("animationDuration", &GesturalButtonController::animationDuration)
            .Field("baseStateScaleCurve", &GesturalButtonController::baseStateScaleCurve)
            .Field("outlineAlphaCurve", &GesturalButtonController::outlineAlphaCurve)
            .Method("AnimateIn", static_cast<void (GesturalButtonController::*)()>(&GesturalButtonController::AnimateIn))
            .Method("AnimateInWithRestart", &GesturalButtonController::AnimateInWithRestart)
            .Method("AnimateOut", static_cast<void (GesturalButtonController::*)()>(&GesturalButtonController::AnimateOut))
            .Method("AnimateOutWithRestart", &GesturalButtonController::AnimateOutWithRestart)
            .Method("SetAnimationPosition", &GesturalButtonController::SetAnimationPosition)
            .Method("PlayButtonHoverSoundEffect", &GesturalButtonController::PlayButtonHoverSoundEffect)
            .Method("PlayProgressWheelSoundEffect", &GesturalButtonController::PlayProgressWheelSoundEffect)
            .Method("StopProgressWheelSoundEffect", &GesturalButtonController::StopProgressWheelSoundEffect)
            .Method("PlayProgressWheelCompleteSoundEffect", &GesturalButtonController::PlayProgressWheelCompleteSoundEffect);
    }

private:
    Engine::Routine Animate(float direction);
    Engine::RoutineHandle animationRoutine;
};

}  // namespace Kinetra::UI::PointTracking
