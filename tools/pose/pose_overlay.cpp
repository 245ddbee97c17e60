/*
 * Paints tracked skeletons straight into the pixels of an RGBA image on the CPU. Points arrive as
 * fractions of the image size, with a confidence in z, and are scaled to pixels before drawing.
 * Bones and joints both end up as filled discs, and these overwrite what was there, so drawing
 * order decides what stays visible: bones first, then joints, then the next person on top.
 */
#include "pose_overlay.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "tracking/bodytracking/skeleton_bones.h"

namespace Kinetra::Tools {

namespace {

using Core::BodyTracking::BodyPointType;
using Core::BodyTracking::TrackedSkeletalPoints;

using Core::BodyTracking::SkeletonBones;

constexpr std::array<std::array<std::uint8_t, 3>, 6> PersonColours{{
    {255, 64, 64}, {64, 160, 255}, {64, 220, 96}, {255, 200, 40}, {220, 80, 255}, {40, 230, 230}}};

void Dot(Engine::PixelImage& image, float centreX, float centreY, float radius, const std::array<std::uint8_t, 3>& colour) {
    const int left = std::max(0, static_cast<int>(std::floor(centreX - radius)));
    const int right = std::min(image.width - 1, static_cast<int>(std::ceil(centreX + radius)));
    const int top = std::max(0, static_cast<int>(std::floor(centreY - radius)));
    const int bottom = std::min(image.height - 1, static_cast<int>(std::ceil(centreY + radius)));
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) {
            // Distance is measured from the pixel's centre, hence the 0.5. With centre (10, 10)
            // and radius 0.75, the four pixels around that corner are painted.
            const float dx = static_cast<float>(x) + 0.5f - centreX, dy = static_cast<float>(y) + 0.5f - centreY;
            if (dx * dx + dy * dy > radius * radius) continue;
            std::uint8_t* pixel = image.Pixel(x, y);
            std::copy(colour.begin(), colour.end(), pixel);
            pixel[3] = 255;
        }
}

glm::vec2 ToPixels(const Engine::PixelImage& image, const glm::vec3& point) {
    return {point.x * static_cast<float>(image.width), point.y * static_cast<float>(image.height)};
}

}  // namespace

void DrawSkeletons(Engine::PixelImage& image, const Core::BodyTracking::SkeletonArray& skeletons) {
    if (image.Empty()) return;
    // Scales with the shorter side: 1080 pixels give 5.4, and below 300 the floor of 1.5 applies.
    const float thickness = std::max(1.5f, static_cast<float>(std::min(image.width, image.height)) / 200.0f);
    for (std::size_t person = 0; person < skeletons.size(); ++person) {
        const auto& colour = PersonColours[person % PersonColours.size()];
        const TrackedSkeletalPoints& skeleton = skeletons[person];
        for (const auto& [from, to] : SkeletonBones) {
            const glm::vec3& start = skeleton.GetPoint(from);
            const glm::vec3& end = skeleton.GetPoint(to);
            if (start.z < OverlayMinimumConfidence || end.z < OverlayMinimumConfidence) continue;
            const glm::vec2 a = ToPixels(image, start), b = ToPixels(image, end);
            const float length = std::hypot(b.x - a.x, b.y - a.y);
            // Spacing stays below the thickness, so neighbouring dots overlap: a length of 100 at
            // thickness 5.4 gives 37 steps. The minimum of 1 prevents a division by zero when both
            // ends coincide.
            const int steps = std::max(1, static_cast<int>(length / (thickness * 0.5f)));
            // Dots along the bone: thick lines without a rasteriser.
            for (int step = 0; step <= steps; ++step) {
                const float t = static_cast<float>(step) / static_cast<float>(steps);
                Dot(image, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, thickness * 0.5f, colour);
            }
        }
        for (const glm::vec3& point : skeleton.Points()) {
            if (point.z < OverlayMinimumConfidence) continue;
            const glm::vec2 centre = ToPixels(image, point);
            // The larger white disc goes first, leaving a white rim around the coloured one.
            Dot(image, centre.x, centre.y, thickness * 1.6f, {255, 255, 255});
            Dot(image, centre.x, centre.y, thickness, colour);
        }
    }
}

}  // namespace Kinetra::Tools
