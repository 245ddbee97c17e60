// Rasterising the figure's shapes: one pass over each shape's bounding box with a distance function.
#include "testing/simulation/shape_painter.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstdint>

#include <glm/geometric.hpp>

namespace Kinetra::Testing::Simulation {

namespace {

// A shape's outline box in pixel coordinates. It may reach outside the image and needs no margin,
// because FillShape adds the margin and clips.
struct Bounds {
    glm::vec2 minimum{};
    glm::vec2 maximum{};
};

// Twice the signed area of the triangle (origin, a, b). Swapping the arguments flips the sign,
// which is what lets ConvexPolygon tell the winding of its corners.
float Cross(const glm::vec2 a, const glm::vec2 b) { return a.x * b.y - a.y * b.x; }

// Calls shade(pixel, innerDistance) for the pixels whose centre lies within half a pixel of the shape;
// innerDistance(point) is positive inside, negative outside, in pixels.
template <typename InnerDistance>
void FillShape(RgbaImage& image, const Bounds& bounds, const float maximumDistance, const Rgb color, const float shading,
               const InnerDistance& innerDistance) {
    // The extra pixel on every side makes room for the soft edge, which reaches half a pixel past
    // the outline. Clipping to the image lets a shape hang over the border, and one wholly outside
    // gives an empty range and draws nothing.
    const int left = std::max(0, static_cast<int>(std::floor(bounds.minimum.x - 1.0f)));
    const int top = std::max(0, static_cast<int>(std::floor(bounds.minimum.y - 1.0f)));
    const int right = std::min(image.width - 1, static_cast<int>(std::ceil(bounds.maximum.x + 1.0f)));
    const int bottom = std::min(image.height - 1, static_cast<int>(std::ceil(bounds.maximum.y + 1.0f)));
    // A shape with almost no depth gets 0 here instead of a division by zero. Its depth is then 0
    // everywhere, so it is drawn evenly at brightness 1 - shading.
    const float inverseMaximum = maximumDistance > 1e-3f ? 1.0f / maximumDistance : 0.0f;
    const std::array<float, 3> base{static_cast<float>(color.red), static_cast<float>(color.green), static_cast<float>(color.blue)};
    for (int y = top; y <= bottom; ++y) {
        std::uint8_t* pixel = image.Pixel(left, y);
        for (int x = left; x <= right; ++x, pixel += 4) {
            // Distances are measured at the pixel's centre, hence the half. The polygon, capsule
            // and ellipse code all rely on this convention.
            const float distance = innerDistance(glm::vec2{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f});
            // A centre exactly on the outline is half covered. At 0.25 pixels inside, coverage is
            // 0.75; from 0.5 inside it is full, and from 0.5 outside the pixel is left untouched.
            const float coverage = std::clamp(distance + 0.5f, 0.0f, 1.0f);
            if (coverage <= 0.0f) continue;
            const float depth = std::clamp(distance * inverseMaximum, 0.0f, 1.0f);
            // The square root makes brightness climb steeply near the edge and level off towards
            // the middle. With shading 0.4, a depth of 0.25 gives 0.6 + 0.4 * 0.5 = 0.8, and a
            // depth of 1 gives the full colour.
            const float brightness = (1.0f - shading) + shading * std::sqrt(depth);
            for (int channel = 0; channel < 3; ++channel) {
                const float target = std::min(base[static_cast<std::size_t>(channel)] * brightness, 255.0f);
                const float current = static_cast<float>(pixel[channel]);
                // Blends over what is already there, so shapes drawn later cover earlier ones. The
                // added 0.5 rounds to nearest: from 100 to a target of 200 at coverage 0.75 gives
                // 175.5, stored as 175.
                pixel[channel] = static_cast<std::uint8_t>(current + (target - current) * coverage + 0.5f);
            }
            pixel[3] = 255;
        }
    }
}

}  // namespace

void ShapePainter::Capsule(const glm::vec2 from, const glm::vec2 to, const float radius, const Rgb color, const float shading) const {
    const Bounds bounds{glm::min(from, to) - radius, glm::max(from, to) + radius};
    const glm::vec2 segment = to - from;
    // The floor avoids dividing by zero when both ends coincide. The segment is then zero, so
    // `along` is 0 and the capsule becomes a disc of `radius`.
    const float lengthSquared = std::max(glm::dot(segment, segment), 1e-6f);
    FillShape(image_, bounds, radius, color, shading, [&](const glm::vec2 point) {
        const glm::vec2 offset = point - from;
        // Projects the point onto the segment and clamps to its ends, which is what forms the
        // round caps. For a segment from (0, 0) to (10, 0) with radius 3, the point (4, 2) gives
        // along 0.4 and distance 1; (12, 0) clamps to the far end and also gives 1.
        const float along = std::clamp(glm::dot(offset, segment) / lengthSquared, 0.0f, 1.0f);
        return radius - glm::length(offset - segment * along);
    });
}

void ShapePainter::Ellipse(const glm::vec2 centre, const glm::vec2 axis, const float radiusAlong, const float radiusAcross,
                           const Rgb color, const float shading) const {
    // A square box of the larger radius holds the ellipse at any rotation, at the cost of visiting
    // some pixels outside it.
    const float reach = std::max(radiusAlong, radiusAcross);
    const Bounds bounds{centre - reach, centre + reach};
    const glm::vec2 across{-axis.y, axis.x};
    const glm::vec2 radii{radiusAlong, radiusAcross};
    const float smallest = std::min(radiusAlong, radiusAcross);
    FillShape(image_, bounds, smallest, color, shading, [&](const glm::vec2 point) {
        const glm::vec2 offset = point - centre;
        // Coordinates in the ellipse's own frame. They are true pixel lengths only because `axis`
        // has length 1; any other length would scale the shape.
        const glm::vec2 local{glm::dot(offset, axis), glm::dot(offset, across)};
        // First-order distance to the rim: the implicit function over its gradient.
        const float scaled = glm::length(local / radii);
        // `scaled` is 1 on the rim, and its own gradient has length gradient / scaled, which gives
        // the formula below. For a circle of radius 10 and a point 8 from the centre, 0.8 * 0.2 /
        // 0.08 = 2, the exact distance.
        const float gradient = glm::length(local / (radii * radii));
        // At the centre the gradient vanishes and the quotient would be 0 / 0, so the greatest
        // depth is returned directly.
        if (gradient < 1e-6f) return smallest;
        // The estimate overshoots deep inside a long ellipse. With radii 20 and 10, a point 2
        // along the long axis gives 0.1 * 0.9 / 0.005 = 18, which is cut to 10, the maximum passed
        // to FillShape.
        return std::min(scaled * (1.0f - scaled) / gradient, smallest);
    });
}

void ShapePainter::ConvexPolygon(const std::span<const glm::vec2> corners, const Rgb color, const float shading) const {
    constexpr std::size_t maximumCorners = 16;
    assert(corners.size() >= 3 && corners.size() <= maximumCorners && "ConvexPolygon takes 3 to 16 corners");
    const std::size_t count = std::min(corners.size(), maximumCorners);
    float twiceArea = 0.0f;
    Bounds bounds{corners[0], corners[0]};
    glm::vec2 centroid{};
    for (std::size_t index = 0; index < count; ++index) {
        // The shoelace sum; the modulo closes the outline from the last corner to the first. The
        // square (0,0), (4,0), (4,4), (0,4) sums to 32, and to -32 in reverse order.
        twiceArea += Cross(corners[index], corners[(index + 1) % count]);
        bounds.minimum = glm::min(bounds.minimum, corners[index]);
        bounds.maximum = glm::max(bounds.maximum, corners[index]);
        centroid += corners[index];
    }
    centroid /= static_cast<float>(count);
    // Inward normals of the edges, so each edge gives a signed distance; inside is the minimum over edges.
    std::array<glm::vec2, maximumCorners> normals{};
    std::array<float, maximumCorners> offsets{};
    const float winding = twiceArea >= 0.0f ? 1.0f : -1.0f;
    for (std::size_t index = 0; index < count; ++index) {
        const glm::vec2 edge = corners[(index + 1) % count] - corners[index];
        const float length = std::max(glm::length(edge), 1e-6f);
        // Turning an edge by 90 degrees points inward for a positive area, and `winding` flips it
        // for the other order. In that square the edge (4, 0) gets the normal (0, 1).
        normals[index] = winding * glm::vec2{-edge.y, edge.x} / length;
        offsets[index] = glm::dot(normals[index], corners[index]);
    }
    const auto innerDistance = [&](const glm::vec2 point) {
        // Starts above any real distance so the first edge replaces it. A negative value for a
        // single edge is enough to put the point outside, which holds only for convex outlines.
        float distance = 1e9f;
        for (std::size_t index = 0; index < count; ++index) distance = std::min(distance, glm::dot(normals[index], point) - offsets[index]);
        return distance;
    };
    // The mean of the corners stands in for the deepest point. Pixels that lie deeper still are
    // clamped to full brightness by FillShape.
    FillShape(image_, bounds, innerDistance(centroid), color, shading, innerDistance);
}

void ShapePainter::SoftShadow(const glm::vec2 centre, const float radiusX, const float radiusY, const float darkness) const {
    const int left = std::max(0, static_cast<int>(std::floor(centre.x - radiusX)));
    const int right = std::min(image_.width - 1, static_cast<int>(std::ceil(centre.x + radiusX)));
    const int top = std::max(0, static_cast<int>(std::floor(centre.y - radiusY)));
    const int bottom = std::min(image_.height - 1, static_cast<int>(std::ceil(centre.y + radiusY)));
    for (int y = top; y <= bottom; ++y) {
        std::uint8_t* pixel = image_.Pixel(left, y);
        for (int x = left; x <= right; ++x, pixel += 4) {
            const float dx = (static_cast<float>(x) + 0.5f - centre.x) / radiusX;
            const float dy = (static_cast<float>(y) + 0.5f - centre.y) / radiusY;
            // Runs from 1 at the centre to 0 on the rim. Squaring it below lets the shadow fade
            // out without a visible border: halfway out, rim is 0.75, so darkness 0.5 multiplies
            // the colour by about 0.72.
            const float rim = 1.0f - (dx * dx + dy * dy);
            if (rim <= 0.0f) continue;
            const float factor = 1.0f - darkness * rim * rim;
            // Multiplies what is already in the image and leaves alpha alone, so a shape drawn
            // afterwards is not darkened.
            for (int channel = 0; channel < 3; ++channel) pixel[channel] = static_cast<std::uint8_t>(static_cast<float>(pixel[channel]) * factor);
        }
    }
}

// Blurs along rows into `scratch`, then along columns back into `image`, which equals a 3 by 3
// kernel at less cost. The two must be different images, since each pass needs neighbours that
// have not been overwritten.
void BlurSlightly(RgbaImage& image, RgbaImage& scratch) {
    // Weights of a Gaussian with sigma 0.7 over three taps, in 256ths: 54, 148, 54.
    constexpr unsigned side = 54;
    // The weights add up to 256, so flat areas keep their value and full alpha stays 255. Adding
    // 128 before the shift rounds to nearest.
    constexpr unsigned centre = 256 - 2 * side;
    const int width = image.width;
    const int height = image.height;
    // The edge code below reads a neighbouring pixel, so an image less than two pixels wide or
    // high is left as it is.
    if (width < 2 || height < 2) return;
    scratch.Resize(width, height);
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    // Branch-free inner loops so the compiler can vectorise them; the edge pixels repeat themselves.
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* source = image.Pixel(0, y);
        std::uint8_t* target = scratch.Pixel(0, y);
        for (std::size_t byte = 0; byte < 4; ++byte) {
            target[byte] = static_cast<std::uint8_t>((side * source[byte] + centre * source[byte] + side * source[byte + 4] + 128) >> 8);
            const std::size_t last = stride - 4 + byte;
            target[last] = static_cast<std::uint8_t>((side * source[last - 4] + centre * source[last] + side * source[last] + 128) >> 8);
        }
        for (std::size_t byte = 4; byte < stride - 4; ++byte) {
            target[byte] = static_cast<std::uint8_t>((side * (source[byte - 4] + source[byte + 4]) + centre * source[byte] + 128) >> 8);
        }
    }
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* above = scratch.Pixel(0, std::max(y - 1, 0));
        const std::uint8_t* row = scratch.Pixel(0, y);
        const std::uint8_t* below = scratch.Pixel(0, std::min(y + 1, height - 1));
        std::uint8_t* target = image.Pixel(0, y);
        for (std::size_t byte = 0; byte < stride; ++byte) {
            target[byte] = static_cast<std::uint8_t>((side * (above[byte] + below[byte]) + centre * row[byte] + 128) >> 8);
        }
    }
}

}  // namespace Kinetra::Testing::Simulation
