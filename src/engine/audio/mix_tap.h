// A copy of the final mix for one consumer (the gameplay recorder's encoder), handed over
// without locks: the audio thread pushes whole blocks, the consumer pops them on its own thread.
// Each block carries the output sample position of its first frame, so the consumer sees gaps
// (blocks dropped because it fell behind) instead of silently shifted sound.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/audio_format.h"

namespace Engine::Audio {

struct MixBlock {
    static constexpr FrameCount MaxFrames = 1024;

    FrameCount firstSamplePosition = 0;  // output frame index since the mixer started
    FrameCount frameCount = 0;
    std::array<float, MaxFrames * ChannelCount> samples{};
};

class MixTap {
public:
    explicit MixTap(std::size_t capacityBlocks = 256);
    MixTap(const MixTap&) = delete;
    MixTap& operator=(const MixTap&) = delete;

    // Consumer side: the oldest block, or false when none is waiting.
    bool TryPop(MixBlock& block);
    // Blocks lost because the consumer did not keep up.
    std::uint64_t DroppedBlocks() const { return droppedBlocks_.load(std::memory_order_relaxed); }

    // Producer side (the mixer, audio thread only): copies one block; drops it when full.
    void Push(FrameCount firstSamplePosition, const float* interleaved, FrameCount frames);

private:
    std::vector<MixBlock> blocks_;
    std::atomic<std::size_t> writeIndex_{0};  // blocks pushed, ever
    std::atomic<std::size_t> readIndex_{0};   // blocks popped, ever
    std::atomic<std::uint64_t> droppedBlocks_{0};
};

}  // namespace Engine::Audio
