// Draws one simulated person from its pose: a clothed, shaded figure with a face, and the colour
// bands on its wrists and ankles, in painter's order (legs, feet, pelvis, torso, neck, head, arms over
// the torso, hands, bands). The figure's sizes follow its stature; its joints are the pose's joints.
#pragma once

#include "testing/simulation/look.h"
#include "testing/simulation/pose.h"
#include "testing/simulation/rgba_image.h"

namespace Kinetra::Testing::Simulation {

// A soft elliptical shadow on the floor line under the feet; paint every shadow before any figure.
void PaintFloorShadow(RgbaImage& image, const Pose& pose);

void PaintFigure(RgbaImage& image, const Pose& pose, const Look& look, const BandSet& bands);

// Where a limb's band is drawn: the band's centre and its length along the limb, in pixels.
struct BandPlacement {
    glm::vec2 centre{};
    glm::vec2 alongLimb{};  // unit vector from the wrist or ankle towards the elbow or knee
    float length = 0.0f;
    float width = 0.0f;
};

BandPlacement BandPlacementOf(const Pose& pose, Limb limb);

}  // namespace Kinetra::Testing::Simulation
