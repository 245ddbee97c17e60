// The sound card: opens SDL2's audio output at 48 kHz stereo float with a small buffer and lets
// the mixer fill it from SDL's audio thread. Without a usable sound card (CI, headless) it falls
// back to SDL's "dummy" driver, which consumes audio at the same pace and plays nothing, and
// logs one notice saying so. Tests do not open a device; they call Mixer::Mix() directly.
#pragma once

#include <cstdint>
#include <string>

#include "engine/audio/audio_format.h"

namespace Engine::Audio {

class Mixer;

struct AudioDeviceOptions {
    FrameCount bufferFrames = 512;  // asked for; SDL may grant another size
};

class AudioDevice {
public:
    // Opens and starts the output; the mixer must outlive the device. Throws std::runtime_error
    // when not even the dummy driver opens.
    explicit AudioDevice(Mixer& mixer, const AudioDeviceOptions& options = {});
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    const std::string& DriverName() const { return driverName_; }
    // SDL's id of the open output (what its device-removed event names).
    std::uint32_t Id() const { return deviceId_; }
    bool IsDummy() const { return driverName_ == "dummy"; }
    FrameCount BufferFrames() const { return bufferFrames_; }
    // Frames between the start of a freshly mixed block and the ear, as the mixer's clock assumes.
    // SDL2 reports no device latency: the dummy driver plays a block as soon as it takes it; a real
    // driver is taken to hold one more buffer of the same size in the sound server.
    FrameCount LatencyFrames() const { return IsDummy() ? bufferFrames_ : 2 * bufferFrames_; }
    double LatencySeconds() const { return static_cast<double>(LatencyFrames()) / SampleRate; }

private:
    static void Callback(void* userData, std::uint8_t* stream, int length);

    Mixer& mixer_;
    std::uint32_t deviceId_ = 0;
    std::string driverName_;
    FrameCount bufferFrames_ = 0;
};

}  // namespace Engine::Audio
