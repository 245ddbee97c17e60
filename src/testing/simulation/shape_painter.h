// Anti-aliased filled shapes on an RGBA image, each shaded by its distance to its own edge:
// brightness = (1 - shading) + shading * sqrt(d / dMax), so parts look round rather than flat.
// Coverage comes from the same distance, so edges are one pixel soft.
#pragma once

#include <span>

#include <glm/vec2.hpp>

#include "testing/simulation/rgba_image.h"

namespace Kinetra::Testing::Simulation {

class ShapePainter {
public:
    explicit ShapePainter(RgbaImage& image) : image_(image) {}

    // A segment with round caps of `radius`.
    void Capsule(glm::vec2 from, glm::vec2 to, float radius, Rgb color, float shading) const;
    // An ellipse whose `radiusAlong` lies along the unit vector `axis`.
    void Ellipse(glm::vec2 centre, glm::vec2 axis, float radiusAlong, float radiusAcross, Rgb color, float shading) const;
    // A convex polygon, corners in either winding order (at most 16 corners).
    void ConvexPolygon(std::span<const glm::vec2> corners, Rgb color, float shading) const;
    // Darkens an axis-aligned ellipse smoothly, by `darkness` at the centre and not at all at the rim.
    void SoftShadow(glm::vec2 centre, float radiusX, float radiusY, float darkness) const;

private:
    RgbaImage& image_;
};

// A light Gaussian blur (sigma about 0.7 px) over the whole image, through `scratch` (resized as needed).
void BlurSlightly(RgbaImage& image, RgbaImage& scratch);

}  // namespace Kinetra::Testing::Simulation
