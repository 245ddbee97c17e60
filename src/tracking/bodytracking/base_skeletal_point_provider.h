// Base of the components that publish skeleton arrays (the pose-estimation provider is the one kind).
// A provider of shared, immutable arrays: consumers may keep what they receive; nobody changes it.
//
// Threads: the current array is guarded by a lock, so a prediction thread may store a finished array
// while the main thread reads Get(); ValueUpdated runs the handlers on the calling thread (the main
// thread, by contract).
#pragma once

#include <mutex>

#include "toolkit/memory/base_mono_provider.h"
#include "tracking/bodytracking/skeleton_array.h"

namespace Kinetra::Core::BodyTracking {

class BaseSkeletalPointProvider : public Orvo::CommonToolkit::MemoryManagement::BaseMonoProvider<SharedSkeletonArray> {
public:
    // The latest array; null before the first result.
    SharedSkeletonArray Get() const override {
        std::lock_guard lock(currentPointsLock_);
        return currentPoints;
    }

protected:
    void SetCurrentPoints(SharedSkeletonArray points) {
        std::lock_guard lock(currentPointsLock_);
        currentPoints = std::move(points);
    }

private:
    SharedSkeletonArray currentPoints;
    mutable std::mutex currentPointsLock_;
};

}  // namespace Kinetra::Core::BodyTracking
