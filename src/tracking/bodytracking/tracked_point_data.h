// A tracked limb end with its display data, filled by whoever draws it (the tracked skeleton renderer).
#pragma once

#include "tracking/bodytracking/tracked_point.h"

namespace Kinetra::Core::BodyTracking {

// Plain storage behind the ITrackedPoint interface: the drawing code fills it through the setters,
// and readers see the values through the overrides. The setters are independent of each other and
// check nothing, so related values must be set together by the caller.
class TrackedPointData : public Player::ITrackedPoint {
public:
    glm::vec2 NormalizedPosition() const override { return normalizedPosition; }
    UIPointType PointType() const override { return pointType; }
    Colors::ColorName ColorName() const override { return colorName; }
    int PlayerIndex() const override { return playerIndex; }
    bool HasTracking() const override { return hasTracking; }
    bool HasColorAssignment() const override { return hasColorAssignment; }

    void SetNormalizedPosition(const glm::vec2& position) { normalizedPosition = position; }
    void SetPointType(UIPointType type) { pointType = type; }
    void SetColorName(Colors::ColorName name) { colorName = name; }
    void SetPlayerIndex(int index) { playerIndex = index; }
    void SetHasTracking(bool value) { hasTracking = value; }
    void SetHasColorAssignment(bool value) { hasColorAssignment = value; }

private:
    glm::vec2 normalizedPosition{0.0f};
    UIPointType pointType = UIPointType::LeftHand;
    // Setting a colour does not raise hasColorAssignment, so White alone cannot tell an unassigned
    // limb end from one given that colour; readers need the flag.
    Colors::ColorName colorName = Colors::ColorName::White;
    int playerIndex = 0;
    // Starts as true, so a point that has no tracking must be marked so explicitly.
    bool hasTracking = true;
    bool hasColorAssignment = false;
};

}  // namespace Kinetra::Core::BodyTracking
