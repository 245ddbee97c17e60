// How well the colour table tells bands apart, measured as the band finder measures: the effective
// distance sqrt(d^2 / tolerance) in CIELAB between a camera-like sample and a band's light-adjusted
// reference. A sample is the colour times an exposure, clipped and quantised to 8 bits.
#pragma once

#include <array>

#include <glm/vec3.hpp>

#include "bands/colors/band_colors.h"

namespace Kinetra::Testing::Bands {

// The light changes a band must survive: half to 1.4 times normal exposure.
inline constexpr std::array<float, 10> Exposures{0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f, 1.1f, 1.2f, 1.3f, 1.4f};
// Pale to dark skin, as a camera shows it at normal exposure.
inline constexpr std::array<glm::vec3, 6> SkinTones{glm::vec3(0.96f, 0.80f, 0.69f), glm::vec3(0.88f, 0.70f, 0.59f),
                                                    glm::vec3(0.78f, 0.57f, 0.44f), glm::vec3(0.65f, 0.45f, 0.33f),
                                                    glm::vec3(0.48f, 0.32f, 0.22f), glm::vec3(0.33f, 0.22f, 0.15f)};

struct BandSeparation {
    float ownWorst = 0.0f;     // largest distance of the band, at any exposure, to its own reference
    float otherNearest = 0.0f; // smallest distance of another colour of its table to its reference
    float skinNearest = 0.0f;
    float greyNearest = 0.0f;
};

glm::vec3 CameraSample(const glm::vec3& color, float exposure);
// Effective distance of an RGB sample to combined colour `key`, with the default tolerances.
float EffectiveDistance(const Core::Colors::BandColors& table, const glm::vec3& sample, int key);
BandSeparation MeasureSeparation(const Core::Colors::BandColors& table, int key);

}  // namespace Kinetra::Testing::Bands
