// Says on screen why the camera view is black: the camera manager's reason ("No camera found",
// "Cannot open clip.mp4: ...", "Camera access refused: add yourself to the video group"), a waiting
// line while the camera starts, nothing once images arrive. The text is written only when it changes.
//
// Scene fields: "text" (the Text to write), "waitingText" (shown before the first image).
#pragma once

#include <string>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/render/text.h"

namespace Kinetra::WebcamManagement {

class CameraStatusText : public Engine::Component {
public:
    Engine::Live<Engine::Text> text;
    std::string waitingText = "Waiting for the camera";

    void OnUpdate() override;
    // What the text says now (empty while the camera shows images).
    const std::string& Shown() const { return shown_; }

    template <typename Builder> static void Reflect(Builder& type) {
        type.Field("text", &CameraStatusText::text).Field("waitingText", &CameraStatusText::waitingText);
    }

private:
    std::string shown_;
    bool written_ = false;
};

}  // namespace Kinetra::WebcamManagement
