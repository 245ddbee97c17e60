// The figure: body parts as shaded capsules, ellipses and a shirt polygon; a face with features,
// which the pose model needs to tell a person's front (and so left from right).
#include "testing/simulation/figure_painter.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <glm/geometric.hpp>

#include "testing/simulation/body_proportions.h"
#include "testing/simulation/shape_painter.h"

namespace Kinetra::Testing::Simulation {

namespace {

namespace Proportions = BodyProportions;

// Paints a posed person back to front from simple shapes, each later shape covering what lies
// beneath it. PaintFigure derives one TorsoFrame from the shoulders and hips and hands it to the
// torso, neck and head, so that they lean together, while arms, hands and bands follow their own
// joints and the feet stay level in the image. Part sizes are fractions of the stature, so a
// figure scales as a whole. BandPlacementOf gives callers the same placement that PaintFigure
// draws a band with.
constexpr float FaceShading = 0.35f;
constexpr float HairShading = 0.4f;

// Clamps before the cast, because converting an out-of-range float to a byte is undefined. The
// cast drops the fraction: 225 * 0.9 = 202.5 becomes 202.
Rgb Scaled(const Rgb color, const float factor) {
    const auto channel = [factor](const std::uint8_t value) {
        return static_cast<std::uint8_t>(std::clamp(static_cast<float>(value) * factor, 0.0f, 255.0f));
    };
    return {channel(color.red), channel(color.green), channel(color.blue)};
}

// Normalises a vector, or returns the fallback when the length is 1e-5 or less, as when two joints
// coincide; dividing by zero there would spread NaN into the points built from the result. The
// fallback is returned as it is, so callers pass a unit vector.
glm::vec2 UnitOr(const glm::vec2 vector, const glm::vec2 fallback) {
    const float length = glm::length(vector);
    return length > 1e-5f ? vector / length : fallback;
}

// The torso's own axes in the image: `across` points to the person's left (the image's right),
// `up` from the hips towards the shoulders.
struct TorsoFrame {
    glm::vec2 across{1.0f, 0.0f};
    glm::vec2 up{0.0f, -1.0f};
    float stature = 0.0f;

