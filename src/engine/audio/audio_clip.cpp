// Whole-file decoding of short sounds.
#include "engine/audio/audio_clip.h"

#include "engine/audio/audio_decoder.h"

namespace Engine::Audio {

std::shared_ptr<const AudioClip> AudioClip::Load(const std::filesystem::path& file) {
    AudioDecoder decoder(file);
    std::vector<float> samples;
    // Only a size hint: the duration is 0 when unknown and may be wrong, and the vector grows as
    // needed.
    samples.reserve(static_cast<std::size_t>(decoder.DurationFrames()) * ChannelCount);
    std::vector<float> block(4096 * ChannelCount);
    while (const FrameCount frames = decoder.Read(block)) {
        // Copies only the filled part, since the last block is usually shorter than 4096 frames.
        samples.insert(samples.end(), block.begin(), block.begin() + frames * ChannelCount);
    }
    return FromSamples(std::move(samples));
}

std::shared_ptr<const AudioClip> AudioClip::FromSamples(std::vector<float> interleavedSamples) {
    // Drops an incomplete last frame: 5 stereo samples become 4.
    interleavedSamples.resize(interleavedSamples.size() / ChannelCount * ChannelCount);
    return std::shared_ptr<const AudioClip>(new AudioClip(std::move(interleavedSamples)));
}

}  // namespace Engine::Audio
