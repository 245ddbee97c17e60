// Scenes that skip the menus (test harnesses) start the game with one of these.
//   SimpleGameStarter: on start sets the game mode from "gameMode", then the state Calibration.
//   SlightlyLessSimpleGameStarter: on start starts the camera, sets Solo and Calibration and assigns
//   the fixed debug band colours, as a skipped calibration would.
#pragma once

#include <string>

#include "engine/component.h"

namespace Kinetra::Testing {

class SimpleGameStarter : public Engine::Component {
public:
    std::string gameMode = "Solo";  // "Solo", "Versus" or "Team"; another name is logged and Solo used

    void OnStart() override;

    template <typename Builder> static void Reflect(Builder& type) { type.Field("gameMode", &SimpleGameStarter::gameMode); }
};

}  // namespace Kinetra::Testing

namespace Kinetra {

class SlightlyLessSimpleGameStarter : public Engine::Component {
public:
    void OnStart() override;

    template <typename Builder> static void Reflect(Builder&) {}
};

}  // namespace Kinetra
