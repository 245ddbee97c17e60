// A tracked limb end as the hands-free interface and gameplay read it: implemented by TrackedPointData
// and by the player's point accessors.
#pragma once

#include <glm/vec2.hpp>

#include "tracking/bodytracking/color_name.h"
#include "tracking/bodytracking/point_types.h"

namespace Kinetra::Core::Player {

class ITrackedPoint {
public:
    virtual ~ITrackedPoint() = default;

    // Normalised camera-image position.
    virtual glm::vec2 NormalizedPosition() const = 0;
    virtual BodyTracking::UIPointType PointType() const = 0;
    // The band colour assigned to this limb end; White when none.
    virtual Colors::ColorName ColorName() const = 0;
    virtual int PlayerIndex() const = 0;
    virtual bool HasTracking() const = 0;
    virtual bool HasColorAssignment() const = 0;
};

}  // namespace Kinetra::Core::Player
