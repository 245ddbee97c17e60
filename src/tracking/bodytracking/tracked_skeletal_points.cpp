/*
 * Stores and compares the points of one skeleton. Access by type goes through CheckedIndex, with
 * interface types first converted to body types, while the bulk calculations index the array
 * directly. Matching uses GetAveragePerPointDelta to find a person again, and Lerp then smooths
 * the match.
 */
#include "tracking/bodytracking/tracked_skeletal_points.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/errors.h"
#include "tracking/bodytracking/point_type_converter.h"
#include "tracking/bodytracking/point_type_error.h"

namespace Kinetra::Core::BodyTracking {
namespace {

// Validates before the cast, since the array access that follows has no bounds check of its own.
std::size_t CheckedIndex(BodyPointType type) {
    if (!IsValid(type)) throw Engine::NotImplementedError::For(type);
    return static_cast<std::size_t>(ToIndex(type));
}

}  // namespace

const glm::vec3& TrackedSkeletalPoints::GetPoint(BodyPointType type) const {
    return trackedSkeletalPoints[CheckedIndex(type)];
}

const glm::vec3& TrackedSkeletalPoints::GetPoint(UIPointType type) const {
    return GetPoint(PointTypeConverter::UIToBodyPoint(type));
}

void TrackedSkeletalPoints::SetPoint(BodyPointType type, const glm::vec3& newPos) {
    trackedSkeletalPoints[CheckedIndex(type)] = newPos;
}

void TrackedSkeletalPoints::SetPoint(UIPointType type, const glm::vec3& newPos) {
    SetPoint(PointTypeConverter::UIToBodyPoint(type), newPos);
}

TrackedSkeletalPoints::UIPointArray TrackedSkeletalPoints::GetUIPoints() const {
    UIPointArray points{};
    for (int index = 0; index < NumberOfUIPoints; ++index)
        points[static_cast<std::size_t>(index)] = GetPoint(static_cast<UIPointType>(index));
    return points;
}

BodyPointType TrackedSkeletalPoints::GetSupportingJointPointType(UIPointType type) {
    if (!IsValid(type)) throw PointTypeError("No support bone defined for ", ToIndex(type));
    // Relies on each limb taking three consecutive indices after Head, with the middle joint
    // second: LeftHand 0 gives 2 (LeftElbow), RightHand 1 gives 5, LeftFoot 2 gives 8 (LeftKnee)
    // and RightFoot 3 gives 11.
    return static_cast<BodyPointType>(3 * ToIndex(type) + 2);
}

glm::vec2 TrackedSkeletalPoints::GetAveragePos(bool getCached) const {
    if (!getCached || !cachedAveragePosition) {
        glm::vec2 sum(0.0f);
        for (const auto& point : trackedSkeletalPoints) sum += glm::vec2(point);
        cachedAveragePosition = sum / static_cast<float>(NumberOfBodyPoints);
    }
    return *cachedAveragePosition;
}

float TrackedSkeletalPoints::GetAveragePerPointDelta(const TrackedSkeletalPoints& other, bool useSqMag) const {
    float sum = 0.0f;
    // The bound is used as a plain count of body points here, not as a walk over the interface
    // points. Reordering BodyPointType would change which joints decide a match.
    for (std::size_t index = 0; index < NumberOfUIPoints; ++index) {
        const glm::vec2 difference = glm::vec2(trackedSkeletalPoints[index]) - glm::vec2(other.trackedSkeletalPoints[index]);
        const float squared = glm::dot(difference, difference);
        // If one of the four points moved by 0.2, the result is 0.05 with lengths and 0.01 with
        // squares. Squares weigh one large jump more than several small ones, so the two modes can
        // rank candidates differently.
        sum += useSqMag ? squared : std::sqrt(squared);
    }
    return sum / static_cast<float>(NumberOfUIPoints);
}

int TrackedSkeletalPoints::CompareTo(const TrackedSkeletalPoints& other) const {
    // Passing false also refreshes the cached average of both skeletons. Equal averages give 1 in
    // both directions, so a sort should test only for a result below zero.
    return GetAveragePos(false).x < other.GetAveragePos(false).x ? -1 : 1;
}

void TrackedSkeletalPoints::Lerp(const TrackedSkeletalPoints& from, float lerpFactor) {
    // At 1 the point keeps its own position and at 0 it takes that of from; the clamp rules out
    // overshooting either end.
    const float t = std::clamp(lerpFactor, 0.0f, 1.0f);
    for (std::size_t index = 0; index < trackedSkeletalPoints.size(); ++index) {
        auto& point = trackedSkeletalPoints[index];
        const auto& start = from.trackedSkeletalPoints[index];
        point.x = start.x + t * (point.x - start.x);
        point.y = start.y + t * (point.y - start.y);
    }
}

}  // namespace Kinetra::Core::BodyTracking
