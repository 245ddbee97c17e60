// Fades a screen in whenever it is shown: its canvas group's alpha rises from 0 to 1 over `duration`
// seconds of unscaled time. Input is never held back: a fading screen takes presses at once.
#pragma once

#include "engine/component.h"

namespace Kinetra::UI::Scenes::MainMenu {

class ScreenFade : public Engine::Component {
public:
    float duration = 0.2f;

    void OnEnable() override;
    void OnUpdate() override;

    template <typename Builder> static void Reflect(Builder& type) { type.Field("duration", &ScreenFade::duration); }

private:
    float elapsed = 0;
};

}  // namespace Kinetra::UI::Scenes::MainMenu
