/*
 * Registers the engine's audio components, then the sound, interruption and recording components,
 * with the shared component registry, each under its class name.
 */
#include "media/sfx/sfx_components.h"

#include "engine/audio/audio_source.h"
#include "engine/reflection.h"
#include "media/recording/hide_on_record.h"
#include "media/recording/video_recording.h"
#include "media/sfx/audio_interrupt_handler.h"
#include "media/sfx/gameplay_sfx_manager.h"
#include "media/sfx/ui_sfx_manager.h"

namespace Kinetra::SFX {

void RegisterSfxComponents() {
    Engine::Audio::RegisterAudioComponents();
    auto& registry = Engine::ComponentRegistry::Instance();
    // The strings leave out namespaces: Utility::AudioInterruptHandler is registered as plain
    // "AudioInterruptHandler".
    registry.Register<UiSfxManager>("UiSfxManager");
    registry.Register<GameplaySfxManager>("GameplaySfxManager");
    registry.Register<Utility::AudioInterruptHandler>("AudioInterruptHandler");
    registry.Register<VideoRecording::VideoRecording>("VideoRecording");
    registry.Register<HideOnRecord>("HideOnRecord");
}

}  // namespace Kinetra::SFX
