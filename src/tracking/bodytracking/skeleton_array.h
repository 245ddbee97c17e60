// The skeletons of one pose prediction as they are published: a shared, immutable array. Consumers may
// keep it as long as they like; nobody changes it after publishing (the provider smooths before).
#pragma once

#include <memory>
#include <vector>

#include "tracking/bodytracking/tracked_skeletal_points.h"

namespace Kinetra::Core::BodyTracking {

using SkeletonArray = std::vector<TrackedSkeletalPoints>;
// Null before the first prediction.
using SharedSkeletonArray = std::shared_ptr<const SkeletonArray>;

}  // namespace Kinetra::Core::BodyTracking
