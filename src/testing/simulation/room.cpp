// Painting the room: wall gradient, skirting board, floor planks seen in perspective.
#include "testing/simulation/room.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Kinetra::Testing::Simulation {

namespace {

// A fixed pseudo-random value in [0, 1) per integer, so planks differ but the room never changes.
float Scatter(const int value) {
    // Unsigned arithmetic wraps by definition, so negative or large inputs are fine too. Keeping
    // 24 bits lets a float hold the number exactly, which keeps the result below 1.
    std::uint32_t bits = static_cast<std::uint32_t>(value) * 0x9E3779B1u + 0x7F4A7C15u;
    bits ^= bits >> 15;
    bits *= 0x2C1B3C6Du;
    bits ^= bits >> 12;
    return static_cast<float>(bits & 0xFFFFFFu) / static_cast<float>(0x1000000u);
}

// Adding 0.5 turns the cast's truncation into rounding: 200 at brightness 0.85 gives 170. Clamping
// has to come before the cast, because converting a float outside the byte's range is undefined.
void Put(std::uint8_t* pixel, const Rgb color, const float brightness) {
    pixel[0] = static_cast<std::uint8_t>(std::clamp(static_cast<float>(color.red) * brightness + 0.5f, 0.0f, 255.0f));
    pixel[1] = static_cast<std::uint8_t>(std::clamp(static_cast<float>(color.green) * brightness + 0.5f, 0.0f, 255.0f));
    pixel[2] = static_cast<std::uint8_t>(std::clamp(static_cast<float>(color.blue) * brightness + 0.5f, 0.0f, 255.0f));
    pixel[3] = 255;
}

}  // namespace

int FloorTopRow(const int height) { return static_cast<int>(std::lround(static_cast<float>(height) * WallFraction)); }

void PaintRoom(RgbaImage& image, const RoomColors& colors) {
    const int floorTop = FloorTopRow(image.height);
    // In a very short image the board would start above row 0, so it is cut off at the top. At 480
    // rows the floor starts at row 336 and the board at 328.
    const int skirtingTop = std::max(0, floorTop - SkirtingHeight);
    const float floorDepth = static_cast<float>(std::max(image.height - floorTop, 1));
    for (int y = 0; y < image.height; ++y) {
        std::uint8_t* pixel = image.Pixel(0, y);
        if (y < skirtingTop) {
            const float fraction = static_cast<float>(y) / static_cast<float>(std::max(skirtingTop, 1));
            const float brightness = 1.0f - (1.0f - WallBottomBrightness) * fraction;
            for (int x = 0; x < image.width; ++x, pixel += 4) Put(pixel, colors.wall, brightness);
            continue;
        }
        if (y < floorTop) {
            // A darker top edge so the board reads as a separate piece.
            const float brightness = y == skirtingTop ? 0.85f : 1.0f;
            for (int x = 0; x < image.width; ++x, pixel += 4) Put(pixel, colors.skirting, brightness);
            continue;
        }
        // Planks run left to right; nearer ones (lower in the image) look wider and longer.
        const float nearness = (static_cast<float>(y - floorTop) + 0.5f) / floorDepth;
        // The reciprocal creates the perspective: the position falls from about 58 at the back to
        // about 6 at the front, changing fast near the wall and slowly near the viewer. Each whole
        // number is one plank, so nearer planks cover more rows.
        const float plankPosition = 7.0f / (nearness + 0.12f);
        const int plank = static_cast<int>(plankPosition);
        const bool seamRow = plankPosition - static_cast<float>(plank) > 0.93f;
        const float plankLength = static_cast<float>(image.width) * (0.35f + 0.9f * nearness);
        // The shift depends on the plank number, so rows of one plank share the same random
        // fraction and its end joints line up from row to row. Neighbouring planks get different
        // fractions, which staggers their joints.
        const float plankShift = Scatter(plank * 7 + 3) * plankLength;
        for (int x = 0; x < image.width; ++x, pixel += 4) {
            const float along = std::fmod(static_cast<float>(x) + plankShift, plankLength);
            const int board = static_cast<int>((static_cast<float>(x) + plankShift) / plankLength);
            float brightness = 0.9f + 0.17f * Scatter(plank * 131 + board * 17);
            // A faint wave along the board suggests grain; dividing by the nearness term stretches
            // it towards the viewer. The plank's own phase stops the waves lining up across
            // planks.
            brightness += 0.04f * std::sin(static_cast<float>(x) * 0.045f / (0.3f + nearness) + 6.0f * Scatter(plank));
            // Seams replace the shade computed above, which lies between 0.86 and 1.11. `along`
            // restarts at 0 with each board, so the first pixel or two form the joint.
            if (seamRow || along < 1.5f) brightness = FloorDarkest;
            Put(pixel, colors.floor, std::clamp(brightness, FloorDarkest, FloorBrightest));
        }
    }
}

}  // namespace Kinetra::Testing::Simulation
