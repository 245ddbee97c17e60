// The band colours found on one skeleton of one image: a combined colour index (-1 for none) and its
// score (lower is better) per limb end, in UIPointType order.
#pragma once

#include <array>
#include <limits>

#include "bands/colors/band_colors.h"
#include "tracking/bodytracking/tracked_skeletal_points.h"

namespace Kinetra::Core::Calibration {

class ColorBandMatches {
public:
    static constexpr int BoneCount = BodyTracking::TrackedSkeletalPoints::NumberOfUIPoints;
    static constexpr float NoScore = std::numeric_limits<float>::max();
    using ColorIndexes = std::array<int, BoneCount>;
    using Scores = std::array<float, BoneCount>;

    ColorBandMatches() = default;
    explicit ColorBandMatches(int bodyId) : bodyID(bodyId) {}

    // Back to a fresh result for skeleton `bodyId` (reused between images).
    void Reset(int bodyId);

    // Stores both; a bone outside 0..3 or a colour outside 0..7 logs an error and stores nothing.
    void SetColorForBone(int boneIndex, int colorIndex, float colorScore);

    int BodyId() const { return bodyID; }
    const ColorIndexes& Colors() const { return colors; }
    const Scores& ScoresByBone() const { return scores; }

    bool HasColorForAllBones() const;
    bool HasColorForAnyBone() const;
    // Out-of-range bones have no colour (-1) and NoScore.
    bool HasColorForBone(int boneIndex) const { return GetColorIndexForBone(boneIndex) != -1; }
    int GetColorIndexForBone(int boneIndex) const;
    float GetScoreForBone(int boneIndex) const;
    // The nominal colour of the found colour (white, with a logged error, when there is none).
    glm::vec4 GetColorForBone(int boneIndex, const Colors::BandColors& table = Colors::BandColors::Instance()) const;
    // The first limb end holding that colour, -1 if none.
    int GetBoneUsingColorIndex(int colorIndex) const;
    // All colours to -1; scores stay.
    void Clear() { colors.fill(-1); }
    // For each entry c in order: counted when `other` holds c where c first occurs here.
    int GetSimilarityScore(const ColorBandMatches& other) const;

private:
    int bodyID = -1;
    ColorIndexes colors{-1, -1, -1, -1};
    Scores scores{NoScore, NoScore, NoScore, NoScore};
};

}  // namespace Kinetra::Core::Calibration
