// The standard looks and band sets of simulated people; band colours come from the game's own table.
#include "testing/simulation/look.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/data_assets.h"

namespace Kinetra::Testing::Simulation {

namespace {

// Supplies the standard looks, band colours and band sets. BandPaletteFrom checks and converts a
// colour table, StandardBandPalette caches the result for the asset, and StandardBand and
// DefaultBands pick from it by combined index. The names here must stay in that index order.
constexpr std::array<std::string_view, BandColorCount> bandColorNames{
    "Red", "Yellow", "LightGreen", "DarkBlue", "Pink", "Purple", "DarkGreen", "LightBlue",
};

// Clamps to 0..1, then rounds to a byte: 0.5 gives 127.5, which becomes 128.
std::uint8_t Level(const nlohmann::json& channel) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(channel.get<double>(), 0.0, 1.0) * 255.0));
}

}  // namespace

Look DefaultLook(const int personIndex) {
    if (personIndex % 2 == 0) return Look{};
    return Look{
        .skin = {170, 125, 90},
        .hair = {20, 18, 18},
        .shirt = {150, 150, 150},
        .trousers = {190, 170, 120},
        .shoes = {240, 240, 235},
    };
}

BandPalette BandPaletteFrom(const nlohmann::json& table) {
    BandPalette palette{};
    // Fills four consecutive palette slots starting at firstIndex: entry 2 of footColors lands in
    // slot 4 + 2 = 6. Errors name the key and entry at fault.
    const auto readTable = [&](const char* key, const int firstIndex) {
        const auto found = table.find(key);
        if (found == table.end() || !found->is_array() || found->size() != 4) {
            throw std::runtime_error(std::string("BandColors: ") + key + ": expected four colours");
        }
        for (std::size_t index = 0; index < 4; ++index) {
            const nlohmann::json& color = (*found)[index];
            // Three numbers are enough; a fourth entry is accepted but not read.
            if (!color.is_array() || color.size() < 3 || !color[0].is_number() || !color[1].is_number() || !color[2].is_number()) {
                throw std::runtime_error(std::string("BandColors: ") + key + "[" + std::to_string(index) + "]: expected [r, g, b, a]");
            }
            palette[static_cast<std::size_t>(firstIndex) + index] = {Level(color[0]), Level(color[1]), Level(color[2])};
        }
    };
    if (!table.is_object()) throw std::runtime_error("BandColors: expected an object");
    readTable("handColors", 0);
    readTable("footColors", 4);
    return palette;
}

const BandPalette& StandardBandPalette() {
    // Initialised on the first call, safely across threads. If loading throws, nothing is cached
    // and the next call tries again.
    static const BandPalette palette = [] {
        const std::optional<nlohmann::json> table = Engine::DataAssets::Load("BandColors");
        if (!table) {
            throw std::runtime_error("BandColors: the band colour table asset is missing or malformed: "
                                     + Engine::DataAssets::PathOf("BandColors").string());
        }
        return BandPaletteFrom(*table);
    }();
    return palette;
}

std::optional<int> BandColorIndexNamed(const std::string_view name) {
    for (std::size_t index = 0; index < bandColorNames.size(); ++index) {
        if (bandColorNames[index] == name) return static_cast<int>(index);
    }
    return std::nullopt;
}

std::string_view BandColorName(const int colorIndex) {
    // Covers the -1 of a band outside the palette.
    if (colorIndex < 0 || colorIndex >= BandColorCount) return "White";
    return bandColorNames[static_cast<std::size_t>(colorIndex)];
}

Band StandardBand(const int colorIndex) {
    // An index outside 0..7 throws std::out_of_range; -1 becomes a huge unsigned value and fails
    // the same check.
    return {StandardBandPalette().at(static_cast<std::size_t>(colorIndex)), colorIndex};
}

BandSet DefaultBands(const int personIndex) {
    // Person 3 gets base 2, so wrists 2 and 3 and ankles 6 and 7. Expects a non-negative index.
    const int base = 2 * (personIndex % 2);
    BandSet bands;
    bands[Limb::LeftArm] = StandardBand(base);
    bands[Limb::RightArm] = StandardBand(base + 1);
    bands[Limb::LeftLeg] = StandardBand(base + 4);
    bands[Limb::RightLeg] = StandardBand(base + 5);
    return bands;
}

}  // namespace Kinetra::Testing::Simulation
