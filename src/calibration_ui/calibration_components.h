// Registers the calibration screens' component types.
#pragma once

namespace Kinetra::Core::Calibration {
void RegisterCalibrationComponents();
}
