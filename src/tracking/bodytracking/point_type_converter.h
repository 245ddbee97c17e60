// Maps a limb end to its body point in the skeleton.
#pragma once

#include "tracking/bodytracking/point_types.h"

namespace Kinetra::Core::BodyTracking {

class PointTypeConverter {
public:
    // UIPointType k is BodyPointType 3k + 3; any other value throws PointTypeError
    // "No type conversion defined for {0}".
    static BodyPointType UIToBodyPoint(UIPointType shortType);
};

}  // namespace Kinetra::Core::BodyTracking
