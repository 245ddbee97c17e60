#include "bands/calibration/color_bands_calibration.h"

#include <algorithm>

#include "engine/log.h"

namespace Kinetra::Core::Calibration {
namespace {

using BodyTracking::UIPointType;

bool IsBone(int boneIndex) { return boneIndex >= 0 && boneIndex < ColorBandsCalibration::LimbCount; }

bool IsBlocked(const IBlockedColors* blocked, int player, int bone, int colorIndex) {
    return blocked && colorIndex != -1 && blocked->IsColorBlocked(player, static_cast<UIPointType>(bone), colorIndex);
}

}  // namespace

void ColorBandsCalibration::AddCalibrationFrame(std::span<const int> newData) {
    if (newData.size() != static_cast<std::size_t>(LimbCount)) {
        Engine::Log::Error("Calibration Data length mismatch! ", newData.size(), " should be ", LimbCount);
        return;
    }
    for (std::size_t bone = 0; bone < newData.size(); ++bone)
        colorIndexHistory[bone][static_cast<std::size_t>(circularBufferColorIndex)] = newData[bone];
    circularBufferColorIndex = (circularBufferColorIndex + 1) % HistoryDepth;
}

void ColorBandsCalibration::GetHighestColorCountForBone(int boneIndex, int& highestColorIndex, int& highestColorCount,
                                                        const IBlockedColors* blocked) const {
    highestColorIndex = -1;
    highestColorCount = 0;
    if (!IsBone(boneIndex)) return;
    auto& counts = validationCounts;
    counts.fill(0);
    for (const int color : colorIndexHistory[static_cast<std::size_t>(boneIndex)])
        if (color >= 0 && color < Colors::BandColors::CombinedLength) ++counts[static_cast<std::size_t>(color)];
    for (int color = 0; color < Colors::BandColors::CombinedLength; ++color) {
        const int count = counts[static_cast<std::size_t>(color)];
        if (count > highestColorCount && !IsBlocked(blocked, playerIndex_, boneIndex, color)) {
            highestColorIndex = color;
            highestColorCount = count;
        }
    }
}

bool ColorBandsCalibration::AttemptToLockInNewCalibrations(std::span<ColorBandsCalibration> all, bool armsOnly,
                                                           const IBlockedColors* blocked) {
    for (int bone = 0; bone < LimbCount; ++bone) {
        int color = -1;
        int count = 0;
        GetHighestColorCountForBone(bone, color, count, blocked);
        if (color == -1) continue;
        if (count > CalibrationThreshold) AttemptToLockIndex(bone, color, all, blocked);
        else if (count < ClearThreshold) ClearSingleCalibration(static_cast<UIPointType>(bone));
    }
    return HasAllColorIndexes(armsOnly);
}

void ColorBandsCalibration::AttemptToLockIndex(int boneIndex, int colorIndex, std::span<ColorBandsCalibration> all,
                                               const IBlockedColors* blocked) {
    if (!IsBone(boneIndex) || IsBlocked(blocked, playerIndex_, boneIndex, colorIndex)) return;
    const int previous = calibratedColorIndexes[static_cast<std::size_t>(boneIndex)];
    for (auto& holder : all) {
        int heldAt = -1;
        if (!holder.HasSpecificColorIndex(colorIndex, heldAt)) continue;
        const bool handOver = !IsBlocked(blocked, holder.playerIndex_, heldAt, previous);
        holder.calibratedColorIndexes[static_cast<std::size_t>(heldAt)] = handOver ? previous : -1;
        break;
    }
    calibratedColorIndexes[static_cast<std::size_t>(boneIndex)] = colorIndex;
}

bool ColorBandsCalibration::HasSpecificColorIndex(int colorIndex, int& boneIndex) const {
    const auto found = std::find(calibratedColorIndexes.begin(), calibratedColorIndexes.end(), colorIndex);
    boneIndex = found == calibratedColorIndexes.end() ? -1 : static_cast<int>(found - calibratedColorIndexes.begin());
    return boneIndex != -1;
}

bool ColorBandsCalibration::HasColorIndexForBone(UIPointType pointType) const {
    const int bone = BodyTracking::ToIndex(pointType);
    return IsBone(bone) && calibratedColorIndexes[static_cast<std::size_t>(bone)] != -1;
}

bool ColorBandsCalibration::HasAnyColorIndexes() const {
    return std::any_of(calibratedColorIndexes.begin(), calibratedColorIndexes.end(), [](int color) { return color != -1; });
}

bool ColorBandsCalibration::HasAllColorIndexes(bool armsOnly) const {
    const auto needed = calibratedColorIndexes.begin() + NeededLimbCount(armsOnly);
    return std::none_of(calibratedColorIndexes.begin(), needed, [](int color) { return color == -1; });
}

bool ColorBandsCalibration::HasAtLeastOneCorrectBand(bool armsOnly) const {
    for (int bone = 0; bone < NeededLimbCount(armsOnly); ++bone) {
        int color = -1;
        int count = 0;
        GetHighestColorCountForBone(bone, color, count);
        if (color != -1 && color == calibratedColorIndexes[static_cast<std::size_t>(bone)]) return true;
    }
    return false;
}

void ColorBandsCalibration::ClearSingleCalibration(UIPointType limb) {
    const int bone = BodyTracking::ToIndex(limb);
    if (IsBone(bone)) calibratedColorIndexes[static_cast<std::size_t>(bone)] = -1;
}

void ColorBandsCalibration::ClearCalibrationBuffer() { colorIndexHistory = EmptyHistory(); }

void ColorBandsCalibration::ClearAllCalibrationData() {
    ClearCalibrations();
    ClearCalibrationBuffer();
}

}  // namespace Kinetra::Core::Calibration
