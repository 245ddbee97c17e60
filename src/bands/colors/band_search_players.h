// What the band finder needs to know about the players of the examined image: which skeleton each
// player has (computed by the caller before the search) and the colours each player has blocked.
// The caller owns both; they only need to live for the call.
#pragma once

#include <span>

#include "bands/colors/blocked_colors.h"

namespace Kinetra::Core::Calibration {

struct BandSearchPlayers {
    // Index = player index, value = that player's skeleton index in the image, or -1 for none.
    std::span<const int> skeletonPerPlayer;
    // Null: nothing is blocked.
    const IBlockedColors* blockedColors = nullptr;

    // The player whose skeleton has this index, -1 when it belongs to nobody.
    int PlayerOfSkeleton(int skeletonIndex) const {
        for (std::size_t player = 0; player < skeletonPerPlayer.size(); ++player)
            if (skeletonPerPlayer[player] == skeletonIndex) return static_cast<int>(player);
        return -1;
    }

    // A skeleton that belongs to no player has no blocks.
    bool IsColorBlocked(int skeletonIndex, BodyTracking::UIPointType limb, int colorIndex) const {
        if (!blockedColors) return false;
        const int player = PlayerOfSkeleton(skeletonIndex);
        return player >= 0 && blockedColors->IsColorBlocked(player, limb, colorIndex);
    }
};

}  // namespace Kinetra::Core::Calibration
