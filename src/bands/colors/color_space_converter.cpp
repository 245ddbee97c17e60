/*
 * Converts gamma-encoded RGB to linear light, then to XYZ on a 0 to 100 scale, then to CIELAB,
 * where DeltaE measures how far two colours lie apart. The stages must run in that order, since
 * each expects the scale the previous one produces. Both ToString methods print through the stream
 * operators, so text and stream output stay identical.
 */
#include "bands/colors/color_space_converter.h"

#include <cmath>
#include <sstream>

namespace Kinetra::Core::Colors {
namespace {

// Undoes the sRGB gamma: 0.5 becomes about 0.214, while dark channels take the straight segment.
float Linearize(float channel) {
    return channel > 0.04045f ? std::pow((channel + 0.055f) / 1.055f, 2.4f) : channel / 12.92f;
}

// The two branches meet at about 0.2069 when t is 0.008856. At t = 0 the result is 16/116, which
// makes L exactly cancel to about 0 for black.
float LabResponse(float t) {
    return t > 0.008856f ? std::pow(t, 0.33333334f) : 7.787f * t + 16.0f / 116.0f;
}

}  // namespace

ColorSpaceConverter::XYZColor ColorSpaceConverter::RGBToXYZ(float r, float g, float b) {
    const float linearR = Linearize(r) * 100.0f;
    const float linearG = Linearize(g) * 100.0f;
    const float linearB = Linearize(b) * 100.0f;
    return {0.4124f * linearR + 0.3576f * linearG + 0.1805f * linearB,
            0.2126f * linearR + 0.7152f * linearG + 0.0722f * linearB,
            0.0193f * linearR + 0.1192f * linearG + 0.9505f * linearB};
}

ColorSpaceConverter::CIELABColor ColorSpaceConverter::XYZToCIE_Lab(const XYZColor& xyz) {
    // Each division is by the reference white, so RGB white (about 95.05, 100, 108.9) gives ratios
    // near 1, hence L near 100 and a and b near 0.
    const float fx = LabResponse(xyz.x / 95.047f);
    const float fy = LabResponse(xyz.y / 100.0f);
    const float fz = LabResponse(xyz.z / 108.883f);
    return {116.0f * fy - 16.0f, 500.0f * (fx - fy), 200.0f * (fy - fz)};
}

float ColorSpaceConverter::DeltaE(const CIELABColor& lhs, const CIELABColor& rhs) {
    const float dL = lhs.L - rhs.L;
    const float da = lhs.a - rhs.a;
    const float db = lhs.b - rhs.b;
    return std::sqrt(dL * dL + da * da + db * db);
}

std::string ColorSpaceConverter::XYZColor::ToString() const {
    std::ostringstream stream;
    stream << *this;
    return stream.str();
}

std::string ColorSpaceConverter::CIELABColor::ToString() const {
    std::ostringstream stream;
    stream << *this;
    return stream.str();
}

std::ostream& operator<<(std::ostream& stream, const ColorSpaceConverter::XYZColor& color) {
    return stream << "( " << color.x << ", " << color.y << ", " << color.z << " )";
}

std::ostream& operator<<(std::ostream& stream, const ColorSpaceConverter::CIELABColor& color) {
    return stream << "( " << color.L << ", " << color.a << ", " << color.b << " )";
}

}  // namespace Kinetra::Core::Colors
