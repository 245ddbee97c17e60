/*
 * Draws discs and rings into pixel images and keeps each resulting texture in a static map, so
 * equal requests share one texture for the life of the program.
 */
#include "engine/render/shapes.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "engine/render/texture.h"

namespace Engine {
namespace {

PixelImage MakeShape(ShapeKind kind, int size, float thickness) {
    PixelImage image(size, size);
    const float radius = size * 0.5f;
    // A negative inner radius means no hole. A ring of size 64 and thickness 0.25 has radius 32
    // and inner radius 24.
    const float inner = kind == ShapeKind::Ring ? radius * (1.0f - thickness) : -1.0f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Distances are measured from pixel centres, hence the half.
            const float dx = x + 0.5f - radius;
            const float dy = y + 0.5f - radius;
            const float distance = std::sqrt(dx * dx + dy * dy);
            // Coverage of a one-pixel-wide edge on both borders.
            float coverage = std::clamp(radius - distance, 0.0f, 1.0f);
            if (inner >= 0) coverage *= std::clamp(distance - inner, 0.0f, 1.0f);
            std::uint8_t* pixel = image.Pixel(x, y);
            pixel[0] = pixel[1] = pixel[2] = 255;
            pixel[3] = static_cast<std::uint8_t>(std::lround(coverage * 255.0f));
        }
    return image;
}

}  // namespace

std::shared_ptr<Texture> ShapeTexture(ShapeKind kind, float pixelSize, float ringThickness) {
    static std::map<std::tuple<int, int, int>, std::shared_ptr<Texture>> made;
    int size = 8;
    while (size < pixelSize && size < 1024) size *= 2;
    // Thickness is rounded to steps of 1/200, so 0.123 becomes 25, and the shape is drawn from
    // that step. Requests sharing a key therefore get the same image, whichever came first.
    const int thicknessKey = kind == ShapeKind::Ring ? static_cast<int>(std::lround(std::clamp(ringThickness, 0.0f, 1.0f) * 200)) : 0;
    const auto key = std::make_tuple(static_cast<int>(kind), size, thicknessKey);
    if (const auto found = made.find(key); found != made.end()) return found->second;
    auto texture = std::make_shared<Texture>(MakeShape(kind, size, thicknessKey / 200.0f));
    made.emplace(key, texture);
    return texture;
}

}  // namespace Engine
