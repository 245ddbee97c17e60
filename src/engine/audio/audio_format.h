// The one sample format the audio layer works in: 48 kHz, stereo, interleaved 32-bit float.
// Decoders convert to it, the mixer mixes in it, the device and the recorder tap receive it.
#pragma once

#include <cstdint>

namespace Engine::Audio {

inline constexpr int SampleRate = 48000;
inline constexpr int ChannelCount = 2;

// A position or a length counted in frames (one frame = one sample per channel).
using FrameCount = std::int64_t;

}  // namespace Engine::Audio
