// One skeleton: 13 body points, x and y normalised to the camera image (0..1 across its width and
// height, pixel column = x * width, pixel row = y * height), z the pose model's confidence.
// Positions are not clamped; points outside 0..1 occur when a limb leaves the image.
//
// Published skeletons are immutable (see skeleton_array.h); the cached average position is the one
// thing written after publishing, and only on the main thread.
#pragma once

#include <array>
#include <optional>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "tracking/bodytracking/point_types.h"

namespace Kinetra::Core::BodyTracking {

class TrackedSkeletalPoints {
public:
    static constexpr int NumberOfBodyPoints = 13;
    static constexpr int NumberOfUIPoints = 4;
    static constexpr int FirstUIFootIndex = 2;
    static constexpr int FirstLowerBodyBoneIndex = 7;

    using PointArray = std::array<glm::vec3, NumberOfBodyPoints>;
    using UIPointArray = std::array<glm::vec3, NumberOfUIPoints>;

    // All points at zero, nothing cached.
    TrackedSkeletalPoints() = default;
    explicit TrackedSkeletalPoints(const PointArray& points) : trackedSkeletalPoints(points) {}

    // Out-of-range point types throw Engine::NotImplementedError.
    const glm::vec3& GetPoint(BodyPointType type) const;
    const glm::vec3& GetPoint(UIPointType type) const;
    void SetPoint(BodyPointType type, const glm::vec3& newPos);
    void SetPoint(UIPointType type, const glm::vec3& newPos);
    const PointArray& Points() const { return trackedSkeletalPoints; }

    // LeftHand, RightHand, LeftFoot, RightFoot (body points 3, 6, 9, 12).
    UIPointArray GetUIPoints() const;

    // The elbow for a hand, the knee for a foot (BodyPointType 3k + 2); other values throw
    // PointTypeError "No support bone defined for {0}".
    static BodyPointType GetSupportingJointPointType(UIPointType type);

    // Mean x and y of all 13 points. getCached false (or an empty cache) computes and caches it;
    // changing points does not clear the cache. The cache is written on the main thread only.
    glm::vec2 GetAveragePos(bool getCached) const;

    // Mean x-y distance over body points 0..3 (Head, LeftShoulder, LeftElbow, LeftHand): an upper-body
    // motion measure that ignores the legs and the right arm.
    // useSqMag adds squared lengths instead of lengths.
    float GetAveragePerPointDelta(const TrackedSkeletalPoints& other, bool useSqMag) const;

    // -1 when this skeleton's fresh average x is smaller than the other's, else 1 (never 0):
    // orders skeletons from left to right of the image.
    int CompareTo(const TrackedSkeletalPoints& other) const;

    // Moves x and y from `from` towards this skeleton by lerpFactor clamped to 0..1; z keeps this
    // skeleton's value; the cached average is left as it is.
    void Lerp(const TrackedSkeletalPoints& from, float lerpFactor);

private:
    PointArray trackedSkeletalPoints{};
    mutable std::optional<glm::vec2> cachedAveragePosition;
};

}  // namespace Kinetra::Core::BodyTracking
