// Creation order matters: the device stops calling the mixer before the player and mixer go.
#include "engine/audio/audio_system.h"

#include <stdexcept>

#include "engine/world.h"

namespace Engine::Audio {
namespace {
AudioSystem* current = nullptr;
}

AudioSystem::AudioSystem(World& world, const AudioDeviceOptions& options) : AudioSystem(world, AudioClock::Device, options) {}

AudioSystem::AudioSystem(World& world, AudioClock clock, const AudioDeviceOptions& options) : world_(world) {
    player_ = std::make_unique<MusicEventPlayer>(mixer_);
    if (clock == AudioClock::Device) {
        device_ = std::make_unique<AudioDevice>(mixer_, options);
        frameHook_ = world_.AddHook(FramePhase::Async, [this] { player_->Update(); });
    } else {
        mixer_.SetOutputTiming(0, ClockMode::Exact);
        frameHook_ = world_.AddHook(FramePhase::Async, [this] {
            // The frames of this step, carrying the fractions over so no sample is lost or doubled.
            steppedFrameDebt_ += static_cast<double>(world_.Time().unscaledDeltaTime) * SampleRate;
            const auto frames = static_cast<std::size_t>(steppedFrameDebt_);
            steppedFrameDebt_ -= static_cast<double>(frames);
            steppedBlock_.resize(frames * ChannelCount);
            if (frames > 0) mixer_.Mix(steppedBlock_);
            player_->Update();
        });
    }
    previous_ = current;
    current = this;
}

AudioSystem::~AudioSystem() {
    world_.RemoveHook(FramePhase::Async, frameHook_);
    device_.reset();
    player_.reset();
    if (current == this) current = previous_;
}

AudioSystem& AudioSystem::Current() {
    if (!current) throw std::logic_error("No audio system: the application creates one at start-up");
    return *current;
}

bool AudioSystem::HasCurrent() { return current != nullptr; }

}  // namespace Engine::Audio
