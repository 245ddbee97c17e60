// Colour conveniences: hex codes, channel replacement, blending by where a value lies in a range,
// and splitting HDR colours into an 8-bit base and an exposure.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/render/color.h"

namespace Orvo::CommonToolkit::Rendering {

struct ColorConstants {
    static constexpr Engine::Color orange{1, 0.5f, 0, 1};
    static constexpr Engine::Color purple{0.5f, 0, 1, 1};
};

struct HdrColorParts {
    std::array<std::uint8_t, 4> baseColor{};  // r, g, b, a
    float exposure = 0;
};

class ColorExtensions {
public:
    // "#RRGGBBAA", upper-case.
    static std::string ToHexCode(Engine::Color color);
    static Engine::Color WithRGB(Engine::Color color, float r, float g, float b) { return {r, g, b, color.a}; }
    static Engine::Color WithAlpha(Engine::Color color, float alpha) { return color.WithAlpha(alpha); }
    // Blends start → end by where `current` lies from startValue to endValue (clamped); equal values give start.
    static Engine::Color LerpFromRangedValues(Engine::Color start, Engine::Color end, float startValue, float endValue, float current);
    static HdrColorParts DecomposeHdrColor(Engine::Color color);
    static Engine::Color RecomposeHdrColor(const std::array<std::uint8_t, 4>& baseColor, float exposure);
};

}  // namespace Orvo::CommonToolkit::Rendering
