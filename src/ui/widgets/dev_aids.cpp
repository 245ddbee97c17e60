/*
 * Holds two development aids. The scrubber links a slider and the music player both ways: a slider
 * change seeks the music, and each update writes the music's place back to the slider unless it is
 * pressed. The write-back bypasses the change event, otherwise the two directions would feed each
 * other. The other component allows or forbids the debug panel by comparing the app identifier
 * with its own field.
 */
#include "ui/widgets/dev_aids.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/application_information.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/music_event_player.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/render/debug_panel.h"
#include "gameplay/moves/move_manager.h"

namespace Kinetra::Utility {

Engine::Audio::MusicEventPlayer* ChoreographyScrubber::Player() {
    // A player given through UsePlayer wins over the audio system's; the result is null when there
    // is neither.
    if (player_) return player_;
    return Engine::Audio::AudioSystem::HasCurrent() ? &Engine::Audio::AudioSystem::Current().MusicPlayer() : nullptr;
}

void ChoreographyScrubber::Scrub(const float fraction) {
    Engine::Audio::MusicEventPlayer* player = Player();
    if (!player || !player->LoadedChoreography()) return;
    // The fraction is taken of the whole length in samples: 200 s at 48000 Hz is 9,600,000, so
    // 0.25 seeks to sample 2,400,000. A zero or NaN length stops here, before any moves are
    // cleared.
    const double songSamples = player->LengthSeconds() * player->SampleRate();
    if (!(songSamples > 0)) return;
    const double clamped = std::clamp(static_cast<double>(fraction), 0.0, 1.0);
    // Moves of the old place would stay on the grids; the move manager remakes those of the new one
    // on the next frame, since every span the music is inside of is reported again.
    Gameplay::MoveManager::ClearAllMoves();
    player->Seek(static_cast<std::int64_t>(std::llround(clamped * songSamples)));
    Engine::Log::Info("Choreography scrubbed to ", static_cast<int>(std::lround(clamped * 100.0)), "% (sample ",
                      player->SampleTime(), ")");
}

void ChoreographyScrubber::OnEnable() {
    Engine::Slider* target = slider ? slider.Get() : GetNode().GetComponent<Engine::Slider>();
    if (!target) {
        Engine::Log::Error("ChoreographyScrubber on '", GetNode().Name(), "': no slider");
        return;
    }
    // Remembered so that OnDisable removes the listener from this same slider, even if the slider
    // field has changed since.
    listenedTo_ = target;
    token_ = target->onValueChanged.AddListener([this](float) {
        // Reads the normalized value rather than the event's argument, since the slider's range
        // need not be 0 to 1.
        if (listenedTo_) Scrub(listenedTo_->NormalizedValue());
    });
}

void ChoreographyScrubber::OnUpdate() {
    if (!followMusic || !listenedTo_ || listenedTo_->IsPressed()) return;
    Engine::Audio::MusicEventPlayer* player = Player();
    if (!player || !player->LoadedChoreography()) return;
    const double songSamples = player->LengthSeconds() * player->SampleRate();
    if (!(songSamples > 0)) return;
    // Set without the change event: showing the place must not seek to it.
    const double fraction = std::clamp(static_cast<double>(player->SampleTime()) / songSamples, 0.0, 1.0);
    // Maps the fraction onto the slider's own range: 0.25 on a slider from 0 to 10 shows 2.5.
    listenedTo_->value = listenedTo_->minValue + static_cast<float>(fraction) * (listenedTo_->maxValue - listenedTo_->minValue);
}

void ChoreographyScrubber::OnDisable() {
    if (listenedTo_ && token_ != 0) listenedTo_->onValueChanged.RemoveListener(token_);
    token_ = 0;
    listenedTo_ = nullptr;
}

void DebugConsoleConfiguration::OnEnable() {
    Engine::DebugPanel* panel = Engine::DebugPanel::Current();
    if (!panel) return;
    // Sets the permission either way, so a differing identifier also withdraws one given earlier.
    panel->SetAllowed(AllowsPanelFor(Core::ApplicationInformation::Identifier()));
}

}  // namespace Kinetra::Utility
