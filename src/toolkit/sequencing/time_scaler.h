// A debugging switch between a fast-forward time scale and the normal one.
//
// Scene fields: "timeScale" (default 10), "resetScale" (default 1).
// Scene methods: "ToggleTimeScale", "ScaleTime", "ResetTimeScale".
#pragma once

#include "engine/component.h"

namespace Orvo::CommonToolkit::Sequencing {

class TimeScaler : public Engine::Component {
public:
    float timeScale = 10.0f;
    float resetScale = 1.0f;
    bool isScaling = false;

    float TimeScale() const { return timeScale; }
    void SetTimeScale(float scale) { timeScale = scale; }
    float ResetScale() const { return resetScale; }
    void SetResetScale(float scale) { resetScale = scale; }

    void ToggleTimeScale();
    // Sets the engine's time scale to `timeScale`; logs only when it was not scaling yet.
    void ScaleTime();
    // Sets the engine's time scale to `resetScale`; logs only when it was scaling.
    void ResetTimeScale();

    template <typename Builder> static void Reflect(Builder& type) {
        type.Field("timeScale", &TimeScaler::timeScale)
            .Field("resetScale", &TimeScaler::resetScale)
            .Method("ToggleTimeScale", &TimeScaler::ToggleTimeScale)
            .Method("ScaleTime", &TimeScaler::ScaleTime)
            .Method("ResetTimeScale", &TimeScaler::ResetTimeScale);
    }
};

}  // namespace Orvo::CommonToolkit::Sequencing
