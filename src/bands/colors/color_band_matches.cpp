/*
 * Holds the band colours of one skeleton as two parallel arrays, colour index and score, with one
 * slot per limb end. Writes through the setter are range-checked, and reads of a bad bone return
 * "no colour" values. A colour of -1 marks a free slot, and the searches treat it like any other
 * value.
 */
#include "bands/colors/color_band_matches.h"

#include <algorithm>

#include "engine/log.h"

namespace Kinetra::Core::Calibration {
namespace {

bool IsBone(int boneIndex) { return boneIndex >= 0 && boneIndex < ColorBandMatches::BoneCount; }

}  // namespace

void ColorBandMatches::Reset(int bodyId) {
    bodyID = bodyId;
    colors.fill(-1);
    scores.fill(NoScore);
}

// Both indexes are checked before either array is touched, so a refused call leaves the old pair
// intact. Passing -1 as colour is refused too; Reset frees a slot.
void ColorBandMatches::SetColorForBone(int boneIndex, int colorIndex, float colorScore) {
    if (!IsBone(boneIndex)) {
        Engine::Log::Error("Attempting to set color at Out of Range bone index: [", boneIndex, "]");
        return;
    }
    if (colorIndex < 0 || colorIndex >= Colors::BandColors::CombinedLength) {
        Engine::Log::Error("Attempting to set Color Index to Out of Range value: [", colorIndex, "]");
        return;
    }
    colors[static_cast<std::size_t>(boneIndex)] = colorIndex;
    scores[static_cast<std::size_t>(boneIndex)] = colorScore;
}

bool ColorBandMatches::HasColorForAllBones() const {
    return std::none_of(colors.begin(), colors.end(), [](int color) { return color == -1; });
}

bool ColorBandMatches::HasColorForAnyBone() const {
    return std::any_of(colors.begin(), colors.end(), [](int color) { return color != -1; });
}

int ColorBandMatches::GetColorIndexForBone(int boneIndex) const {
    return IsBone(boneIndex) ? colors[static_cast<std::size_t>(boneIndex)] : -1;
}

float ColorBandMatches::GetScoreForBone(int boneIndex) const {
    return IsBone(boneIndex) ? scores[static_cast<std::size_t>(boneIndex)] : NoScore;
}

glm::vec4 ColorBandMatches::GetColorForBone(int boneIndex, const Colors::BandColors& table) const {
    return table.GetColorFromCombinedIndex(GetColorIndexForBone(boneIndex));
}

// Passing -1 finds the first limb end without a colour.
int ColorBandMatches::GetBoneUsingColorIndex(int colorIndex) const {
    const auto found = std::find(colors.begin(), colors.end(), colorIndex);
    return found == colors.end() ? -1 : static_cast<int>(found - colors.begin());
}

int ColorBandMatches::GetSimilarityScore(const ColorBandMatches& other) const {
    int similar = 0;
    for (const int color : colors) {
        // The colour comes from this same array, so the search cannot fail and the cast never sees
        // -1. Free slots count as well: {2, -1, -1, 5} against {2, -1, 3, 5} gives 4, because both
        // -1 entries look at position 1.
        const auto firstPosition = static_cast<std::size_t>(GetBoneUsingColorIndex(color));
        if (other.colors[firstPosition] == color) ++similar;
    }
    return similar;
}

}  // namespace Kinetra::Core::Calibration
