// Colours a player has rejected on a limb end (from the band calibration screen). The band finder asks
// it per candidate, always with a player index, never with a skeleton index.
#pragma once

#include "tracking/bodytracking/point_types.h"

namespace Kinetra::Core::Calibration {

class IBlockedColors {
public:
    virtual ~IBlockedColors() = default;
    virtual bool IsColorBlocked(int playerIndex, BodyTracking::UIPointType limb, int colorIndex) const = 0;
};

}  // namespace Kinetra::Core::Calibration
