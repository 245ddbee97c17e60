/*
 * Computes a limb end's skeleton index, relying on the numbering of both enums.
 */
#include "tracking/bodytracking/point_type_converter.h"

#include "tracking/bodytracking/point_type_error.h"

namespace Kinetra::Core::BodyTracking {

BodyPointType PointTypeConverter::UIToBodyPoint(UIPointType shortType) {
    if (!IsValid(shortType)) throw PointTypeError("No type conversion defined for ", ToIndex(shortType));
    // LeftFoot is 2, giving 9: each limb spans three consecutive body points, its end last.
    return static_cast<BodyPointType>(3 * ToIndex(shortType) + 3);
}

}  // namespace Kinetra::Core::BodyTracking
