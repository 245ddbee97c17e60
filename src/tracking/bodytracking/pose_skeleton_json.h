// The JSON form of one image's skeletons that the pose tool prints and scripts read:
//   {"width": W, "height": H, "people": [{"score": S, "points": {"Head": [x, y, c], ...}}]}
// with the 13 body point names, x and y normalised to the image, c the point's confidence.
#pragma once

#include <span>
#include <string_view>

#include <nlohmann/json.hpp>

#include "tracking/bodytracking/skeleton_array.h"

namespace Kinetra::Core::BodyTracking {

// "Head", "LeftShoulder", ...; throws UnhandledValueError for a value outside the 13.
std::string_view BodyPointName(BodyPointType pointType);

// scores: one instance score per skeleton, in the same order (missing ones print as 0).
nlohmann::ordered_json SkeletonsToJson(const SkeletonArray& skeletons, std::span<const float> scores, int imageWidth, int imageHeight);

}  // namespace Kinetra::Core::BodyTracking
