// The process's audio: one mixer, the output device and the music event-track player, with the
// player updated on the main thread once per frame by the world's frame loop (in its async phase,
// before components update), so that music handlers run during the frame update.
// The application creates one after the world and destroys it before the world.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/audio_device.h"
#include "engine/audio/mixer.h"
#include "engine/audio/music_event_player.h"
#include "engine/event.h"

union SDL_Event;

namespace Engine {
class World;
}

namespace Engine::Audio {

// Who advances the audio: the output device in real time, or the frame loop, which mixes exactly the
// frames of each step (headless runs: sound follows the stepped game time, no device is opened).
enum class AudioClock { Device, Stepped };

class AudioSystem {
public:
    // Opens the device (the dummy driver when there is no sound card) and hooks the player into
    // the frame loop. Throws std::runtime_error when no audio output opens at all.
    explicit AudioSystem(World& world, const AudioDeviceOptions& options = {});
    AudioSystem(World& world, AudioClock clock, const AudioDeviceOptions& options = {});
    ~AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    // The audio system of this process (the last one constructed and still alive).
    static AudioSystem& Current();
    static bool HasCurrent();

    Mixer& GetMixer() { return mixer_; }
    // Only with AudioClock::Device.
    AudioDevice& Device() { return *device_; }
    bool HasDevice() const { return device_ != nullptr; }
    MusicEventPlayer& MusicPlayer() { return *player_; }

    // Raised on the main thread when the open output went away (a headset unplugged, a USB card
    // removed), just before the system reopens the default output (the dummy driver when there is
    // none), so the mix and the song clock go on.
    Event<> OutputLost;
    // Closes the output and opens the default one again (what a removal does). Only with a device.
    void ReopenOutput();

private:
    // SDL's event watch; runs on whichever thread posts the event, so it only hands over.
    static int WatchEvents(void* self, SDL_Event* event);
    void OnOutputRemoved();

    World& world_;
    Mixer mixer_;
    std::unique_ptr<AudioDevice> device_;
    std::unique_ptr<MusicEventPlayer> player_;
    EventToken frameHook_ = 0;
    std::vector<float> steppedBlock_;
    double steppedFrameDebt_ = 0;
    AudioSystem* previous_ = nullptr;
    AudioDeviceOptions options_;
    AudioClock clock_ = AudioClock::Device;
    std::atomic<std::uint32_t> outputId_{0};
    bool watching_ = false;
    // Work handed to the world after this system is gone finds this false.
    std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
};

}  // namespace Engine::Audio
