// The one path of a swipe, in play-canvas units: the chevrons laid out from the start S to the end E,
// straight or along the half circle about C = (S + E) / 2 (radius S - C, turned -180 degrees clockwise
// or +180 counter-clockwise; y up), and the projections that judge a limb against it. The chevrons,
// the drawn line and the judging all come from this one object, so what is drawn is what is judged.
//
// The formulas are the game's own and kept as they are, including the one in GetPositionForProgress
// that divides by N where GetSwipeProgress divides by N - 1: a dropped handle creeps back towards the
// start of its segment (all the way on the first) and settles at s(N - 1) / (N(N - 2)) on segment s.
#pragma once

#include <vector>

#include <glm/vec2.hpp>

namespace Kinetra::Gameplay::MoveTypes {

class SwipePath {
public:
    static constexpr float targetChevronSeparation = 15;  // play-canvas units

    // Both throw std::invalid_argument when start and end coincide (no path).
    void InitChevronsLinear(glm::vec2 start, glm::vec2 end);
    void InitChevronsCurved(glm::vec2 start, glm::vec2 end, bool counterClockwise);

    int ChevronCount() const { return static_cast<int>(chevrons_.size()); }
    const std::vector<glm::vec2>& Chevrons() const { return chevrons_; }
    glm::vec2 Chevron(int index) const { return chevrons_[static_cast<std::size_t>(index)]; }
    bool IsCurved() const { return curved_; }
    // Midpoint of the first and the last chevron (the circle's centre of a curved path).
    glm::vec2 Center() const;
    // Curved: from the centre to the start.
    glm::vec2 RadiusVector() const { return radiusVector_; }
    // Sum of the distances between consecutive chevrons.
    float TotalDistance() const { return totalDistance_; }

    // The point of the path nearest `position` (as the game projects it) and the chevrons around it.
    glm::vec2 GetClosestPositionOnSwipe(glm::vec2 position, int& start, int& end) const;
    float GetSwipeProgress(glm::vec2 positionOnSwipe, int start, int end) const;
    glm::vec2 GetPositionForProgress(float progress, int& start, int& end) const;
    void FixSegmentIndicies(int& start, int& end) const;

    // The drawn path into `points` (cleared first): the straight line, or the half circle in
    // `arcSegments` equal steps; every point lies on the judged path.
    void SampleDrawnPath(std::vector<glm::vec2>& points, int arcSegments) const;

private:
    glm::vec2 ClosestPositionOnLinearSwipe(glm::vec2 position, int& start, int& end) const;
    glm::vec2 ClosestPositionOnCurvedSwipe(glm::vec2 position, int& start, int& end) const;
    void Finish();

    std::vector<glm::vec2> chevrons_;
    bool curved_ = false;
    bool counterClockwise_ = false;
    glm::vec2 radiusVector_{0.0f};
    float totalDistance_ = 0;
};

// Projects `point` onto the segment from `from` to `to`: the offset is cut to the segment and is zero
// when it points backwards.
glm::vec2 ProjectOntoSegment(glm::vec2 point, glm::vec2 from, glm::vec2 to);

}  // namespace Kinetra::Gameplay::MoveTypes
