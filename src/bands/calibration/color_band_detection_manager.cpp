#include "bands/calibration/color_band_detection_manager.h"

#include <algorithm>

#include "bands/calibration/fixed_band_sets.h"
#include "engine/log.h"
#include "tracking/bodytracking/point_type_error.h"
#include "tracking/bodytracking/skeletal_point_manager.h"

namespace Kinetra::Core::Calibration {
namespace {

using BodyTracking::UIPointType;
using Colors::BandColors;

constexpr int WristColors = BandColors::ColorsPerTable;

bool ArmsOnly() { return GameManager::IsArmsOnly(); }

}  // namespace

ColorBandDetectionManager::SkeletonAssignment ColorBandDetectionManager::skeletonsForPlayers;

void ColorBandDetectionManager::Initialize() {
    GameManager::OnGameStateChanged.Subscribe(&ColorBandDetectionManager::GameStateChanged);
    BodyTracking::SkeletalPointManager::OnCalibrationDataUpdated.Subscribe(&ColorBandDetectionManager::CalibrationDataGenerated);
}

void ColorBandDetectionManager::GameStateChanged(GameManager::GameState newGameState) {
    using State = GameManager::GameState;
    switch (newGameState) {
        case State::Idle: ApplyGameState(CalibrationIntervals::Never, false); return;
        case State::Calibration: ApplyGameState(CalibrationIntervals::EveryFrame, true); return;
        case State::Tutorial:
        case State::Play:
        case State::Paused:
        case State::SongSelection: ApplyGameState(CalibrationIntervals::Gameplay, false); return;
        case State::Finished: ApplyGameState(std::nullopt, false); return;
    }
    throw BodyTracking::UnhandledValueError("Calibration Manager does not handle game state: ", static_cast<int>(newGameState));
}

ColorBandFinder& ColorBandDetectionManager::Finder() {
    static ColorBandFinder finder;
    return finder;
}

const IBlockedColors& ColorBandDetectionManager::Blocks() {
    class ManagerBlocks : public IBlockedColors {
    public:
        bool IsColorBlocked(int playerIndex, UIPointType limb, int colorIndex) const override {
            return ColorBandDetectionManager::IsColorBlocked(playerIndex, limb, colorIndex);
        }
    };
    static const ManagerBlocks blocks;
    return blocks;
}

void ColorBandDetectionManager::PlayerCountChanged(int newPlayerCount) {
    calibrations.clear();
    for (int player = 0; player < newPlayerCount; ++player) calibrations.emplace_back(player);
}

void ColorBandDetectionManager::ApplyGameState(std::optional<CalibrationIntervals> interval, bool calibrating) {
    calibrationIsActive = false;
    continuousCalibration = false;
    if (interval) CalibrationInterval = static_cast<int>(*interval);
    if (calibrating) {
        calibrationIsActive = true;
        continuousCalibration = true;
        ClearCalibrations();
    }
    FramesSinceLastCalibration = 0;
}

void ColorBandDetectionManager::ClearCalibrations() {
    for (auto& calibration : calibrations) calibration.ClearAllCalibrationData();
    blockedColorsPerLimbPerPlayer.clear();
}

void ColorBandDetectionManager::CalibrationDataGenerated(const BodyTracking::SharedSkeletonArray& points,
                                                         std::span<const std::uint8_t> imageData, int imageWidth,
                                                         int imageHeight) {
    if (++FramesSinceLastCalibration < CalibrationInterval) return;
    FramesSinceLastCalibration = 0;
    if (!points) return;

    // Players are matched to skeletons before the search, so that their blocks apply to their own skeletons.
    const auto playerCount = static_cast<int>(calibrations.size());
    skeletonPerPlayer.clear();
    if (skeletonsForPlayers) skeletonsForPlayers(playerCount, *points, skeletonPerPlayer);
    skeletonPerPlayer.resize(calibrations.size(), -1);
    if (!Finder().FindColorBandMapping(points.get(), imageData, imageWidth, imageHeight, {skeletonPerPlayer, &Blocks()}, matches))
        return;

    for (std::size_t player = 0; player < calibrations.size(); ++player) {
        const int skeleton = skeletonPerPlayer[player];
        if (skeleton < 0 || static_cast<std::size_t>(skeleton) >= matches.size()) continue;
        calibrations[player].AddCalibrationFrame(matches[static_cast<std::size_t>(skeleton)].Colors());
        calibrations[player].skeletalIndex = skeleton;
    }
    if (AllCalibrationsComplete() && !continuousCalibration) {
        OnColorBandsDetectionCompleted.Raise(calibrations);
        OnColorMatchesFound.Raise(matches);
        return;
    }
    AttemptColorBandCalibration();
}

bool ColorBandDetectionManager::AllCalibrationsComplete() {
    if (calibrations.empty()) return false;
    return std::all_of(calibrations.begin(), calibrations.end(),
                       [](const auto& calibration) { return calibration.HasAllColorIndexes(ArmsOnly()); }) &&
           AllCalibrationValuesUnique();
}

bool ColorBandDetectionManager::AllCalibrationValuesUnique() {
    calibUniqueValueCheckSet.clear();
    for (const auto& calibration : calibrations)
        for (int bone = 0; bone < ColorBandsCalibration::NeededLimbCount(ArmsOnly()); ++bone) {
            const int color = calibration.calibratedColorIndexes[static_cast<std::size_t>(bone)];
            if (std::find(calibUniqueValueCheckSet.begin(), calibUniqueValueCheckSet.end(), color) !=
                calibUniqueValueCheckSet.end())
                return false;
            calibUniqueValueCheckSet.push_back(color);
        }
    return true;
}

void ColorBandDetectionManager::AttemptColorBandCalibration() {
    for (auto& calibration : calibrations) calibration.AttemptToLockInNewCalibrations(calibrations, ArmsOnly(), &Blocks());
    if (AllCalibrationsComplete() || AutoAssignFinalColorsIfPossible()) OnColorBandsDetectionCompleted.Raise(calibrations);
    else OnColorBandsDetectionUpdated.Raise(calibrations);
}

bool ColorBandDetectionManager::AutoAssignFinalColorsIfPossible() {
    const int playerCount = static_cast<int>(calibrations.size());
    if (ArmsOnly() || 2 * playerCount != WristColors || 2 * playerCount != BandColors::CombinedLength - WristColors)
        return false;
    struct Slot {
        int player = -1;
        int bone = -1;
    };
    Slot emptyHand;
    Slot emptyFoot;
    for (int player = 0; player < playerCount; ++player)
        for (int bone = 0; bone < ColorBandsCalibration::LimbCount; ++bone) {
            if (calibrations[static_cast<std::size_t>(player)].calibratedColorIndexes[static_cast<std::size_t>(bone)] != -1)
                continue;
            Slot& slot = bone < 2 ? emptyHand : emptyFoot;
            if (slot.player != -1) return false;
            slot = {player, bone};
        }
    const auto fill = [](Slot& slot, bool hands) {
        if (slot.player == -1) return;
        const int color = IdentifySingleUnusedColor(hands);
        // A colour the player rejected on that limb end is not handed back to it.
        if (color == -1 || IsColorBlocked(slot.player, static_cast<UIPointType>(slot.bone), color)) return;
        calibrations[static_cast<std::size_t>(slot.player)].calibratedColorIndexes[static_cast<std::size_t>(slot.bone)] = color;
        slot.player = -1;
    };
    fill(emptyHand, true);
    fill(emptyFoot, false);
    return emptyHand.player == -1 && emptyFoot.player == -1;
}

int ColorBandDetectionManager::IdentifySingleUnusedColor(bool checkHands) {
    const int first = checkHands ? 0 : WristColors;
    int unused = -1;
    for (int color = first; color < first + WristColors; ++color) {
        bool held = false;
        for (const auto& calibration : calibrations)
            for (int bone = checkHands ? 0 : 2; bone < (checkHands ? 2 : 4); ++bone)
                held = held || calibration.calibratedColorIndexes[static_cast<std::size_t>(bone)] == color;
        if (held) continue;
        if (unused != -1) return -1;
        unused = color;
    }
    return unused;
}

void ColorBandDetectionManager::BlockCurrentColorForPlayerOnLimb(int playerIndex, UIPointType limb) {
    if (playerIndex < 0 || static_cast<std::size_t>(playerIndex) >= calibrations.size() || !BodyTracking::IsValid(limb))
        return;
    const int color = calibrations[static_cast<std::size_t>(playerIndex)].calibratedColorIndexes[static_cast<std::size_t>(BodyTracking::ToIndex(limb))];
    if (color != -1) BlockColorForPlayerOnLimb(playerIndex, limb, color);
}

void ColorBandDetectionManager::BlockColorForPlayerOnLimb(int playerIndex, UIPointType limb, int colorIndex) {
    auto& blocked = blockedColorsPerLimbPerPlayer[playerIndex][limb];
    if (std::find(blocked.begin(), blocked.end(), colorIndex) != blocked.end()) return;
    blocked.push_back(colorIndex);
    if (playerIndex >= 0 && static_cast<std::size_t>(playerIndex) < calibrations.size())
        calibrations[static_cast<std::size_t>(playerIndex)].ClearSingleCalibration(limb);
}

bool ColorBandDetectionManager::IsColorBlocked(int playerIndex, UIPointType limb, int colorIndex) {
    const auto player = blockedColorsPerLimbPerPlayer.find(playerIndex);
    if (player == blockedColorsPerLimbPerPlayer.end()) return false;
    const auto limbs = player->second.find(limb);
    if (limbs == player->second.end()) return false;
    return std::find(limbs->second.begin(), limbs->second.end(), colorIndex) != limbs->second.end();
}

bool ColorBandDetectionManager::IsColorIndexAvailableForCalibration(int colorIndex) {
    int bone = -1;
    return std::none_of(calibrations.begin(), calibrations.end(),
                        [&](const auto& calibration) { return calibration.HasSpecificColorIndex(colorIndex, bone); });
}

bool ColorBandDetectionManager::AreCorrectBandsDetected() {
    return std::all_of(calibrations.begin(), calibrations.end(),
                       [](const auto& calibration) { return calibration.HasAtLeastOneCorrectBand(ArmsOnly()); });
}

bool ColorBandDetectionManager::AreCorrectBandsDetectedForPlayer(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= calibrations.size()) return false;
    return calibrations[static_cast<std::size_t>(index)].HasAtLeastOneCorrectBand(ArmsOnly());
}

