// An 8-bit RGBA picture in memory (rows top to bottom, 4 bytes a pixel) and an RGB colour.
// Pixel (x, y) covers [x, x + 1) x [y, y + 1); its centre is (x + 0.5, y + 0.5).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Kinetra::Testing::Simulation {

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    friend bool operator==(const Rgb&, const Rgb&) = default;
};

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width * height * 4 bytes

    // Changes the size; keeps the buffer when the size is unchanged, so a warmed-up frame never allocates.
    void Resize(int newWidth, int newHeight) {
        width = newWidth;
        height = newHeight;
        pixels.resize(static_cast<std::size_t>(newWidth) * static_cast<std::size_t>(newHeight) * 4);
    }

    std::uint8_t* Pixel(int x, int y) { return pixels.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4; }
    const std::uint8_t* Pixel(int x, int y) const { return pixels.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4; }
    Rgb ColorAt(int x, int y) const {
        const std::uint8_t* pixel = Pixel(x, y);
        return {pixel[0], pixel[1], pixel[2]};
    }
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

}  // namespace Kinetra::Testing::Simulation
