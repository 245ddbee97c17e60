// Turns the band finder's per-image results into a stable colour assignment per player and limb end:
// one ColorBandsCalibration per player, kept unique across players, with colours the players rejected
// blocked per limb end, the last hand and foot colour filled in when only one is left, and partial and
// complete results announced. Images are examined at the interval of the game state.
//
// Static, main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "bands/calibration/color_bands_calibration.h"
#include "bands/colors/blocked_colors.h"
#include "bands/colors/color_band_finder.h"
#include "bands/colors/color_band_matches.h"
#include "core/game_manager.h"
#include "engine/event.h"
#include "tracking/bodytracking/skeleton_array.h"

namespace Kinetra::Core::Calibration {

class ColorBandDetectionManager {
public:
    // Read-back images between examinations.
    enum class CalibrationIntervals : std::int32_t { EveryFrame = 1, Gameplay = 15, Never = 2147483647 };

    using Calibrations = std::vector<ColorBandsCalibration>;
    // Fills the skeleton index per player (index = player, -1 for none) for a skeleton array.
    using SkeletonAssignment = std::function<void(int numPlayers, const BodyTracking::SkeletonArray&, std::vector<int>&)>;

    static inline bool calibrationIsActive = false;
    static inline bool continuousCalibration = false;
    static inline Calibrations calibrations;
    static inline int FramesSinceLastCalibration = 0;
    static inline int CalibrationInterval = static_cast<int>(CalibrationIntervals::Never);
    // Which skeleton belongs to which player. The player manager, a layer above, sets its own assignment
    // here when it starts; without one no skeleton belongs to a player.
    static SkeletonAssignment skeletonsForPlayers;

    static inline Engine::Event<const Calibrations&> OnColorBandsDetectionUpdated;
    static inline Engine::Event<const Calibrations&> OnColorBandsDetectionCompleted;
    static inline Engine::Event<const std::vector<ColorBandMatches>&> OnColorMatchesFound;

    // Subscribes to the game state and the read-back images; called once at start-up. The player count
    // arrives through PlayerCountChanged, which the player manager subscribes.
    static void Initialize();
    static void PlayerCountChanged(int newPlayerCount);
    static void GameStateChanged(GameManager::GameState newGameState);

    // What a game state asks of band detection. Always clears the active and continuous flags first and
    // resets the frame counter last; `interval` none keeps the current one (Finished); `calibrating`
    // turns both flags on and clears every calibration.
    static void ApplyGameState(std::optional<CalibrationIntervals> interval, bool calibrating);

    // Clears every calibration's locks and history and forgets all blocked colours.
    static void ClearCalibrations();

    // One read-back image with the skeletons current at that moment.
    static void CalibrationDataGenerated(const BodyTracking::SharedSkeletonArray& points,
                                         std::span<const std::uint8_t> imageData, int imageWidth, int imageHeight);

    static bool AllCalibrationsComplete();
    static bool AllCalibrationValuesUnique();
    static void AttemptColorBandCalibration();
    static bool AutoAssignFinalColorsIfPossible();
    static int IdentifySingleUnusedColor(bool checkHands);

    static void BlockCurrentColorForPlayerOnLimb(int playerIndex, BodyTracking::UIPointType limb);
    static void BlockColorForPlayerOnLimb(int playerIndex, BodyTracking::UIPointType limb, int colorIndex);
    static bool IsColorBlocked(int playerIndex, BodyTracking::UIPointType limb, int colorIndex);
    static bool IsColorIndexAvailableForCalibration(int colorIndex);

    static bool AreCorrectBandsDetected();
    static bool AreCorrectBandsDetectedForPlayer(int index);

    static void DebugSkipCalibration();
    // The fixed assignment of the calibration screen: the sets as the players wear them. The pose model
    // gets the camera image as captured, so its limbs are the players' own whether or not the display
    // is mirrored, and the sets are not exchanged for the mirror. `flippedHorizontally` exchanges each
    // player's two hands and two feet, for a model that were fed the mirrored image.
    static void ForceColorAssignment();
    static void ForceColorAssignment(bool flippedHorizontally);

    // The finder examining the images (its buffers are kept between images).
    static ColorBandFinder& Finder();

private:
    // The block list as the band finder and the locking step ask it.
    static const IBlockedColors& Blocks();
    static inline std::map<int, std::map<BodyTracking::UIPointType, std::vector<int>>> blockedColorsPerLimbPerPlayer;
    // Scratch for the uniqueness test.
    static inline std::vector<int> calibUniqueValueCheckSet;
    static inline std::vector<ColorBandMatches> matches;
    static inline std::vector<int> skeletonPerPlayer;
};

}  // namespace Kinetra::Core::Calibration
