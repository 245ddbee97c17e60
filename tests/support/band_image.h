// Synthetic camera images for band tests: people as skin-toned limbs on a neutral background, with
// a short thick band of a chosen colour on each forearm and shin just above the wrist or ankle.
// Band colours are the table's nominal colours times a light factor (a camera's exposure), plus a
// little deterministic noise.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "bands/colors/band_colors.h"
#include "tracking/bodytracking/tracked_skeletal_points.h"

namespace Kinetra::Testing::Bands {

namespace BodyTracking = Core::BodyTracking;
namespace Colors = Core::Colors;

// A person standing with arms hanging, centred at x (normalised); every point has this confidence.
BodyTracking::TrackedSkeletalPoints StandingSkeleton(float centerX, float confidence = 0.9f);

// The band set each of two players wears, by combined colour index per limb end (UIPointType order).
inline constexpr std::array<int, 4> Player0Bands{0, 1, 4, 5};  // Red, Yellow, Pink, Purple
inline constexpr std::array<int, 4> Player1Bands{2, 3, 6, 7};  // LightGreen, DarkBlue, DarkGreen, LightBlue

struct PaintedPerson {
    BodyTracking::TrackedSkeletalPoints skeleton;
    // Combined colour index per limb end (UIPointType order); -1 leaves the limb bare.
    std::array<int, 4> bands{-1, -1, -1, -1};
};

struct Lighting {
    float brightness = 1.0f;  // factor on every channel of the bands, skin and background
    float noise = 2.0f;       // half range of the uniform per-channel noise, in 8-bit levels
    std::uint32_t seed = 1;
};

inline constexpr glm::vec3 NeutralBackground{0.45f, 0.45f, 0.43f};
inline constexpr glm::vec3 LightSkin{0.88f, 0.70f, 0.59f};

class BandImage {
public:
    BandImage(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }
    std::span<const std::uint8_t> Pixels() const { return pixels_; }
    std::vector<std::uint8_t>& MutablePixels() { return pixels_; }

    void Fill(const glm::vec3& color);
    // A segment of the given thickness in pixels between two normalised points.
    void DrawSegment(glm::vec2 from, glm::vec2 to, float thickness, const glm::vec3& color);
    // Limbs in skin, then the bands, all times the lighting; the background is painted first.
    void Paint(std::span<const PaintedPerson> people, const Lighting& lighting,
               const Colors::BandColors& table = Colors::BandColors::Instance(),
               const glm::vec3& skin = LightSkin, const glm::vec3& background = NeutralBackground);

    // Applies the lighting and noise to what was drawn since the last Fill (Paint does this itself).
    void Expose(const Lighting& lighting);

private:

    int width_;
    int height_;
    std::vector<std::uint8_t> pixels_;
    std::vector<float> linear_;
};

}  // namespace Kinetra::Testing::Bands