void ColorBandDetectionManager::DebugSkipCalibration() {
    continuousCalibration = false;
    for (std::size_t player = 0; player < calibrations.size(); ++player) {
        const int base = 2 * static_cast<int>(player);
        calibrations[player].calibratedColorIndexes = {base, base + 1, base + 4, base + 5};
        calibrations[player].skeletalIndex = static_cast<int>(player);
    }
    OnColorBandsDetectionCompleted.Raise(calibrations);
}

void ColorBandDetectionManager::ForceColorAssignment() {
    // Not the display's mirroring: that would give each limb the other side's band.
    ForceColorAssignment(false);
}

void ColorBandDetectionManager::ForceColorAssignment(bool flippedHorizontally) {
    continuousCalibration = false;
    const auto& fixed = FixedBandSets::Get();
    for (std::size_t player = 0; player < calibrations.size() && player < fixed.size(); ++player) {
        auto colors = fixed[player];
        if (flippedHorizontally) {
            std::swap(colors[0], colors[1]);
            std::swap(colors[2], colors[3]);
        }
        calibrations[player].calibratedColorIndexes = colors;
        calibrations[player].skeletalIndex = static_cast<int>(player);
    }
    OnColorBandsDetectionCompleted.Raise(calibrations);
}

}  // namespace Kinetra::Core::Calibration
