// Camera-like changes to a finished frame: overall brightness and per-pixel sensor noise.
// Deterministic: the same seed and frame key give the same pixels.
#pragma once

#include <cstdint>

#include "testing/simulation/rgba_image.h"

namespace Kinetra::Testing::Simulation {

struct FrameEffects {
    float brightness = 1.0f;  // factor on every colour channel
    float noise = 0.0f;       // standard deviation of the per-channel noise, in 8-bit levels
    std::uint64_t seed = 0;
};

// Applies brightness, then noise keyed by (effects.seed, frameKey); alpha stays 255.
void ApplyFrameEffects(RgbaImage& image, const FrameEffects& effects, std::uint64_t frameKey);

}  // namespace Kinetra::Testing::Simulation
