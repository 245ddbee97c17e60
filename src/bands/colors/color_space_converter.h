// The same sRGB -> XYZ -> CIELAB conversion on small value types, with the colour difference DeltaE;
// for tools and reports that print colours.
#pragma once

#include <ostream>
#include <string>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace Kinetra::Core::Colors {

class ColorSpaceConverter {
public:
    struct XYZColor {
        float x = 0.0f;
        float y = 0.0f;
        float z = 0.0f;

        static XYZColor FromRGB(const glm::vec4& color) { return RGBToXYZ(color); }
        std::string ToString() const;
    };

    struct CIELABColor {
        float L = 0.0f;
        float a = 0.0f;
        float b = 0.0f;

        static CIELABColor FromXYZ(const XYZColor& xyz) { return XYZToCIE_Lab(xyz); }
        static CIELABColor FromRGB(const glm::vec4& color) { return XYZToCIE_Lab(RGBToXYZ(color)); }
        std::string ToString() const;
    };

    // Alpha is ignored.
    static XYZColor RGBToXYZ(const glm::vec4& color) { return RGBToXYZ(color.r, color.g, color.b); }
    static XYZColor RGBToXYZ(float r, float g, float b);
    static CIELABColor XYZToCIE_Lab(const XYZColor& xyz);
    // Euclidean distance in CIELAB.
    static float DeltaE(const CIELABColor& lhs, const CIELABColor& rhs);
};

// "( x, y, z )" and "( L, a, b )".
std::ostream& operator<<(std::ostream& stream, const ColorSpaceConverter::XYZColor& color);
std::ostream& operator<<(std::ostream& stream, const ColorSpaceConverter::CIELABColor& color);

}  // namespace Kinetra::Core::Colors
