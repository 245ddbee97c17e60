// The question whether to play the tutorial first, asked at the start of onboarding. "Yes" leaves the
// flag set, so calibration goes on to the tutorial; "skip" marks the tutorial as done for the chosen
// profiles and clears the flag. Either answer raises OnTutorialPromptResolved.
//
// Scene fields: "enableButton", "skipButton". Main thread only.
#pragma once

#include "engine/component.h"
#include "engine/event.h"
#include "engine/node.h"
#include "engine/object.h"
#include "engine/render/selectable.h"

namespace Kinetra::Core::Calibration {

class TutorialPrompt : public Engine::Component {
public:
    Engine::Live<Engine::Button> enableButton;
    Engine::Live<Engine::Button> skipButton;
    Engine::Event<> OnTutorialPromptResolved;

    void Show() { GetNode().SetActive(true); }
    void Hide() { GetNode().SetActive(false); }
    void OnEnablePressed();
    void OnSkipPressed();

    void OnCreate() override;
    void OnTeardown() override;

    template <typename Builder> static void Reflect(Builder& type) {
        type.Field("enableButton", &TutorialPrompt::enableButton).Field("skipButton", &TutorialPrompt::skipButton);
    }

private:
    Engine::EventToken enableToken = 0, skipToken = 0;
};

}  // namespace Kinetra::Core::Calibration
