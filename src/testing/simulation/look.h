// How a simulated person looks: skin, hair and clothes, and the colour band worn on each limb end.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "testing/simulation/joint.h"
#include "testing/simulation/rgba_image.h"

namespace Kinetra::Testing::Simulation {

struct Look {
    Rgb skin{225, 180, 150};
    Rgb hair{70, 45, 25};
    Rgb shirt{230, 140, 40};
    Rgb trousers{40, 60, 110};
    Rgb shoes{45, 40, 40};
};

// The two standard looks: player 1 light-skinned in an orange shirt and denim, player 2 darker-skinned
// in a grey shirt, khaki trousers and white shoes. Further people alternate between them.
Look DefaultLook(int personIndex);

// The eight band colours, by the game's combined colour index: wrists 0 to 3 (Red, Yellow, LightGreen,
// DarkBlue), ankles 4 to 7 (Pink, Purple, DarkGreen, LightBlue).
inline constexpr int BandColorCount = 8;
using BandPalette = std::array<Rgb, BandColorCount>;

// The nominal colours of the game's band colour table asset ("BandColors": handColors, footColors), read
// once. Throws std::runtime_error naming the asset when it is missing or malformed.
const BandPalette& StandardBandPalette();
// The palette of a band colour table document; std::runtime_error when it lacks the two tables of four.
BandPalette BandPaletteFrom(const nlohmann::json& table);

// "Red" ... "LightBlue" to 0 ... 7.
std::optional<int> BandColorIndexNamed(std::string_view name);
std::string_view BandColorName(int colorIndex);

// A worn band: its colour, and its combined colour index when it is one of the eight (-1 otherwise).
struct Band {
    Rgb color;
    int colorIndex = -1;

    friend bool operator==(const Band&, const Band&) = default;
};

// One band per limb end, on the wrist of an arm or the ankle of a leg; none leaves the limb bare.
struct BandSet {
    std::array<std::optional<Band>, LimbCount> limbs{};

    std::optional<Band>& operator[](const Limb limb) { return limbs[IndexOf(limb)]; }
    const std::optional<Band>& operator[](const Limb limb) const { return limbs[IndexOf(limb)]; }
};

// A band of the standard palette.
Band StandardBand(int colorIndex);

// The game's fixed sets: person i (alternating 0, 1) wears colours 2i, 2i + 1 on the left and right
// wrist and 2i + 4, 2i + 5 on the left and right ankle: Red, Yellow, Pink, Purple for player 1;
// LightGreen, DarkBlue, DarkGreen, LightBlue for player 2.
BandSet DefaultBands(int personIndex);

}  // namespace Kinetra::Testing::Simulation
