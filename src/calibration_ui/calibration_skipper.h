// Testers' switch for the calibration screen: a toggle bound to the calibration's skip flag
// (CalibrationUIController::skipCalibration). While the flag is on, the calibration screen gives
// every player the debug band colours and goes straight on to the tutorial or the song, without the
// intro prompts or the outlines. The flag lasts for the run of the app; nothing stores it.
//
// Scene field: "toggle" (empty: the toggle on this node). Main thread only.
#pragma once

#include "engine/component.h"
#include "engine/object.h"
#include "engine/render/selectable.h"
#include "engine/wired_event.h"

namespace Kinetra::Utility {

class CalibrationSkipper : public Engine::Component {
public:
    Engine::Live<Engine::Toggle> toggle;

    void OnEnable() override;
    void OnDisable() override;

    template <typename Builder>
    static void Reflect(Builder& type) {
        type.Field("toggle", &CalibrationSkipper::toggle);
    }

private:
    Engine::Live<Engine::Toggle> listenedTo_;
    Engine::EventToken token_ = 0;
};

}  // namespace Kinetra::Utility
