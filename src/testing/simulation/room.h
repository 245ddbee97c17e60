// The room behind simulated people: a wall darkening towards a light skirting board, then a wooden
// floor of planks. Plain enough not to look like a person, varied enough to look like a room.
#pragma once

#include "testing/simulation/rgba_image.h"

namespace Kinetra::Testing::Simulation {

struct RoomColors {
    Rgb wall{225, 215, 200};
    Rgb skirting{242, 238, 230};
    Rgb floor{150, 110, 70};
};

// The wall meets the floor at this fraction of the height; the skirting board stands on that line.
inline constexpr float WallFraction = 0.70f;
inline constexpr int SkirtingHeight = 8;
// The wall's brightness at the skirting, relative to its top.
inline constexpr float WallBottomBrightness = 0.85f;
// The floor planks' brightness varies within this range around the floor colour.
inline constexpr float FloorDarkest = 0.8f;
inline constexpr float FloorBrightest = 1.15f;

// The row where the floor starts in an image `height` rows tall.
int FloorTopRow(int height);

// Fills the whole image with the room (deterministic; the same size gives the same pixels).
void PaintRoom(RgbaImage& image, const RoomColors& colors = {});

}  // namespace Kinetra::Testing::Simulation
