// RGBA colour with float channels in 0..1, as widgets, materials and animations use it.
// JSON: [r, g, b] or [r, g, b, a] (0..1), or "#RRGGBB" / "#RRGGBBAA".
#pragma once

#include <cstdint>
#include <string_view>

#include <glm/glm.hpp>
#include <nlohmann/json_fwd.hpp>

namespace Engine {

struct Color {
    float r = 1;
    float g = 1;
    float b = 1;
    float a = 1;

    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    static Color FromBytes(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha = 255);
    // Parses "#RRGGBB" or "#RRGGBBAA"; throws std::invalid_argument otherwise.
    static Color FromHex(const std::string_view& hex);

    Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
    std::uint8_t RedByte() const;
    std::uint8_t GreenByte() const;
    std::uint8_t BlueByte() const;
    std::uint8_t AlphaByte() const;

    friend Color operator*(Color left, Color right) {
        return {left.r * right.r, left.g * right.g, left.b * right.b, left.a * right.a};
    }
    friend bool operator==(const Color&, const Color&) = default;
};

// Channel-wise interpolation; t is not clamped.
Color Lerp(Color from, Color to, float t);

void to_json(nlohmann::json& value, const Color& color);
void from_json(const nlohmann::json& value, Color& color);

}  // namespace Engine