    // Turns a step in statures into pixels along the torso's axes. With a stature of 400 and an
    // upright torso, Offset(0.02, 0.01) is (8, -4): right and up in the image, since y grows
    // downwards.
    glm::vec2 Offset(const float outward, const float upward) const { return stature * (outward * across + upward * up); }
};

// The two axes are measured separately, `up` from hips to shoulders and `across` along the
// shoulder line, so they need not be at right angles when the shoulders tilt.
TorsoFrame TorsoFrameOf(const Pose& pose) {
    const glm::vec2 shoulderCentre = 0.5f * (pose[Joint::LeftShoulder] + pose[Joint::RightShoulder]);
    const glm::vec2 hipCentre = 0.5f * (pose[Joint::LeftHip] + pose[Joint::RightHip]);
    TorsoFrame frame;
    frame.up = UnitOr(shoulderCentre - hipCentre, {0.0f, -1.0f});
    // When the shoulders coincide, `across` becomes `up` turned a quarter: up (0, -1) gives (1,
    // 0), the image's right. This needs `up` to be set first.
    frame.across = UnitOr(pose[Joint::LeftShoulder] - pose[Joint::RightShoulder], {-frame.up.y, frame.up.x});
    frame.stature = pose.placement.stature;
    return frame;
}

float OutwardSign(const Side side) { return side == Side::Left ? 1.0f : -1.0f; }

void PaintLeg(const ShapePainter& painter, const Pose& pose, const Limb limb, const Look& look, const float stature) {
    const LimbJoints joints = JointsOf(limb);
    painter.Capsule(pose[joints.root], pose[joints.middle], 0.5f * stature * Proportions::ThighDiameter, look.trousers, Proportions::BodyShading);
    painter.Capsule(pose[joints.middle], pose[joints.end], 0.5f * stature * Proportions::ShinDiameter, look.trousers, Proportions::BodyShading);
}

// The offset and the ellipse's axis are in image axes, not along the shin, so the foot stays level
// however the leg is bent. OutwardSign mirrors the sideways shift: right in the image for the left
// foot, left for the right one.
void PaintFoot(const ShapePainter& painter, const Pose& pose, const Limb limb, const Look& look, const float stature) {
    const glm::vec2 centre = pose[JointsOf(limb).end]
        + stature * glm::vec2{OutwardSign(SideOf(limb)) * Proportions::FootOutward, Proportions::FootBelowAnkle};
    painter.Ellipse(centre, {1.0f, 0.0f}, stature * Proportions::FootLength, stature * Proportions::FootHeight, look.shoes, Proportions::BodyShading);
}

void PaintTorso(const ShapePainter& painter, const Pose& pose, const TorsoFrame& frame, const Look& look) {
    const glm::vec2 shoulderCentre = 0.5f * (pose[Joint::LeftShoulder] + pose[Joint::RightShoulder]);
    const glm::vec2 neckBase = shoulderCentre + frame.Offset(0.0f, Proportions::NeckBaseAboveShoulders);
    // The corners run once round the outline, from the left of the neck down the left side and up
    // the right. Keep that order, as a swapped pair would make the outline cross itself.
    // Right-hand corners negate the outward part to mirror the left.
    const std::array<glm::vec2, 8> shirt{
        neckBase + frame.Offset(Proportions::NeckBaseHalfWidth, 0.0f),
        pose[Joint::LeftShoulder] + frame.Offset(Proportions::ShoulderTopOutward, Proportions::ShoulderTopUp),
        pose[Joint::LeftShoulder] + frame.Offset(Proportions::ArmpitOutward, -Proportions::ArmpitDown),
        pose[Joint::LeftHip] + frame.Offset(Proportions::HipCornerOutward, 0.0f),
        pose[Joint::RightHip] + frame.Offset(-Proportions::HipCornerOutward, 0.0f),
        pose[Joint::RightShoulder] + frame.Offset(-Proportions::ArmpitOutward, -Proportions::ArmpitDown),
        pose[Joint::RightShoulder] + frame.Offset(-Proportions::ShoulderTopOutward, Proportions::ShoulderTopUp),
        neckBase + frame.Offset(-Proportions::NeckBaseHalfWidth, 0.0f),
    };
    painter.ConvexPolygon(shirt, look.shirt, Proportions::BodyShading);
}

void PaintNeck(const ShapePainter& painter, const Pose& pose, const TorsoFrame& frame, const Look& look) {
    const glm::vec2 shoulderCentre = 0.5f * (pose[Joint::LeftShoulder] + pose[Joint::RightShoulder]);
    // Starts 0.01 of the stature lower than the shirt's neck edge, so that the neck overlaps the
    // shirt and no gap shows between them. The other end runs up to the nose, where the head,
    // painted next, covers it.
    const glm::vec2 neckBase = shoulderCentre + frame.Offset(0.0f, Proportions::NeckBaseAboveShoulders - 0.01f);
    painter.Capsule(neckBase, pose[Joint::Nose], 0.5f * frame.stature * Proportions::NeckDiameter, Scaled(look.skin, 0.9f), Proportions::BodyShading);
}

// Builds the head from back to front: hair, ears, face, fringe, then the features. The features
// are placed through the torso's frame, so the face tilts with the torso; the head has no rotation
// of its own.
void PaintHead(const ShapePainter& painter, const Pose& pose, const TorsoFrame& frame, const Look& look) {
    const float stature = frame.stature;
    const glm::vec2 centre = pose[Joint::Nose] + frame.Offset(0.0f, Proportions::HeadAboveNose);
    // Face features in head units: (towards the person's left, up) from the head's centre.
    const auto at = [&](const float outward, const float upward) { return centre + frame.Offset(outward, upward); };
    const auto size = [stature](const float length) { return stature * length; };
    const Rgb featureDark{40, 28, 24};

    // Slightly larger than the face and raised, so that a rim of hair stays visible once the face
    // ellipse is painted over it.
    painter.Ellipse(at(0.0f, Proportions::HairRaise), frame.across, size(Proportions::HeadRadiusX + 0.006f),
                    size(Proportions::HeadRadiusY + 0.004f), look.hair, HairShading);
    // The ears are centred near the face's side edges and painted before it, so the face hides
    // their inner part.
    for (const float side : {1.0f, -1.0f}) {
        painter.Ellipse(at(side * Proportions::HeadRadiusX, -0.006f), frame.across, size(0.011f), size(0.018f), Scaled(look.skin, 0.92f),
                        Proportions::BodyShading);
    }
    painter.Ellipse(centre, frame.across, size(Proportions::HeadRadiusX), size(Proportions::HeadRadiusY), look.skin, FaceShading);
    painter.Ellipse(at(0.0f, 0.05f), frame.across, size(0.047f), size(0.024f), look.hair, HairShading);
    // Each pass paints the white of an eye, then the pupil over it, then the eyebrow. `side`
    // mirrors the positions: at a stature of 400 the eyes lie 8 pixels either side of the middle
    // line.
    for (const float side : {1.0f, -1.0f}) {
        painter.Ellipse(at(side * 0.02f, 0.008f), frame.across, size(0.011f), size(0.0065f), Rgb{245, 245, 240}, 0.1f);
        painter.Ellipse(at(side * 0.02f, 0.007f), frame.across, size(0.0048f), size(0.0048f), featureDark, 0.0f);
        painter.Capsule(at(side * 0.011f, 0.021f), at(side * 0.031f, 0.024f), size(0.0032f), Scaled(look.hair, 0.8f), 0.0f);
    }
    painter.Ellipse(at(0.0f, -0.011f), frame.across, size(0.0075f), size(0.012f), Scaled(look.skin, 0.82f), 0.3f);
    painter.Capsule(at(-0.013f, -0.036f), at(0.013f, -0.036f), size(0.0036f), Rgb{150, 62, 62}, 0.0f);
}

void PaintArm(const ShapePainter& painter, const Pose& pose, const Limb limb, const Look& look, const float stature) {
    const LimbJoints joints = JointsOf(limb);
    const glm::vec2 shoulder = pose[joints.root];
    const glm::vec2 elbow = pose[joints.middle];
    painter.Capsule(shoulder, elbow, 0.5f * stature * Proportions::UpperArmDiameter, look.skin, Proportions::BodyShading);
    painter.Capsule(elbow, pose[joints.end], 0.5f * stature * Proportions::ForearmDiameter, look.skin, Proportions::BodyShading);
    // The sleeve covers the first SleeveFraction of the way from shoulder to elbow. It is painted
    // after the bare arm, which would otherwise hide it.
    const glm::vec2 sleeveEnd = shoulder + Proportions::SleeveFraction * (elbow - shoulder);
    painter.Capsule(shoulder, sleeveEnd, 0.5f * stature * Proportions::SleeveDiameter, look.shirt, Proportions::BodyShading);
}

void PaintHand(const ShapePainter& painter, const Pose& pose, const Limb limb, const Look& look, const float stature) {
    const LimbJoints joints = JointsOf(limb);
    const glm::vec2 wrist = pose[joints.end];
    // The hand continues the line of the forearm past the wrist; when elbow and wrist coincide it
    // points down the image.
    const glm::vec2 direction = UnitOr(wrist - pose[joints.middle], {0.0f, 1.0f});
    painter.Ellipse(wrist + stature * Proportions::HandBeyondWrist * direction, direction, stature * Proportions::HandLength,
                    stature * Proportions::HandWidth, look.skin, Proportions::BodyShading);
}

}  // namespace

BandPlacement BandPlacementOf(const Pose& pose, const Limb limb) {
    const LimbJoints joints = JointsOf(limb);
    const float stature = pose.placement.stature;
    const bool arm = IsArm(limb);
    const float offset = arm ? Proportions::WristBandOffset : Proportions::AnkleBandOffset;
    const float diameter = arm ? Proportions::ForearmDiameter : Proportions::ShinDiameter;
    BandPlacement band;
    // Points from the limb's end back towards its middle joint, so positive distances move up the
    // limb, away from the hand or foot.
    band.alongLimb = UnitOr(pose[joints.middle] - pose[joints.end], {0.0f, -1.0f});
    band.length = stature * Proportions::BandLength;
    band.width = stature * diameter * Proportions::BandWidthFactor;
    // The offset is measured to the band's nearer edge, hence the added half length. With an
    // offset of 8 pixels and a length of 20, the centre lies 18 pixels from the joint and the band
    // covers 8 to 28.
    band.centre = pose[joints.end] + (stature * offset + 0.5f * band.length) * band.alongLimb;
    return band;
}

void PaintFloorShadow(RgbaImage& image, const Pose& pose) {
    const float stature = pose.placement.stature;
    const float feetApart = std::abs(pose[Joint::LeftAnkle].x - pose[Joint::RightAnkle].x);
    // The height comes from the placement's floor, not from the ankles, so a lifted foot leaves
    // the shadow on the floor.
    const glm::vec2 centre{0.5f * (pose[Joint::LeftAnkle].x + pose[Joint::RightAnkle].x), pose.placement.floor.y};
    // The shadow widens with the stance but has a minimum. At a stature of 400 the minimum is 68;
    // feet 100 pixels apart give 50 + 36 = 86, and the stance takes over beyond 64 pixels.
    ShapePainter(image).SoftShadow(centre, std::max(0.17f * stature, 0.5f * feetApart + 0.09f * stature), 0.03f * stature, 0.35f);
}

void PaintFigure(RgbaImage& image, const Pose& pose, const Look& look, const BandSet& bands) {
    const ShapePainter painter(image);
    const TorsoFrame frame = TorsoFrameOf(pose);
    const float stature = frame.stature;
    constexpr std::array<Limb, 2> arms{Limb::LeftArm, Limb::RightArm};
    constexpr std::array<Limb, 2> legs{Limb::LeftLeg, Limb::RightLeg};

    for (const Limb leg : legs) PaintLeg(painter, pose, leg, look, stature);
    // A separate loop, so that neither foot is hidden by the other leg; the hands below are split
    // from the arms for the same reason.
    for (const Limb leg : legs) PaintFoot(painter, pose, leg, look, stature);
    // Joins the tops of the thighs; it must come after the legs and before the shirt, which
    // overlaps it.
    painter.Capsule(pose[Joint::LeftHip], pose[Joint::RightHip], 0.5f * stature * Proportions::PelvisDiameter, look.trousers, Proportions::BodyShading);
    PaintTorso(painter, pose, frame, look);
    PaintNeck(painter, pose, frame, look);
    PaintHead(painter, pose, frame, look);
    for (const Limb arm : arms) PaintArm(painter, pose, arm, look, stature);
    for (const Limb arm : arms) PaintHand(painter, pose, arm, look, stature);
    // Bands come last, so no part of this figure covers them, even with an arm held across the
    // body.
    for (const Limb limb : {Limb::LeftArm, Limb::RightArm, Limb::LeftLeg, Limb::RightLeg}) {
        if (!bands[limb]) continue;
        const BandPlacement band = BandPlacementOf(pose, limb);
        const glm::vec2 along = 0.5f * band.length * band.alongLimb;
        // `along` turned a quarter, scaled to half the band's width; adding and subtracting the
        // two half vectors gives the corners in order round the rectangle.
        const glm::vec2 across = 0.5f * band.width * glm::vec2{-band.alongLimb.y, band.alongLimb.x};
        const std::array<glm::vec2, 4> ring{band.centre - along - across, band.centre + along - across, band.centre + along + across,
                                            band.centre - along + across};
        painter.ConvexPolygon(ring, bands[limb]->color, 0.0f);
    }
}

}  // namespace Kinetra::Testing::Simulation
