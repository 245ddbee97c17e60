// The band colours by combined colour index: wrist colours 0..3, ankle colours 4..7, White (-1) for
// "no colour". Everywhere in the game a colour is this index; -1 means none.
// Header-only so that the tracking layer can name colours without linking the band code.
#pragma once

#include <cstdint>
#include <ostream>
#include <string_view>

namespace Kinetra::Core::Colors {

enum class ColorName : std::int32_t {
    White = -1,
    Red = 0,
    Yellow = 1,
    LightGreen = 2,
    DarkBlue = 3,
    Pink = 4,
    Purple = 5,
    DarkGreen = 6,
    LightBlue = 7,
};

// The name as printed in band configurations ("Red", "White"); "Unknown" for other values.
constexpr std::string_view ToString(ColorName name) {
    switch (name) {
        case ColorName::White: return "White";
        case ColorName::Red: return "Red";
        case ColorName::Yellow: return "Yellow";
        case ColorName::LightGreen: return "LightGreen";
        case ColorName::DarkBlue: return "DarkBlue";
        case ColorName::Pink: return "Pink";
        case ColorName::Purple: return "Purple";
        case ColorName::DarkGreen: return "DarkGreen";
        case ColorName::LightBlue: return "LightBlue";
    }
    return "Unknown";
}

constexpr int ToIndex(ColorName name) { return static_cast<int>(name); }

// Any integer outside 0..7 reads as White, as a -1 colour index does.
constexpr ColorName ColorNameFromIndex(int colorIndex) {
    return colorIndex >= 0 && colorIndex <= 7 ? static_cast<ColorName>(colorIndex) : ColorName::White;
}

inline std::ostream& operator<<(std::ostream& stream, ColorName name) { return stream << ToString(name); }

}  // namespace Kinetra::Core::Colors
