/*
 * Measures how far a band colour's reference lies from camera-like samples of itself, of the other
 * colours in its table, of skin and of grey. MeasureSeparation passes each colour through
 * CameraSample at every exposure and keeps the extreme EffectiveDistance of each group. A small
 * ownWorst and large nearest values mean the band is easy to tell apart.
 */
#include "support/band_separation.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "bands/colors/color_band_finder.h"
#include "bands/colors/lab_color_space_converter.h"

namespace Kinetra::Testing::Bands {

using Core::Calibration::ColorBandFinder;
using Core::Colors::BandColors;
using Core::Colors::BandLimb;
using Core::Colors::LABColorSpaceConverter;

glm::vec3 CameraSample(const glm::vec3& color, float exposure) {
    glm::vec3 seen = color * exposure;
    // Clipping comes before rounding: 0.88 at exposure 1.4 becomes 1, while 0.45 at 0.5 becomes
    // 57/255.
    for (int channel = 0; channel < 3; ++channel)
        seen[channel] = std::round(std::clamp(seen[channel], 0.0f, 1.0f) * 255.0f) / 255.0f;
    return seen;
}

float EffectiveDistance(const BandColors& table, const glm::vec3& sample, int key) {
    const glm::vec3 lab = LABColorSpaceConverter::RGBToLAB(sample);
    const bool isHand = key < BandColors::ColorsPerTable;
    // The reference follows the sample's own lightness, so it differs from sample to sample even
    // for one key. Key ColorsPerTable is foot colour 0.
    const glm::vec3 reference = LABColorSpaceConverter::RGBToLAB(glm::vec3(table.GetLightAdjustedColor(
        isHand ? BandLimb::Hand : BandLimb::Foot, key % BandColors::ColorsPerTable, lab.x / BandColors::LABMaxLightness)));
    const float tolerance = ColorBandFinder::DefaultColorAdjustments[static_cast<std::size_t>(key)] *
                            (isHand ? 1.0f : ColorBandFinder::DefaultAdjustmentFactorFeet);
    const glm::vec3 d = reference - lab;
    // Tolerance divides the squared distance, so four times the tolerance halves the result.
    return std::sqrt((d.x * d.x + d.y * d.y + d.z * d.z) / tolerance);
}

BandSeparation MeasureSeparation(const BandColors& table, int key) {
    constexpr float far = std::numeric_limits<float>::max();
    BandSeparation result{0.0f, far, far, far};
    // Hand colours are compared only with hand colours, and foot colours with foot colours.
    const int first = key < BandColors::ColorsPerTable ? 0 : BandColors::ColorsPerTable;
    for (const float exposure : Exposures) {
        const auto nominal = [&](int colorIndex) { return glm::vec3(table.GetColorFromCombinedIndex(colorIndex)); };
        result.ownWorst = std::max(result.ownWorst, EffectiveDistance(table, CameraSample(nominal(key), exposure), key));
        for (int other = first; other < first + BandColors::ColorsPerTable; ++other)
            if (other != key)
                result.otherNearest =
                    std::min(result.otherNearest, EffectiveDistance(table, CameraSample(nominal(other), exposure), key));
        for (const auto& tone : SkinTones)
            result.skinNearest = std::min(result.skinNearest, EffectiveDistance(table, CameraSample(tone, exposure), key));
        // Greys run from 0.1 to 1.0 in steps of 0.05, before exposure.
        for (int level = 2; level <= 20; ++level)
            result.greyNearest = std::min(
                result.greyNearest,
                EffectiveDistance(table, CameraSample(glm::vec3(static_cast<float>(level) / 20.0f), exposure), key));
    }
    return result;
}

}  // namespace Kinetra::Testing::Bands
