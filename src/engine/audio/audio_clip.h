// A short sound held whole in memory in the mixer's format (effects, interface sounds).
// Immutable once loaded; shared between voices and threads through shared_ptr<const AudioClip>.
#pragma once

#include <filesystem>
#include <memory>
#include <span>
#include <vector>

#include "engine/audio/audio_format.h"

namespace Engine::Audio {

class AudioClip {
public:
    // Decodes the whole file once; throws AudioError naming the file on failure.
    static std::shared_ptr<const AudioClip> Load(const std::filesystem::path& file);
    // Wraps samples made in code (interleaved stereo at SampleRate).
    static std::shared_ptr<const AudioClip> FromSamples(std::vector<float> interleavedSamples);

    FrameCount FrameLength() const { return static_cast<FrameCount>(samples_.size() / ChannelCount); }
    double LengthSeconds() const { return static_cast<double>(FrameLength()) / SampleRate; }
    std::span<const float> Samples() const { return samples_; }

private:
    explicit AudioClip(std::vector<float> samples) : samples_(std::move(samples)) {}

    std::vector<float> samples_;
};

}  // namespace Engine::Audio
