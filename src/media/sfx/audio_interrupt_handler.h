// Audio interruptions: on Linux, the output device going away (a headset unplugged). The handler logs
// "Audio Interrupted" and raises onInterrupt, then its own onAudioInterrupt; the audio system then
// reopens the default output by itself, so play goes on.
//
// Scene fields: "onAudioInterrupt" (wired calls). Main thread only.
#pragma once

#include "engine/component.h"
#include "engine/event.h"
#include "engine/wired_event.h"

namespace Kinetra::Utility {

class AudioInterruptHandler : public Engine::Component {
public:
    static inline Engine::Event<> onInterrupt;
    Engine::WiredEvent<> onAudioInterrupt;

    // What an interruption notice does (also for tests).
    void HandleInterrupt();

    void OnCreate() override;
    void OnTeardown() override;

    template <typename Builder> static void Reflect(Builder& type) {
        type.Field("onAudioInterrupt", &AudioInterruptHandler::onAudioInterrupt);
    }

private:
    Engine::EventToken token = 0;
    bool subscribed = false;
};

}  // namespace Kinetra::Utility
