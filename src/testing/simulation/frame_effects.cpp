// Brightness through a lookup table; noise from a counter-based hash so any frame can be made alone.
#include "testing/simulation/frame_effects.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace Kinetra::Testing::Simulation {

namespace {

// Changes a frame's pixels in place through two lookup tables, one for brightness and one for
// noise. MixBits scatters a counter into 64 bits; ApplyFrameEffects hashes seed and frame key into
// a stream start, then hashes start plus pixel index for each pixel. No state survives a call, so
// frames can be made in any order.
std::uint64_t MixBits(std::uint64_t value) {
    value += 0x9E3779B97F4A7C15ull;
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
    return value ^ (value >> 31);
}

}  // namespace

void ApplyFrameEffects(RgbaImage& image, const FrameEffects& effects, const std::uint64_t frameKey) {
    const bool changesBrightness = std::abs(effects.brightness - 1.0f) > 1e-6f;
    const bool addsNoise = effects.noise > 0.0f;
    if (!changesBrightness && !addsNoise) return;

    std::array<std::int16_t, 256> levels{};
    for (std::size_t level = 0; level < levels.size(); ++level) {
        // A brightness of 1.5 maps level 100 to 150, and 200 to 255 rather than 300.
        levels[level] = static_cast<std::int16_t>(std::lround(std::min(static_cast<float>(level) * effects.brightness, 255.0f)));
    }
    // Two uniform bytes minus 255 give a triangular value of standard deviation about 104.5, scaled once
    // into a table rather than per channel.
    std::array<std::int16_t, 511> noiseLevels{};
    // For a noise of 5 the table runs from -12 to 12, with 0 at index 255.
    const float noiseScale = effects.noise / 104.5f;
    for (std::size_t index = 0; index < noiseLevels.size(); ++index) {
        noiseLevels[index] = static_cast<std::int16_t>(std::lround(noiseScale * (static_cast<float>(index) - 255.0f)));
    }
    // Hashing the key before the XOR keeps seed 1 with key 2 distinct from seed 2 with key 1.
    const std::uint64_t stream = MixBits(effects.seed ^ MixBits(frameKey));
    const std::size_t pixelCount = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
    std::uint8_t* pixel = image.pixels.data();
    for (std::size_t index = 0; index < pixelCount; ++index, pixel += 4) {
        // One hash serves the whole pixel: each colour channel takes its own 16 bits, 48 of the
        // 64.
        const std::uint64_t bits = addsNoise ? MixBits(stream + index) : 0;
        for (int channel = 0; channel < 3; ++channel) {
            int value = levels[pixel[channel]];
            if (addsNoise) {
                const auto first = static_cast<std::size_t>((bits >> (16 * channel)) & 0xFFu);
                const auto second = static_cast<std::size_t>((bits >> (16 * channel + 8)) & 0xFFu);
                value += noiseLevels[first + second];
            }
            pixel[channel] = static_cast<std::uint8_t>(std::clamp(value, 0, 255));
        }
    }
}

}  // namespace Kinetra::Testing::Simulation
