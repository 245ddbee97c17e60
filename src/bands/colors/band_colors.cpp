#include "bands/colors/band_colors.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/data_assets.h"
#include "engine/log.h"

namespace Kinetra::Core::Colors {
namespace {

constexpr const char* AssetName = "BandColors";

bool ReadTable(const nlohmann::json& document, const char* key, BandColors::ColorTable& table, std::string& error) {
    const auto entry = document.find(key);
    if (entry == document.end() || !entry->is_array() || entry->size() != BandColors::ColorsPerTable) {
        error = std::string(key) + " must hold " + std::to_string(BandColors::ColorsPerTable) + " colours";
        return false;
    }
    for (std::size_t index = 0; index < table.size(); ++index) {
        const auto& color = (*entry)[index];
        if (!color.is_array() || color.size() != 4 ||
            !std::all_of(color.begin(), color.end(), [](const auto& channel) { return channel.is_number(); })) {
            error = std::string(key) + "[" + std::to_string(index) + "] is not [r, g, b, a]";
            return false;
        }
        // Channels run 0..1 (the HDR interface tables may glow brighter); a value outside is clamped
        // with one warning naming the field.
        const float highest = std::string_view(key).ends_with("HDR") ? 16.0f : 1.0f;
        float channels[4] = {};
        for (std::size_t channel = 0; channel < 4; ++channel) {
            const float value = color[channel].get<float>();
            channels[channel] = std::clamp(std::isfinite(value) ? value : 0.0f, 0.0f, highest);
            if (channels[channel] != value)
                Engine::Log::Warning(AssetName, ".json: ", key, "[", index, "][", channel, "] = ", value, " is out of range 0..",
                                     highest, "; clamped to ", channels[channel]);
        }
        table[index] = BandColors::Color(channels[0], channels[1], channels[2], channels[3]);
    }
    return true;
}

enum class TableKind { Reference, Interface };

void LogInvalidIndex(int colorIndex, TableKind kind, std::size_t handCount, std::size_t footCount) {
    const bool interface = kind == TableKind::Interface;
    Engine::Log::Error("Attempting to retrieve color at invalid index [", colorIndex, "]. ",
                       interface ? "Hand UI Colors (" : "Hand Colors (", handCount, ") :: ",
                       interface ? "Feet UI Colors (" : "Feet Colors (", footCount, ")");
}

// Hands come first in the combined range, then feet.
BandColors::Color FromCombinedIndex(const BandColors::ColorTable& hands, const BandColors::ColorTable& feet, int colorIndex,
                                    TableKind kind) {
    if (colorIndex < 0 || colorIndex >= BandColors::CombinedLength) {
        LogInvalidIndex(colorIndex, kind, hands.size(), feet.size());
        return BandColors::InvalidColor;
    }
    const auto index = static_cast<std::size_t>(colorIndex);
    return index < hands.size() ? hands[index] : feet[index - hands.size()];
}

}  // namespace

BandColors::BandColors() {
    for (auto* table : {&lowLightFootColors, &lowLightHandColors, &highLightFootColors, &highLightHandColors,
                        &handColors, &footColors, &handUIColors, &footUIColors, &handUIColorsHDR, &footUIColorsHDR})
        table->fill(InvalidColor);
}

std::optional<BandColors> BandColors::FromJson(const nlohmann::json& document) {
    std::string error;
    BandColors colors;
    const bool tablesRead = document.is_object() &&
        ReadTable(document, "lowLightFootColors", colors.lowLightFootColors, error) &&
        ReadTable(document, "lowLightHandColors", colors.lowLightHandColors, error) &&
        ReadTable(document, "highLightFootColors", colors.highLightFootColors, error) &&
        ReadTable(document, "highLightHandColors", colors.highLightHandColors, error) &&
        ReadTable(document, "handColors", colors.handColors, error) &&
        ReadTable(document, "footColors", colors.footColors, error) &&
        ReadTable(document, "handUIColors", colors.handUIColors, error) &&
        ReadTable(document, "footUIColors", colors.footUIColors, error) &&
        ReadTable(document, "handUIColorsHDR", colors.handUIColorsHDR, error) &&
        ReadTable(document, "footUIColorsHDR", colors.footUIColorsHDR, error);
    if (!tablesRead) {
        Engine::Log::Error(AssetName, ": ", error.empty() ? std::string("the asset is not an object") : error);
        return std::nullopt;
    }
    if (const auto flip = document.find("debugFlipHandsFeet"); flip != document.end()) {
        if (!flip->is_boolean()) {
            Engine::Log::Error(AssetName, ": debugFlipHandsFeet is not a bool");
            return std::nullopt;
        }
        colors.debugFlipHandsFeet = flip->get<bool>();
    }
    const auto curve = document.find("lightnessResponseCurve");
    if (curve == document.end()) {
        Engine::Log::Error(AssetName, ": lightnessResponseCurve is missing");
        return std::nullopt;
    }
    auto parsedCurve = ResponseCurve::FromJson(*curve, error);
    if (!parsedCurve) {
        Engine::Log::Error(AssetName, ": lightnessResponseCurve: ", error);
        return std::nullopt;
    }
    colors.lightnessResponseCurve = std::move(*parsedCurve);
    // The threshold is a CIELAB distance: a sample matches a band when its squared distance to the
    // band's light-adjusted reference is below threshold^2 times the band's tolerance (2, 1.75 for the
    // blues, times 1.15 on ankles). The shipped asset uses 18. Its dim and bright colours are the ends
    // of the line each reference moves along, fitted so that the line follows the camera's view of the
    // band from half to 1.4 times normal exposure: there every band stays within 13.0 of its own
    // reference (effective distance sqrt(d^2 / tolerance)), while the other three colours of its table
    // stay beyond 25.3, skin tones from pale to dark beyond 25.0 and greys beyond 24.9
    // (band_color_distances prints the table; the finder tests hold it). 0.25 would accept nothing.
    if (const auto threshold = document.find("LABComparisonThreshold"); threshold != document.end()) {
        if (!threshold->is_number() || !(threshold->get<float>() >= 0.0f) || !std::isfinite(threshold->get<float>())) {
            Engine::Log::Error(AssetName, ": LABComparisonThreshold must be a non-negative number");
            return std::nullopt;
        }
        colors.LABComparisonThreshold = threshold->get<float>();
    }
    return colors;
}

const BandColors& BandColors::Instance() {
    static const BandColors instance = [] {
        const auto document = Engine::DataAssets::Load(AssetName);
        if (!document) {
            Engine::Log::Error(AssetName, ": asset missing or unreadable at ", Engine::DataAssets::PathOf(AssetName).string(),
                               "; band colours are unavailable");
            return BandColors();
        }
        auto colors = FromJson(*document);
        return colors ? std::move(*colors) : BandColors();
    }();
    return instance;
}

BandColors::Color BandColors::GetLightAdjustedColor(BandLimb limb, int colorIndex, float brightnessPerc) const {
    const ColorTable& low = limb == BandLimb::Hand ? HandsLow() : FeetLow();
    const ColorTable& high = limb == BandLimb::Hand ? HandsHigh() : FeetHigh();
    // The index counts within the table that is read, not within the combined range.
    if (colorIndex < 0 || colorIndex >= static_cast<int>(low.size())) {
        LogInvalidIndex(colorIndex, TableKind::Reference, Hands().size(), Feet().size());
        return InvalidColor;
    }
    const float brightness = limb == BandLimb::Hand
        ? brightnessPerc
        : std::clamp(brightnessPerc * BrightnessAdjustmentFeet, 0.0f, 1.0f);
    const float response = std::clamp(lightnessResponseCurve.Evaluate(brightness), 0.0f, 1.0f);
    const auto index = static_cast<std::size_t>(colorIndex);
    return low[index] + (high[index] - low[index]) * response;
}

BandColors::Color BandColors::GetColorFromCombinedIndex(int colorIndex) const {
    return FromCombinedIndex(Hands(), Feet(), colorIndex, TableKind::Reference);
}

BandColors::Color BandColors::GetUIColorFromCombinedIndex(int colorIndex) const {
    return FromCombinedIndex(HandUIColors(), FootUIColors(), colorIndex, TableKind::Interface);
}

BandColors::Color BandColors::GetUIHDRColorFromCombinedIndex(int colorIndex) const {
    return FromCombinedIndex(HandUIColorsHDR(), FootUIColorsHDR(), colorIndex, TableKind::Interface);
}

}  // namespace Kinetra::Core::Colors
