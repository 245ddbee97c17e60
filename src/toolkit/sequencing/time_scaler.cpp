/*
 * isScaling remembers which scale this component applied last, and the toggle picks the other.
 * Both setters write the world's scale even when the flag is unchanged, so repeating a call
 * applies an edited field.
 */
#include "toolkit/sequencing/time_scaler.h"

#include "engine/log.h"
#include "engine/world.h"

namespace Orvo::CommonToolkit::Sequencing {

void TimeScaler::ToggleTimeScale() {
    if (isScaling) ResetTimeScale();
    else ScaleTime();
}

void TimeScaler::ScaleTime() {
    if (!isScaling) Engine::Log::Info("Setting Time Scale: ", timeScale);
    GetWorld().SetTimeScale(timeScale);
    isScaling = true;
}

void TimeScaler::ResetTimeScale() {
    if (isScaling) Engine::Log::Info("Resetting Time Scale: ", resetScale);
    GetWorld().SetTimeScale(resetScale);
    isScaling = false;
}

}  // namespace Orvo::CommonToolkit::Sequencing
