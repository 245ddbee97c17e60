// The band colour table: reference colours of every band in dim and bright light, the nominal and
// interface colours, the lightness response curve and the match threshold. Loaded once from the data
// asset "BandColors" (assets/data/BandColors.json); tables are four colours each in ColorName order.
//
// Asset layout (colours are [r, g, b, a] floats):
//   "handColors", "footColors", "lowLightHandColors", "lowLightFootColors", "highLightHandColors",
//   "highLightFootColors", "handUIColors", "footUIColors", "handUIColorsHDR", "footUIColorsHDR":
//       four colours each;
//   "debugFlipHandsFeet": bool (optional, false);
//   "lightnessResponseCurve": [[time, value], ...];
//   "LABComparisonThreshold": float (optional, 0.25).
#pragma once

#include <array>
#include <optional>

#include <glm/vec4.hpp>
#include <nlohmann/json_fwd.hpp>

#include "tracking/bodytracking/color_name.h"
#include "bands/colors/response_curve.h"

namespace Kinetra::Core::Colors {

// Which of the two tables a lookup reads.
enum class BandLimb { Hand, Foot };

class BandColors {
public:
    using ColorName = Colors::ColorName;
    using Color = glm::vec4;
    static constexpr int ColorsPerTable = 4;
    using ColorTable = std::array<Color, ColorsPerTable>;

    static constexpr int CombinedLength = 2 * ColorsPerTable;
    static constexpr float LABMaxLightness = 100.0f;
    static constexpr float BrightnessAdjustmentFeet = 0.85f;
    static constexpr float DefaultLABComparisonThreshold = 0.25f;
    static constexpr Color InvalidColor{1.0f, 1.0f, 1.0f, 1.0f};

    // The asset, loaded on first use. A missing or malformed asset logs an error and yields the
    // white table (which matches no band), so the game runs without band detection.
    static const BandColors& Instance();
    // Parses an asset document; logs "BandColors: <reason>" and gives nothing when the layout is wrong.
    static std::optional<BandColors> FromJson(const nlohmann::json& document);

    // Every table white, identity curve, default threshold.
    BandColors();

    // Tables, exchanged hand for foot when debugFlipHandsFeet is set.
    const ColorTable& Hands() const { return debugFlipHandsFeet ? footColors : handColors; }
    const ColorTable& Feet() const { return debugFlipHandsFeet ? handColors : footColors; }
    const ColorTable& HandsHigh() const { return debugFlipHandsFeet ? highLightFootColors : highLightHandColors; }
    const ColorTable& FeetHigh() const { return debugFlipHandsFeet ? highLightHandColors : highLightFootColors; }
    const ColorTable& HandsLow() const { return debugFlipHandsFeet ? lowLightFootColors : lowLightHandColors; }
    const ColorTable& FeetLow() const { return debugFlipHandsFeet ? lowLightHandColors : lowLightFootColors; }
    const ColorTable& HandUIColors() const { return debugFlipHandsFeet ? footUIColors : handUIColors; }
    const ColorTable& FootUIColors() const { return debugFlipHandsFeet ? handUIColors : footUIColors; }
    const ColorTable& HandUIColorsHDR() const { return debugFlipHandsFeet ? footUIColorsHDR : handUIColorsHDR; }
    const ColorTable& FootUIColorsHDR() const { return debugFlipHandsFeet ? handUIColorsHDR : footUIColorsHDR; }
    const ResponseCurve& LightnessResponseCurve() const { return lightnessResponseCurve; }
    bool DebugFlipHandsFeet() const { return debugFlipHandsFeet; }

    // The match threshold in CIELAB units; compared squared against squared distances.
    float LABThreshold() const { return LABComparisonThreshold; }

    // The reference colour of band `colorIndex` of the hand or foot table (0..3) for a measured
    // brightness (sampled L / 100): dim + (bright - dim) * clamp(curve(brightness)), with the brightness
    // of feet scaled by 0.85 and clamped first. An index outside the table logs an error and gives white.
    Color GetLightAdjustedColor(BandLimb limb, int colorIndex, float brightnessPerc) const;

    // Lookups by combined index (hands 0..3, feet 4..7); other indexes log an error and give white.
    Color GetColorFromCombinedIndex(int colorIndex) const;
    Color GetUIColorFromCombinedIndex(int colorIndex) const;
    Color GetUIHDRColorFromCombinedIndex(int colorIndex) const;

    void SetDebugFlipHandsFeet(bool flip) { debugFlipHandsFeet = flip; }

private:
    ColorTable lowLightFootColors{};
    ColorTable lowLightHandColors{};
    ColorTable highLightFootColors{};
    ColorTable highLightHandColors{};
    ColorTable handColors{};
    ColorTable footColors{};
    ColorTable handUIColors{};
    ColorTable footUIColors{};
    ColorTable handUIColorsHDR{};
    ColorTable footUIColorsHDR{};
    bool debugFlipHandsFeet = false;
    ResponseCurve lightnessResponseCurve;
    float LABComparisonThreshold = DefaultLABComparisonThreshold;
};

}  // namespace Kinetra::Core::Colors
