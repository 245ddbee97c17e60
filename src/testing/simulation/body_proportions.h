// Proportions of the drawn figure, in units of its stature S with y up from the floor line and x
// towards the person's left (the image's right). Figures drawn this way were found reliably by the
// multi-person pose model (all joints within 20 px, keypoint scores above 0.3); flat silhouettes were not.
#pragma once

namespace Kinetra::Testing::Simulation::BodyProportions {

// Joints of the rest pose.
inline constexpr float NoseHeight = 0.912f;
inline constexpr float ShoulderHalfWidth = 0.105f;
inline constexpr float ShoulderHeight = 0.815f;
inline constexpr float HipHalfWidth = 0.062f;
inline constexpr float HipHeight = 0.52f;

// Segment lengths.
inline constexpr float UpperArmLength = 0.172f;
inline constexpr float ForearmLength = 0.150f;
inline constexpr float ThighLength = 0.245f;
inline constexpr float ShinLength = 0.245f;

// Diameters of the round-capped limbs.
inline constexpr float UpperArmDiameter = 0.058f;
inline constexpr float ForearmDiameter = 0.047f;
inline constexpr float ThighDiameter = 0.088f;
inline constexpr float ShinDiameter = 0.062f;
inline constexpr float NeckDiameter = 0.055f;
inline constexpr float PelvisDiameter = 0.095f;

// Shirt polygon, relative to the shoulders and hips along the torso's own axes.
inline constexpr float NeckBaseAboveShoulders = 0.035f;
inline constexpr float NeckBaseHalfWidth = 0.04f;
inline constexpr float ShoulderTopOutward = 0.01f;
inline constexpr float ShoulderTopUp = 0.022f;
inline constexpr float ArmpitOutward = 0.018f;
inline constexpr float ArmpitDown = 0.03f;
inline constexpr float HipCornerOutward = 0.035f;
// Short sleeves cover the top of the upper arm, so forearms show skin.
inline constexpr float SleeveFraction = 0.55f;
inline constexpr float SleeveDiameter = 0.068f;

// Hands and feet (ellipse semi-axes).
inline constexpr float HandLength = 0.05f;
inline constexpr float HandWidth = 0.027f;
inline constexpr float HandBeyondWrist = 0.045f;
inline constexpr float FootLength = 0.042f;
inline constexpr float FootHeight = 0.026f;
inline constexpr float FootBelowAnkle = 0.02f;
inline constexpr float FootOutward = 0.014f;

// Head: an ellipse whose centre stands this far above the nose.
inline constexpr float HeadAboveNose = 0.932f - NoseHeight;
inline constexpr float HeadRadiusX = 0.05f;
inline constexpr float HeadRadiusY = 0.066f;
inline constexpr float HairRaise = 0.012f;

// Bands: flat rings across the limb (round blobs pulled the detected ankles up).
inline constexpr float BandLength = 0.024f;
inline constexpr float BandWidthFactor = 1.15f;
inline constexpr float WristBandOffset = 0.02f;
inline constexpr float AnkleBandOffset = 0.035f;

// Shading: brightness = (1 - k) + k * sqrt(d / dMax), d the distance to the part's own edge.
inline constexpr float BodyShading = 0.45f;

}  // namespace Kinetra::Testing::Simulation::BodyProportions
