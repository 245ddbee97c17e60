/*
 * Binds text names to the component classes of the onboarding, calibration and tutorial screens in
 * the engine's one shared registry. The single function here keeps no state of its own, so the
 * names can be looked up only after it has run. The strings are independent of the C++ class
 * names: renaming a class leaves its registered name as it was.
 */
#include "calibration_ui/calibration_components.h"

#include "calibration_ui/arms_only_toggle_controller.h"
#include "calibration_ui/calibration_readout.h"
#include "calibration_ui/calibration_skipper.h"
#include "calibration_ui/onboarding_controller.h"
#include "calibration_ui/tutorial_prompt.h"
#include "calibration_ui/tutorial_video_player.h"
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
    registry.Register<ArmsOnlyToggleController>("ArmsOnlyToggleController");
    registry.Register<CalibrationReadout>("CalibrationReadout");
    registry.Register<CalibrationReadoutElement>("CalibrationReadoutElement");
    registry.Register<OnboardingInstruction>("OnboardingInstruction");
    registry.Register<OnboardingController>("OnboardingController");
    registry.Register<BandAssignmentUIController>("BandAssignmentUIController");
    registry.Register<TutorialPrompt>("TutorialPrompt");
    registry.Register<TutorialVideoPlayer>("TutorialVideoPlayer");
    // This class lives in Kinetra::Utility. The short qualifier resolves because lookup climbs
    // from Kinetra::Core::Calibration to the enclosing Kinetra, and the registered name leaves the
    // namespace out.
    registry.Register<Utility::CalibrationSkipper>("CalibrationSkipper");
}

}  // namespace Kinetra::Core::Calibration
