/*
 * Formats colours as hex, blends them by a value's place in a range, and converts between float
 * colours and 8-bit channels plus an exposure in powers of two. Decomposing picks the exposure
 * from the largest of red, green and blue; recomposing multiplies by two to that exposure.
 */
#include "toolkit/rendering/color_extensions.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdio>

namespace Orvo::CommonToolkit::Rendering {
namespace {
// Rounds half to even, as the original's Math.Round did.
std::uint8_t ToByteHalfEven(float value) {
    // nearbyint follows the current rounding mode, half-to-even by default: 127.5 gives 128 and
    // 2.5 gives 2.
    return static_cast<std::uint8_t>(std::clamp(std::nearbyint(value), 0.0f, 255.0f));
}
}  // namespace

std::string ColorExtensions::ToHexCode(Engine::Color color) {
    char text[10];
    std::snprintf(text, sizeof text, "#%02X%02X%02X%02X", color.RedByte(), color.GreenByte(), color.BlueByte(), color.AlphaByte());
    return text;
}

Engine::Color ColorExtensions::LerpFromRangedValues(Engine::Color start, Engine::Color end, float startValue, float endValue,
                                                    float current) {
    // The equality test avoids dividing by zero. Descending ranges work too: from 10 to 0, a
    // current of 2.5 gives -7.5 / -10 = 0.75.
    const float t = endValue == startValue ? 0.0f : std::clamp((current - startValue) / (endValue - startValue), 0.0f, 1.0f);
    return Engine::Lerp(start, end, t);
}

HdrColorParts ColorExtensions::DecomposeHdrColor(Engine::Color color) {
    HdrColorParts parts;
    const float channels[4] = {color.r, color.g, color.b, color.a};
    for (int index = 0; index < 4; ++index) parts.baseColor[static_cast<std::size_t>(index)] = ToByteHalfEven(std::clamp(channels[index], 0.0f, 1.0f) * 255.0f);
    const float largest = std::max({color.r, color.g, color.b});
    // Colours in the ordinary range, and black, which would divide by zero below, keep exposure 0.
    if (largest == 0 || (largest >= 1.0f / 255.0f && largest <= 1.0f)) {
        parts.exposure = 0;
        for (int index = 0; index < 3; ++index) parts.baseColor[static_cast<std::size_t>(index)] = ToByteHalfEven(channels[index] * 255.0f);
        return parts;
    }
    // Scales the largest channel to 191. For (2, 1, 0) the scale is 95.5, the exposure log2(255 /
    // 95.5), about 1.417, and the bytes 191, 96 and 0.
    const float scale = 191.0f / largest;
    parts.exposure = std::log2(255.0f / scale);
    for (int index = 0; index < 3; ++index)
        parts.baseColor[static_cast<std::size_t>(index)] =
            static_cast<std::uint8_t>(std::clamp(std::ceil(channels[index] * scale), 0.0f, 191.0f));
    return parts;
}

Engine::Color ColorExtensions::RecomposeHdrColor(const std::array<std::uint8_t, 4>& baseColor, float exposure) {
    const float factor = std::exp2(exposure);
    return {baseColor[0] / 255.0f * factor, baseColor[1] / 255.0f * factor, baseColor[2] / 255.0f * factor, baseColor[3] / 255.0f * factor};
}

}  // namespace Orvo::CommonToolkit::Rendering
