// sRGB (D65) to CIE XYZ to CIELAB on three-component vectors, in 32-bit floats; bands are compared in
// CIELAB because its distances follow perceived colour difference.
#pragma once

#include <optional>

#include <glm/vec3.hpp>

namespace Kinetra::Core::Colors {

class LABColorSpaceConverter {
public:
    static constexpr float rgbToXYZPowMult = 1.0f / 1.055f;
    static constexpr float rgbToXYZColorMult = 1.0f / 12.92f;
    static constexpr glm::vec3 XYZToLABColorMultVec{1.0f / 95.047f, 1.0f / 100.0f, 1.0f / 108.883f};
    static constexpr float xyzToLABPower = 1.0f / 3.0f;
    static constexpr float xyzToLABAddition = 16.0f / 116.0f;
    // Channels above this are gamma-decoded; at or below it (0.04045 itself included) scaled linearly.
    static constexpr float LinearBranchLimit = 0.04045f;

    // RGB channels in 0..1 to XYZ scaled to 0..100.
    static glm::vec3 RGBToXYZ(const glm::vec3& color);
    // XYZ (0..100) to (L, a, b), reference white D65.
    static glm::vec3 XYZToLAB(const glm::vec3& color);
    static glm::vec3 RGBToLAB(const glm::vec3& color) { return XYZToLAB(RGBToXYZ(color)); }
    // The CIELAB of inColor with each of L, a, b replaced when a value is given.
    static glm::vec3 SetLab(const glm::vec3& inColor, std::optional<float> l, std::optional<float> a,
                            std::optional<float> b);
};

}  // namespace Kinetra::Core::Colors
