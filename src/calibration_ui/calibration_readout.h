// A diagnostic overlay of the band calibration: per player the four calibrated colour indexes and the
// recent detection history, with a switch for continuous calibration. Hidden unless the debug options
// ask for it. Main thread only.
//
// Scene fields: "contentRoot" (the trackers are laid out in it, one column per player),
// "continuousModeToggle". The trackers and their rows are made here, in code.
#pragma once

#include <string>
#include <vector>

#include "core/game_manager.h"
#include "engine/component.h"
#include "engine/event.h"
#include "engine/node.h"
#include "engine/object.h"
#include "engine/render/selectable.h"
#include "engine/render/text.h"

namespace Kinetra::Core::Calibration {

class CalibrationReadoutElement : public Engine::Component {
public:
    Engine::Live<Engine::Text> title;
    Engine::Live<Engine::Text> calibValues;
    std::vector<Engine::Text*> elements;
    int playerIndex = -1;
    // Rows shown of the detection history.
    int rowCount = 8;

    void SetPlayerIndex(int index);
    // The texts of one frame.
    void Refresh();

    void OnUpdate() override { Refresh(); }

    template <typename Builder> static void Reflect(Builder& type) {
        type.Field("title", &CalibrationReadoutElement::title)
            .Field("calibValues", &CalibrationReadoutElement::calibValues)
            .Field("rowCount", &CalibrationReadoutElement::rowCount);
    }
};

class CalibrationReadout : public Engine::Component {
public:
    static inline bool calibReadoutVisible = false;
    static inline Engine::Event<bool> calibReadoutStateChangeRequested;
    static void SetCalibReadoutVisibility(bool visible);

    Engine::Live<Engine::Node> contentRoot;
    Engine::Live<Engine::Toggle> continuousModeToggle;
    std::vector<Engine::Live<Engine::Node>> calibrationTrackers;

    void ApplyGameState(GameManager::GameState state);

    void OnCreate() override;
    void OnTeardown() override;

    template <typename Builder> static void Reflect(Builder& type) {
        type.Field("contentRoot", &CalibrationReadout::contentRoot)
            .Field("continuousModeToggle", &CalibrationReadout::continuousModeToggle);
    }

private:
    void DestroyTrackers();
    void BuildTrackers();
    Engine::EventToken stateToken = 0;
    Engine::EventToken visibilityToken = 0;
    Engine::EventToken toggleToken = 0;
};

}  // namespace Kinetra::Core::Calibration
