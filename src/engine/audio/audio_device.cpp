// SDL2 audio output with the dummy-driver fallback.
#include "engine/audio/audio_device.h"

#include <SDL.h>
#include <alsa/asoundlib.h>

#include <span>
#include <stdexcept>

#include "engine/audio/mixer.h"
#include "engine/log.h"

namespace Engine::Audio {
namespace {

struct OpenResult {
    SDL_AudioDeviceID id = 0;
    SDL_AudioSpec obtained{};
    std::string error;
};

// ALSA prints every step of a failed search for a card on stderr (eight lines without one); the
// failure reaches us through SDL anyway, and is said once.
void IgnoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

struct QuietAlsa {
    QuietAlsa() { snd_lib_error_set_handler(&IgnoreAlsaMessage); }
    ~QuietAlsa() { snd_lib_error_set_handler(nullptr); }
    QuietAlsa(const QuietAlsa&) = delete;
    QuietAlsa& operator=(const QuietAlsa&) = delete;
};

// Brings up SDL's audio subsystem (reference-counted, so other SDL users are not disturbed) and
// opens the default output on it.
OpenResult TryOpen(const SDL_AudioSpec& wanted) {
    const QuietAlsa quiet;
    OpenResult result;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        result.error = SDL_GetError();
        return result;
    }
    result.id = SDL_OpenAudioDevice(nullptr, 0, &wanted, &result.obtained, SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (result.id == 0) {
        result.error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    return result;
}

}  // namespace

AudioDevice::AudioDevice(Mixer& mixer, const AudioDeviceOptions& options) : mixer_(mixer) {
    SDL_AudioSpec wanted{};
    wanted.freq = SampleRate;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = ChannelCount;
    wanted.samples = static_cast<Uint16>(options.bufferFrames);
    wanted.callback = &AudioDevice::Callback;
    wanted.userdata = this;

    OpenResult opened = TryOpen(wanted);
    if (opened.id == 0) {
        const std::string reason = opened.error;
        // Over the environment's choice too: that driver is the one that just failed.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        opened = TryOpen(wanted);
        if (opened.id == 0) throw std::runtime_error("Cannot open any audio output: " + opened.error);
        Log::Warning("No sound card found, so the game plays silently (", reason, ")");
    }
    deviceId_ = opened.id;
    const char* driver = SDL_GetCurrentAudioDriver();
    driverName_ = driver ? driver : "unknown";
    bufferFrames_ = opened.obtained.samples;
    mixer_.SetOutputTiming(LatencyFrames(), ClockMode::Interpolated);
    Log::Info("Audio output: driver ", driverName_, ", ", opened.obtained.freq, " Hz, ", bufferFrames_, " frames per buffer");
    SDL_PauseAudioDevice(deviceId_, 0);
}

AudioDevice::~AudioDevice() {
    SDL_CloseAudioDevice(deviceId_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioDevice::Callback(void* userData, std::uint8_t* stream, int length) {
    auto* device = static_cast<AudioDevice*>(userData);
    device->mixer_.Mix(std::span(reinterpret_cast<float*>(stream), static_cast<std::size_t>(length) / sizeof(float)));
}

}  // namespace Engine::Audio
