// Creation order matters: the device stops calling the mixer before the player and mixer go.
#include "engine/audio/audio_system.h"

#include <SDL.h>

#include <stdexcept>

#include "engine/log.h"
#include "engine/world.h"

namespace Engine::Audio {
namespace {
AudioSystem* current = nullptr;
}

AudioSystem::AudioSystem(World& world, const AudioDeviceOptions& options) : AudioSystem(world, AudioClock::Device, options) {}

AudioSystem::AudioSystem(World& world, AudioClock clock, const AudioDeviceOptions& options)
    : world_(world), options_(options), clock_(clock) {
    // Built before the hook is added, because the hook calls it.
    player_ = std::make_unique<MusicEventPlayer>(mixer_);
    if (clock == AudioClock::Device) {
        device_ = std::make_unique<AudioDevice>(mixer_, options);
        outputId_ = device_->Id();
        if (SDL_InitSubSystem(SDL_INIT_EVENTS) == 0) {
            SDL_AddEventWatch(&AudioSystem::WatchEvents, this);
            watching_ = true;
        }
        frameHook_ = world_.AddHook(FramePhase::Async, [this] { player_->Update(); });
    } else {
        mixer_.SetOutputTiming(0, ClockMode::Exact);
        frameHook_ = world_.AddHook(FramePhase::Async, [this] {
            // The frames of this step, carrying the fractions over so no sample is lost or doubled.
            steppedFrameDebt_ += static_cast<double>(world_.Time().unscaledDeltaTime) * SampleRate;
            // Only whole frames are mixed: a 0.0167 s step gives 801.6, so 801 are mixed and 0.6
            // is carried; the next step then has 802.2 and mixes 802.
            const auto frames = static_cast<std::size_t>(steppedFrameDebt_);
            steppedFrameDebt_ -= static_cast<double>(frames);
            steppedBlock_.resize(frames * ChannelCount);
            if (frames > 0) mixer_.Mix(steppedBlock_);
            // Runs after the mix, so the player sees the mixer as this step left it.
            player_->Update();
        });
    }
    // Kept so that the destructor can make the earlier system current again.
    previous_ = current;
    current = this;
}

AudioSystem::~AudioSystem() {
    *alive_ = false;
    if (watching_) {
        SDL_DelEventWatch(&AudioSystem::WatchEvents, this);
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
    }
    // The hook uses the player and the mixer through this object, so it goes before either is
    // destroyed.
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

int AudioSystem::WatchEvents(void* self, SDL_Event* event) {
    auto* system = static_cast<AudioSystem*>(self);
    if (event->type != SDL_AUDIODEVICEREMOVED || event->adevice.iscapture != 0) return 1;
    // Removals of other outputs are ignored. The id is atomic because this may run on a different
    // thread from the one that reopens the device.
    if (event->adevice.which != system->outputId_.load()) return 1;
    // The posted work holds its own reference to the flag, so it can test it after the system is
    // gone and before touching the system.
    std::shared_ptr<std::atomic<bool>> alive = system->alive_;
    system->world_.Post([system, alive] {
        if (*alive) system->OnOutputRemoved();
    });
    return 1;
}

void AudioSystem::OnOutputRemoved() {
    OutputLost.Raise();
    ReopenOutput();
}

void AudioSystem::ReopenOutput() {
    if (clock_ != AudioClock::Device) return;
    // No open device has id 0, so a late removal event for the old output matches nothing while
    // the new one opens.
    outputId_ = 0;
    // Closes the old output before the new one is constructed; a plain assignment would have both
    // open at once, each pulling from the same mixer.
    device_.reset();
    try {
        device_ = std::make_unique<AudioDevice>(mixer_, options_);
        outputId_ = device_->Id();
    } catch (const std::exception& error) {
        // The system goes on without a device: HasDevice is then false, and a later ReopenOutput
        // may try again.
        Log::Error("Audio output could not be reopened: ", error.what());
    }
}

}  // namespace Engine::Audio
