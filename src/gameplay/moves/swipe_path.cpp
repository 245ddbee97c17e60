/*
 * Lays out the chevrons of a swipe and converts between a point near the path, a pair of chevrons
 * around it and a progress from 0 to 1. One of the two InitChevrons methods has to run first,
 * because the queries index the chevron list without checking that it is filled. A limb position
 * goes through GetClosestPositionOnSwipe, whose point and index pair then feed GetSwipeProgress;
 * GetPositionForProgress goes the other way. The queries change no member, so the path stays fixed
 * until the next layout.
 */
#include "gameplay/moves/swipe_path.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include <glm/geometric.hpp>

namespace Kinetra::Gameplay::MoveTypes {
namespace {

constexpr float Pi = 3.14159265358979f;

// Positive degrees turn counter-clockwise with y up, which is why the clockwise layouts pass
// negative angles.
glm::vec2 Rotate(glm::vec2 vector, float degrees) {
    const float radians = degrees * Pi / 180.0f;
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    return {vector.x * c - vector.y * s, vector.x * s + vector.y * c};
}

}  // namespace

glm::vec2 ProjectOntoSegment(glm::vec2 point, glm::vec2 from, glm::vec2 to) {
    const glm::vec2 along = to - from;
    const float length = glm::length(along);
    // Coinciding ends have no direction, and dividing by their zero length would give NaN.
    if (length <= 0) return from;
    const glm::vec2 unit = along / length;
    const float reach = glm::dot(point - from, unit);
    if (reach <= 0) return from;        // pointing away from the end
    if (reach >= length) return to;     // longer than the segment
    return from + unit * reach;
}

void SwipePath::InitChevronsLinear(glm::vec2 start, glm::vec2 end) {
    const float distance = glm::length(end - start);
    // Written as a negated comparison so that a NaN distance throws too. The check precedes every
    // assignment, so a rejected call leaves the earlier path intact.
    if (!(distance > 0)) throw std::invalid_argument("a swipe needs an end apart from its start");
    curved_ = false;
    radiusVector_ = glm::vec2(0.0f);
    // Rounding up keeps the gaps at or below the target: 40 units give ceil(2.67) + 1 = 4
    // chevrons, 13.33 apart.
    const int count = static_cast<int>(std::ceil(distance / targetChevronSeparation)) + 1;
    // Filling with the end point makes the last chevron exactly the end, free of rounding; the
    // loop overwrites the others.
    chevrons_.assign(static_cast<std::size_t>(count), end);
    for (int index = count - 2; index >= 0; --index)
        chevrons_[static_cast<std::size_t>(index)] =
            start + (end - start) * (static_cast<float>(index) / static_cast<float>(count - 1));
    Finish();
}

void SwipePath::InitChevronsCurved(glm::vec2 start, glm::vec2 end, bool counterClockwise) {
    if (!(glm::length(end - start) > 0)) throw std::invalid_argument("a swipe needs an end apart from its start");
    curved_ = true;
    counterClockwise_ = counterClockwise;
    const glm::vec2 centre = (start + end) * 0.5f;
    radiusVector_ = start - centre;
    // Half the circumference is radius times Pi: a radius of 20 gives 62.8 units, so 5 segments of
    // 36 degrees and 6 chevrons. The minimum of 1 keeps the step's divisor above zero.
    const int segments = std::max(1, static_cast<int>(std::ceil(glm::length(radiusVector_) * Pi / targetChevronSeparation)));
    const int count = segments + 1;
    const float step = (counterClockwise ? 180.0f : -180.0f) / static_cast<float>(segments);
    chevrons_.assign(static_cast<std::size_t>(count), end);
    for (int index = count - 2; index >= 0; --index)
        chevrons_[static_cast<std::size_t>(index)] = centre + Rotate(radiusVector_, static_cast<float>(index) * step);
    Finish();
}

// Sums straight chords, so a curved total falls a little short of the arc, while a linear one is
// the start-to-end distance that ClosestPositionOnLinearSwipe divides by.
void SwipePath::Finish() {
    totalDistance_ = 0;
    for (std::size_t index = 1; index < chevrons_.size(); ++index)
        totalDistance_ += glm::length(chevrons_[index] - chevrons_[index - 1]);
}

glm::vec2 SwipePath::Center() const {
    if (chevrons_.empty()) return glm::vec2(0.0f);
    return (chevrons_.front() + chevrons_.back()) * 0.5f;
}

glm::vec2 SwipePath::GetClosestPositionOnSwipe(glm::vec2 position, int& start, int& end) const {
    const glm::vec2 closest =
        curved_ ? ClosestPositionOnCurvedSwipe(position, start, end) : ClosestPositionOnLinearSwipe(position, start, end);
    // Either projection may return the same index twice, for instance exactly on a chevron;
    // callers need two different ones to measure a segment.
    FixSegmentIndicies(start, end);
    return closest;
}

glm::vec2 SwipePath::ClosestPositionOnLinearSwipe(glm::vec2 position, int& start, int& end) const {
    const glm::vec2 first = chevrons_.front();
    const glm::vec2 closest = ProjectOntoSegment(position, first, chevrons_.back());
    const float fraction = totalDistance_ > 0 ? std::clamp(glm::length(closest - first) / totalDistance_, 0.0f, 1.0f) : 0.0f;
    // Works because linear chevrons are evenly spaced: halfway along 4 chevrons gives 1.5, hence
    // the pair 1 and 2.
    const float chevron = fraction * static_cast<float>(ChevronCount() - 1);
    start = static_cast<int>(std::floor(chevron));
    end = static_cast<int>(std::ceil(chevron));
    return closest;
}

glm::vec2 SwipePath::ClosestPositionOnCurvedSwipe(glm::vec2 position, int& start, int& end) const {
    // The two nearest chevrons, in index order, by strict comparisons.
    int nearest = -1;
    int second = -1;
    float nearestDistance = std::numeric_limits<float>::infinity();
    float secondDistance = std::numeric_limits<float>::infinity();
    for (int index = 0; index < ChevronCount(); ++index) {
        const float distance = glm::length(position - Chevron(index));
        if (distance < nearestDistance) {
            second = nearest;
            secondDistance = nearestDistance;
            nearest = index;
            nearestDistance = distance;
        } else if (distance < secondDistance) {
            second = index;
            secondDistance = distance;
        }
    }
    if (second < 0) second = nearest;
    start = std::min(nearest, second);
    end = std::max(nearest, second);
    // Projecting onto the chord first cuts the point to this segment; pushing it out from the
    // centre to the radius then puts it on the arc.
    const glm::vec2 onChord = ProjectOntoSegment(position, Chevron(start), Chevron(end));
    const glm::vec2 centre = Center();
    const glm::vec2 outwards = onChord - centre;
    const float length = glm::length(outwards);
    // Only a path of one segment has its chord through the centre.
    if (!(length > 1e-6f)) return Chevron(start);
    return centre + outwards / length * glm::length(radiusVector_);
}

void SwipePath::FixSegmentIndicies(int& start, int& end) const {
    if (start != end) return;
    // The last chevron has no successor, so the pair steps back: with 4 chevrons 3,3 becomes 2,3,
    // while 1,1 becomes 1,2.
    if (end == ChevronCount() - 1) start = end - 1;
    else end = end + 1;
}

// Each segment is worth 1 / (N - 1) whatever its length. With 4 chevrons, halfway from 1 to 2
// gives 1/3 + 0.5/3 = 0.5.
float SwipePath::GetSwipeProgress(glm::vec2 positionOnSwipe, int start, int end) const {
    const float last = static_cast<float>(ChevronCount() - 1);
    const float span = glm::length(Chevron(end) - Chevron(start));
    const float within = span > 0 ? glm::length(positionOnSwipe - Chevron(start)) / span : 0.0f;
    return std::clamp(static_cast<float>(start) / last + within / last, 0.0f, 1.0f);
}

// Not the inverse of GetSwipeProgress: with 4 chevrons, progress 0.5 picks segment 1 and t = 0.5 -
// 1/4 = 0.25, a point whose progress is about 0.417. Feeding that back in gives about 0.389,
// approaching 0.375.
glm::vec2 SwipePath::GetPositionForProgress(float progress, int& start, int& end) const {
    const int count = ChevronCount();
    const float along = static_cast<float>(count - 1) * progress;
    start = static_cast<int>(std::floor(along));
    end = static_cast<int>(std::ceil(along));
    // Keeps a progress outside 0 to 1 within the list, and must come before FixSegmentIndicies,
    // which only recognises the exact last index.
    start = std::clamp(start, 0, count - 1);
    end = std::clamp(end, 0, count - 1);
    FixSegmentIndicies(start, end);
    // N, not N - 1: this is what makes a dropped handle creep (see the file comment).
    const float t = std::clamp(progress - static_cast<float>(start) / static_cast<float>(count), 0.0f, 1.0f);
    const glm::vec2 position = Chevron(start) + (Chevron(end) - Chevron(start)) * t;
    // The interpolated point lies on the chord, so it is projected back to the arc, which also
    // chooses start and end anew.
    if (curved_) return GetClosestPositionOnSwipe(position, start, end);
    return position;
}

void SwipePath::SampleDrawnPath(std::vector<glm::vec2>& points, int arcSegments) const {
    points.clear();
    if (chevrons_.empty()) return;
    if (!curved_) {
        points.push_back(chevrons_.front());
        points.push_back(chevrons_.back());
        return;
    }
    // At least two steps, so the division below is never by zero and the arc gets a point between
    // its ends.
    const int steps = std::max(2, arcSegments);
    const float total = counterClockwise_ ? 180.0f : -180.0f;
    const glm::vec2 centre = Center();
    points.reserve(static_cast<std::size_t>(steps) + 1);
    for (int step = 0; step <= steps; ++step)
        points.push_back(centre + Rotate(radiusVector_, total * static_cast<float>(step) / static_cast<float>(steps)));
}

}  // namespace Kinetra::Gameplay::MoveTypes
