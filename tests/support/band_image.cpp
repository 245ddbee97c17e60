/*
 * Draws simple limb figures into a float RGB buffer, then turns that buffer into the 8-bit RGBA
 * pixels that tests read. Fill and DrawSegment touch only linear_; Expose carries it into pixels_
 * with light and noise, so shapes drawn by hand stay invisible until Expose runs. Paint does the
 * whole sequence itself. Expose leaves linear_ unchanged, so a second exposure starts from the
 * unlit drawing, not from the last result.
 */
#include "support/band_image.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

namespace Kinetra::Testing::Bands {
namespace {

using BodyTracking::BodyPointType;
using BodyTracking::TrackedSkeletalPoints;
using BodyTracking::UIPointType;

// Fraction of the forearm or shin, from the wrist or ankle, that the band covers.
constexpr float BandReach = 0.2f;
constexpr float LimbThickness = 14.0f;
// In pixels, like the limb's. Radius 8 against 7 covers the limb's full width with a pixel to
// spare on each side.
constexpr float BandThickness = 16.0f;

// Drops z, where StandingSkeleton keeps the confidence, so limbs are drawn however low it is.
glm::vec2 XY(const TrackedSkeletalPoints& skeleton, BodyPointType type) { return glm::vec2(skeleton.GetPoint(type)); }

}  // namespace

// The person faces the camera: left joints lie at larger x, and y grows downwards from head to
// feet. Joints reach 0.09 to either side of centerX.
TrackedSkeletalPoints StandingSkeleton(float centerX, float confidence) {
    TrackedSkeletalPoints skeleton;
    const auto set = [&](BodyPointType type, float dx, float y) {
        skeleton.SetPoint(type, glm::vec3(centerX + dx, y, confidence));
    };
    set(BodyPointType::Head, 0.0f, 0.18f);
    set(BodyPointType::LeftShoulder, 0.06f, 0.30f);
    set(BodyPointType::LeftElbow, 0.08f, 0.42f);
    set(BodyPointType::LeftHand, 0.09f, 0.55f);
    set(BodyPointType::RightShoulder, -0.06f, 0.30f);
    set(BodyPointType::RightElbow, -0.08f, 0.42f);
    set(BodyPointType::RightHand, -0.09f, 0.55f);
    set(BodyPointType::LeftHip, 0.04f, 0.56f);
    set(BodyPointType::LeftKnee, 0.045f, 0.72f);
    set(BodyPointType::LeftFoot, 0.05f, 0.90f);
    set(BodyPointType::RightHip, -0.04f, 0.56f);
    set(BodyPointType::RightKnee, -0.045f, 0.72f);
    set(BodyPointType::RightFoot, -0.05f, 0.90f);
    return skeleton;
}

// Pixels start opaque white. Expose writes only three channels of each, so alpha keeps this 255.
BandImage::BandImage(int width, int height)
    : width_(width), height_(height),
      pixels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 255),
      linear_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3, 0.0f) {}

void BandImage::Fill(const glm::vec3& color) {
    for (std::size_t index = 0; index < linear_.size(); index += 3) {
        linear_[index] = color.r;
        linear_[index + 1] = color.g;
        linear_[index + 2] = color.b;
    }
}

