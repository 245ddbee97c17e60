/*
 * Subscribes to the audio system's OutputLost event on creation and unsubscribes on teardown; each
 * notice is logged, then raised on a static event and on the instance's own.
 */
#include "media/sfx/audio_interrupt_handler.h"

#include "engine/audio/audio_system.h"
#include "engine/log.h"

namespace Kinetra::Utility {

void AudioInterruptHandler::OnCreate() {
    if (!Engine::Audio::AudioSystem::HasCurrent()) return;
    token = Engine::Audio::AudioSystem::Current().OutputLost.Subscribe([this] { HandleInterrupt(); });
    subscribed = true;
}

void AudioInterruptHandler::OnTeardown() {
    // The audio system may already be gone at teardown.
    if (subscribed && Engine::Audio::AudioSystem::HasCurrent()) Engine::Audio::AudioSystem::Current().OutputLost.Unsubscribe(token);
    subscribed = false;
}

void AudioInterruptHandler::HandleInterrupt() {
    Engine::Log::Info("Audio Interrupted");
    onInterrupt.Raise();
    onAudioInterrupt.Invoke();
}

}  // namespace Kinetra::Utility
