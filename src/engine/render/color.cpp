/*
 * Converts colours between float channels, bytes, hex text and JSON. Channels are stored as given
 * and clamped only when turned into bytes, so interpolation may leave 0..1 on the way. JSON
 * strings go through the hex parser, while arrays are read as floats.
 */
#include "engine/render/color.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace Engine {
namespace {
// Clamps first so that the result fits a byte, then rounds to nearest: 0.5 becomes 127.5 and so
// 128.
std::uint8_t ToByte(float channel) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f));
}
}  // namespace

Color Color::FromBytes(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha) {
    return {red / 255.0f, green / 255.0f, blue / 255.0f, alpha / 255.0f};
}

Color Color::FromHex(const std::string_view& hex) {
    const auto invalid = [&] { return std::invalid_argument("not a colour: '" + std::string(hex) + "'"); };
    if (hex.size() != 7 && hex.size() != 9) throw invalid();
    if (hex[0] != '#') throw invalid();
    std::uint8_t bytes[4] = {0, 0, 0, 255};
    // Runs three times for 7 characters and four times for 9, so without an alpha pair the preset
    // 255 stays. In "#FF8000" the second pair is 8 * 16 + 0 = 128.
    for (std::size_t index = 0; index * 2 + 1 < hex.size(); ++index) {
        int value = 0;
        for (char digit : hex.substr(1 + index * 2, 2)) {
            value *= 16;
            if (digit >= '0' && digit <= '9') value += digit - '0';
            else if (digit >= 'a' && digit <= 'f') value += digit - 'a' + 10;
            else if (digit >= 'A' && digit <= 'F') value += digit - 'A' + 10;
            else throw invalid();
        }
        bytes[index] = static_cast<std::uint8_t>(value);
    }
    return FromBytes(bytes[0], bytes[1], bytes[2], bytes[3]);
}

std::uint8_t Color::RedByte() const { return ToByte(r); }
std::uint8_t Color::GreenByte() const { return ToByte(g); }
std::uint8_t Color::BlueByte() const { return ToByte(b); }
std::uint8_t Color::AlphaByte() const { return ToByte(a); }

Color Lerp(Color from, Color to, float t) {
    return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
            from.a + (to.a - from.a) * t};
}

// Always writes four channels, so alpha survives a round trip through from_json.
void to_json(nlohmann::json& value, const Color& color) { value = {color.r, color.g, color.b, color.a}; }

void from_json(const nlohmann::json& value, Color& color) {
    if (value.is_string()) {
        color = Color::FromHex(value.get<std::string>());
        return;
    }
    if (!value.is_array() || (value.size() != 3 && value.size() != 4))
        throw std::invalid_argument("a colour is [r, g, b], [r, g, b, a] or \"#RRGGBB(AA)\"");
    color = {value[0].get<float>(), value[1].get<float>(), value[2].get<float>(),
             value.size() == 4 ? value[3].get<float>() : 1.0f};
}

}  // namespace Engine
