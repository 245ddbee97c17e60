// One player's band assignment: per limb end, the colours the band finder saw in the last 100
// examined images, and the colour locked from them (seen in more than half). Locking keeps colours
// unique across players by exchanging a colour with the limb end that held it.
#pragma once

#include <array>
#include <span>

#include "bands/colors/band_colors.h"
#include "bands/colors/blocked_colors.h"
#include "tracking/bodytracking/point_types.h"

namespace Kinetra::Core::Calibration {

class ColorBandsCalibration {
public:
    static constexpr int HistoryDepth = 100;
    static constexpr int CalibrationThreshold = 51;
    static constexpr int ClearThreshold = 10;
    static constexpr int LimbCount = 4;
    using ColorIndexes = std::array<int, LimbCount>;

    // The player this calibration belongs to (its index in the manager's array).
    explicit ColorBandsCalibration(int playerIndex = 0) : playerIndex_(playerIndex) {}

    ColorIndexes calibratedColorIndexes{-1, -1, -1, -1};
    std::array<std::array<int, HistoryDepth>, LimbCount> colorIndexHistory = EmptyHistory();
    int circularBufferColorIndex = 0;
    int skeletalIndex = -1;

    int PlayerIndex() const { return playerIndex_; }
    int LatestColorBufferIndex() const { return circularBufferColorIndex; }

    // One examined image's colours per limb end; not 4 entries logs an error and adds nothing.
    void AddCalibrationFrame(std::span<const int> newData);

    // The most frequent colour of the limb end's history (lowest index among equal counts), leaving
    // out colours this player blocked there; -1 and 0 when none was seen.
    void GetHighestColorCountForBone(int boneIndex, int& highestColorIndex, int& highestColorCount,
                                     const IBlockedColors* blocked = nullptr) const;

    // For each limb end: lock a colour seen more than 51 times, unlock one seen fewer than 10 times.
    // `all` holds every player's calibration (this one included). True when every needed limb end has a colour.
    bool AttemptToLockInNewCalibrations(std::span<ColorBandsCalibration> all, bool armsOnly,
                                        const IBlockedColors* blocked = nullptr);
    // Locks the colour on this limb end; a limb end that held it already (in any calibration, the first
    // found) takes this limb end's previous colour instead, unless that colour is blocked there.
    void AttemptToLockIndex(int boneIndex, int colorIndex, std::span<ColorBandsCalibration> all,
                            const IBlockedColors* blocked = nullptr);

    bool HasSpecificColorIndex(int colorIndex, int& boneIndex) const;
    bool HasColorIndexForBone(BodyTracking::UIPointType pointType) const;
    bool HasAnyColorIndexes() const;
    bool HasAllColorIndexes(bool armsOnly) const;
    // Some needed limb end's most frequent history colour equals its locked colour.
    bool HasAtLeastOneCorrectBand(bool armsOnly) const;

    void ClearSingleCalibration(BodyTracking::UIPointType limb);
    void ClearCalibrations() { calibratedColorIndexes.fill(-1); }
    void ClearCalibrationBuffer();
    void ClearAllCalibrationData();

    // Needed limb ends: the hands in arms-only play, all four otherwise.
    static int NeededLimbCount(bool armsOnly) { return armsOnly ? 2 : LimbCount; }

private:
    static std::array<std::array<int, HistoryDepth>, LimbCount> EmptyHistory() {
        std::array<std::array<int, HistoryDepth>, LimbCount> history{};
        for (auto& row : history) row.fill(-1);
        return history;
    }

    int playerIndex_;
    // Scratch counters per colour.
    mutable std::array<int, Colors::BandColors::CombinedLength> validationCounts{};
};

}  // namespace Kinetra::Core::Calibration
