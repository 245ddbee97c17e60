#include "calibration_ui/calibration_components.h"

#include "calibration_ui/calibration_touch_point.h"
#include "calibration_ui/calibration_ui_controller.h"
#include "calibration_ui/calibration_warnings_controller.h"
#include "calibration_ui/player_calibration_display.h"
#include "engine/reflection.h"

namespace Kinetra::Core::Calibration {

void RegisterCalibrationComponents() {
    auto& registry = Engine::ComponentRegistry::Instance();
    registry.Register<CalibrationTouchPoint>("CalibrationTouchPoint");
    registry.Register<PlayerCalibrationDisplay>("PlayerCalibrationDisplay");
    registry.Register<CalibrationUIController>("CalibrationUIController");
    registry.Register<CalibrationWarningsController>("CalibrationWarningsController");
}

}  // namespace Kinetra::Core::Calibration
