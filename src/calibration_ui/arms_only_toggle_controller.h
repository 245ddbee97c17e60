// Dresses the full-body / arms-only switch (in calibration and the menus): sets the body mode when it
// is switched, shows the label and the switch picture of the current mode, and the first time arms-only
// play is chosen in a run of the app asks the overlay that explains it to open. A hold on the switch,
// a click or a key press flips it (`Flip`).
//
// Scene fields: "offToOnAnimation", "onToOffAnimation" (the switch pictures of arms-only and full-body
// play), "armsOnlyLabel", "fullBodyLabel", "armsOnlyToggle" (defaults to the Toggle on this node).
// Scene-callable: "Flip", "PreconfigureState". Main thread only.
#pragma once

#include <functional>

#include "engine/component.h"
#include "engine/node.h"
#include "engine/object.h"
#include "engine/render/selectable.h"

namespace Kinetra::Core::Calibration {

class ArmsOnlyToggleController : public Engine::Component {
public:
    static constexpr float LabelDelay = 0.66f;
    // Opens the arms-only explanation (the global overlay; tests count calls instead).
    static std::function<void()> showArmsOnlyModal;

    Engine::Live<Engine::Node> offToOnAnimation;
    Engine::Live<Engine::Node> onToOffAnimation;
    Engine::Live<Engine::Node> armsOnlyLabel;
    Engine::Live<Engine::Node> fullBodyLabel;
    Engine::Live<Engine::Toggle> armsOnlyToggle;

    void OnToggleValueChanged(bool value);
    // Sets the body mode and the switch without announcing the change.
    void PreconfigureState(bool isOn);
    // Switches to arms-only play from outside the switch (a suggestion): the switch shows it too.
    void SwitchToArmsOnly();
    void Flip();
    // One frame of the label delay with `deltaTime` seconds.
    void Tick(float deltaTime);

    void OnCreate() override;
    void OnEnable() override;
    void OnUpdate() override;
    void OnTeardown() override;

    template <typename Builder> static void Reflect(Builder& type) {
        type.Field("offToOnAnimation", &ArmsOnlyToggleController::offToOnAnimation)
            .Field("onToOffAnimation", &ArmsOnlyToggleController::onToOffAnimation)
            .Field("armsOnlyLabel", &ArmsOnlyToggleController::armsOnlyLabel)
            .Field("fullBodyLabel", &ArmsOnlyToggleController::fullBodyLabel)
            .Field("armsOnlyToggle", &ArmsOnlyToggleController::armsOnlyToggle)
            .Method("Flip", &ArmsOnlyToggleController::Flip)
            .Method("PreconfigureState", &ArmsOnlyToggleController::PreconfigureState);
    }

private:
    enum class Configure { OnEnable, Change };
    void ConfigureState(Configure how);
    void ShowLabels(bool armsOnly, bool fullBody);
    float labelDelayLeft = -1;
    Engine::EventToken valueToken = 0;
};

}  // namespace Kinetra::Core::Calibration