void BandImage::DrawSegment(glm::vec2 from, glm::vec2 to, float thickness, const glm::vec3& color) {
    const glm::vec2 scale(static_cast<float>(width_), static_cast<float>(height_));
    const glm::vec2 a = from * scale;
    const glm::vec2 b = to * scale;
    const float radius = thickness / 2.0f;
    // The box is clipped to the image, so a segment partly outside writes only valid indexes, and
    // one wholly outside gives an empty loop.
    const int minX = std::max(0, static_cast<int>(std::floor(std::min(a.x, b.x) - radius)));
    const int maxX = std::min(width_ - 1, static_cast<int>(std::ceil(std::max(a.x, b.x) + radius)));
    const int minY = std::max(0, static_cast<int>(std::floor(std::min(a.y, b.y) - radius)));
    const int maxY = std::min(height_ - 1, static_cast<int>(std::ceil(std::max(a.y, b.y) + radius)));
    const glm::vec2 along = b - a;
    // The floor avoids dividing by zero when both ends coincide; the segment is then a disc.
    const float lengthSquared = std::max(glm::dot(along, along), 1e-6f);
    for (int y = minY; y <= maxY; ++y)
        for (int x = minX; x <= maxX; ++x) {
            // Pixel (x, y) is sampled at (x, y): the finder's rounded positions land on pixel indexes.
            const glm::vec2 point(static_cast<float>(x), static_cast<float>(y));
            // Clamping t to the segment gives round ends, which reach one radius beyond each end
            // point.
            const float t = std::clamp(glm::dot(point - a, along) / lengthSquared, 0.0f, 1.0f);
            if (glm::length(point - (a + along * t)) > radius) continue;
            float* pixel = &linear_[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)) * 3];
            pixel[0] = color.r;
            pixel[1] = color.g;
            pixel[2] = color.b;
        }
}

void BandImage::Paint(std::span<const PaintedPerson> people, const Lighting& lighting, const Colors::BandColors& table,
                      const glm::vec3& skin, const glm::vec3& background) {
    Fill(background);
    // Later people are drawn over earlier ones, bands included.
    for (const auto& person : people) {
        const auto& s = person.skeleton;
        for (const auto [first, second, third] :
             {std::array{BodyPointType::LeftShoulder, BodyPointType::LeftElbow, BodyPointType::LeftHand},
              std::array{BodyPointType::RightShoulder, BodyPointType::RightElbow, BodyPointType::RightHand},
              std::array{BodyPointType::LeftHip, BodyPointType::LeftKnee, BodyPointType::LeftFoot},
              std::array{BodyPointType::RightHip, BodyPointType::RightKnee, BodyPointType::RightFoot}}) {
            DrawSegment(XY(s, first), XY(s, second), LimbThickness, skin);
            DrawSegment(XY(s, second), XY(s, third), LimbThickness, skin);
        }
        // Bands wait until all four limbs are drawn, or the person's own skin could cover them.
        // The cast below needs UIPointType values 0 to 3 to follow the order of `bands`.
        for (int limb = 0; limb < 4; ++limb) {
            const int colorIndex = person.bands[static_cast<std::size_t>(limb)];
            if (colorIndex < 0) continue;
            const auto type = static_cast<UIPointType>(limb);
            const glm::vec2 end = glm::vec2(s.GetPoint(type));
            const glm::vec2 joint = glm::vec2(s.GetPoint(TrackedSkeletalPoints::GetSupportingJointPointType(type)));
            // With the hand at y 0.55 and the elbow at 0.42, the band's segment runs from 0.55 to
            // 0.524.
            DrawSegment(end, end + (joint - end) * BandReach, BandThickness,
                        glm::vec3(table.GetColorFromCombinedIndex(colorIndex)));
        }
    }
    Expose(lighting);
}

void BandImage::Expose(const Lighting& lighting) {
    // The noise depends only on the seed and the position in the buffer, so equal drawings with
    // equal lighting give identical pixels.
    std::uint32_t state = lighting.seed * 2654435761u + 1u;
    for (std::size_t pixel = 0; pixel < linear_.size() / 3; ++pixel)
        for (std::size_t channel = 0; channel < 3; ++channel) {
            state = state * 1664525u + 1013904223u;
            // The top 24 bits fit a float exactly, giving 0 up to but not including 1.
            const float unit = static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
            const float value = linear_[pixel * 3 + channel] * lighting.brightness * 255.0f + (unit * 2.0f - 1.0f) * lighting.noise;
            // At brightness 1 and noise 2, a channel of 0.45 is 114.75 and ends between 113 and
            // 117. Overbright values clip at 255 instead of wrapping.
            pixels_[pixel * 4 + channel] = static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
        }
}

}  // namespace Kinetra::Testing::Bands
