// The two fixed band sets, player 1's and player 2's, from assets/data/FixedBandSets.json: per player
// the band on each limb end as the person wears it (left wrist, right wrist, left ankle, right ankle).
// The forced assignment, the band-assignment pages and the calibration scripts all take it from there.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "bands/calibration/color_bands_calibration.h"

namespace Kinetra::Core::Calibration {

class FixedBandSets {
public:
    static constexpr std::string_view AssetName = "FixedBandSets";
    using Set = ColorBandsCalibration::ColorIndexes;

    // The sets of a document; nothing (after an error naming `source` and the field) when malformed:
    // "players" must list at least two sets, each naming a wrist colour for the wrists and an ankle
    // colour for the ankles, and no colour may be worn twice.
    static std::optional<std::vector<Set>> FromJson(const nlohmann::json& document, std::string_view source);
    // The shipped table, read once; empty when it is missing or malformed (the reason is logged).
    static const std::vector<Set>& Get();
};

}  // namespace Kinetra::Core::Calibration
