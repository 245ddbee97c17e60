/*
 * Ties a toggle to the static skip flag for as long as the component is enabled. OnEnable copies
 * the flag to the toggle and then listens; OnDisable undoes the listening.
 */
#include "calibration_ui/calibration_skipper.h"

#include "calibration_ui/calibration_ui_controller.h"
#include "engine/log.h"
#include "engine/node.h"

namespace Kinetra::Utility {

void CalibrationSkipper::OnEnable() {
    Engine::Toggle* target = toggle ? toggle.Get() : GetNode().GetComponent<Engine::Toggle>();
    if (!target) {
        Engine::Log::Error("CalibrationSkipper on '", GetNode().Name(), "': no toggle");
        return;
    }
    // The switch shows the flag as it is, also after a scene change.
    target->SetIsOnWithoutNotify(Core::Calibration::CalibrationUIController::skipCalibration);
    // Remembered apart from the field, so OnDisable removes the listener from the toggle that
    // received it, even if the field has changed since.
    listenedTo_ = target;
    token_ = target->onValueChanged.AddListener([](bool value) {
        Core::Calibration::CalibrationUIController::skipCalibration = value;
        Engine::Log::Info("Calibration skip ", value ? "on" : "off");
    });
}

void CalibrationSkipper::OnDisable() {
    if (listenedTo_ && token_ != 0) listenedTo_->onValueChanged.RemoveListener(token_);
    token_ = 0;
    listenedTo_ = nullptr;
}

}  // namespace Kinetra::Utility
