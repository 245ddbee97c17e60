// Asks for camera access and starts the webcam as soon as its scene starts: for scenes that show the
// camera on their own (the camera view), without the menus' permission step or the calibration screen.
//
// Scene fields: none.
#pragma once

#include "engine/component.h"

namespace Kinetra::WebcamManagement {

class WebcamAutoStart : public Engine::Component {
public:
    void OnStart() override;

    template <typename Builder> static void Reflect(Builder&) {}
};

}  // namespace Kinetra::WebcamManagement
