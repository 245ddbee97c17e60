/*
 * Turns RGB vectors into XYZ and then CIELAB using the constants declared in the class,
 * multiplying by reciprocals where a formula divides. SetLab runs the whole chain and then
 * overrides single components of the result.
 */
#include "bands/colors/lab_color_space_converter.h"

#include <cmath>

namespace Kinetra::Core::Colors {
namespace {

float Linearize(float channel) {
    return channel > LABColorSpaceConverter::LinearBranchLimit
        ? std::pow((channel + 0.055f) * LABColorSpaceConverter::rgbToXYZPowMult, 2.4f)
        : channel * LABColorSpaceConverter::rgbToXYZColorMult;
}

float LabResponse(float t) {
    return t > 0.008856f ? std::pow(t, LABColorSpaceConverter::xyzToLABPower)
                         : 7.787f * t + LABColorSpaceConverter::xyzToLABAddition;
}

}  // namespace

glm::vec3 LABColorSpaceConverter::RGBToXYZ(const glm::vec3& color) {
    const float r = Linearize(color.r) * 100.0f;
    const float g = Linearize(color.g) * 100.0f;
    const float b = Linearize(color.b) * 100.0f;
    return {0.4124f * r + 0.3576f * g + 0.1805f * b,
            0.2126f * r + 0.7152f * g + 0.0722f * b,
            0.0193f * r + 0.1192f * g + 0.9505f * b};
}

glm::vec3 LABColorSpaceConverter::XYZToLAB(const glm::vec3& color) {
    // Component-wise product that divides by the reference white. Y = 50 becomes 0.5, whose cube
    // root is about 0.794, so L is about 76.
    const glm::vec3 scaled = color * XYZToLABColorMultVec;
    const float fx = LabResponse(scaled.x);
    const float fy = LabResponse(scaled.y);
    const float fz = LabResponse(scaled.z);
    return {116.0f * fy - 16.0f, 500.0f * (fx - fy), 200.0f * (fy - fz)};
}

glm::vec3 LABColorSpaceConverter::SetLab(const glm::vec3& inColor, std::optional<float> l, std::optional<float> a,
                                         std::optional<float> b) {
    glm::vec3 lab = RGBToLAB(inColor);
    // Tests whether a value is present, not whether it is non-zero, so a given 0 does replace the
    // component. The values are taken as they are, without a range check.
    if (l) lab.x = *l;
    if (a) lab.y = *a;
    if (b) lab.z = *b;
    return lab;
}

}  // namespace Kinetra::Core::Colors
