// Single-producer, single-consumer ring of mix blocks.
#include "engine/audio/mix_tap.h"

#include <algorithm>
#include <cstring>

namespace Engine::Audio {

// Passes mix blocks through a fixed ring in which each side stores only its own index. The indices
// count on past the ring's size, so their difference is the number of waiting blocks and the
// modulo picks the slot: with 4 slots, write 6 and read 3 leave 3 waiting, and the next push fills
// slot 2.
MixTap::MixTap(std::size_t capacityBlocks) : blocks_(std::max<std::size_t>(capacityBlocks, 2)) {}

void MixTap::Push(FrameCount firstSamplePosition, const float* interleaved, FrameCount frames) {
    const std::size_t write = writeIndex_.load(std::memory_order_relaxed);
    // Pairs with the release store in TryPop, so a slot counted as free has been copied out before
    // it is overwritten.
    const std::size_t read = readIndex_.load(std::memory_order_acquire);
    if (write - read >= blocks_.size()) {
        droppedBlocks_.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    MixBlock& block = blocks_[write % blocks_.size()];
    block.firstSamplePosition = firstSamplePosition;
    block.frameCount = std::min(frames, MixBlock::MaxFrames);
    std::memcpy(block.samples.data(), interleaved, static_cast<std::size_t>(block.frameCount * ChannelCount) * sizeof(float));
    // Stored last, so a consumer that sees the new index also sees the whole block.
    writeIndex_.store(write + 1, std::memory_order_release);
}

bool MixTap::TryPop(MixBlock& block) {
    const std::size_t read = readIndex_.load(std::memory_order_relaxed);
    if (read == writeIndex_.load(std::memory_order_acquire)) return false;
    const MixBlock& source = blocks_[read % blocks_.size()];
    block.firstSamplePosition = source.firstSamplePosition;
    block.frameCount = source.frameCount;
    std::memcpy(block.samples.data(), source.samples.data(), static_cast<std::size_t>(source.frameCount * ChannelCount) * sizeof(float));
    readIndex_.store(read + 1, std::memory_order_release);
    return true;
}

}  // namespace Engine::Audio
