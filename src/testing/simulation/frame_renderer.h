// Renders whole frames: the room, each person's floor shadow, the people (farther, i.e. smaller,
// ones first), a light blur, then brightness and noise. Keeps its buffers between frames, so a
// warmed-up frame of the same size allocates nothing.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "testing/simulation/frame_effects.h"
#include "testing/simulation/look.h"
#include "testing/simulation/pose.h"
#include "testing/simulation/rgba_image.h"
#include "testing/simulation/room.h"

namespace Kinetra::Testing::Simulation {

struct PersonAppearance {
    Pose pose;
    Look look;
    BandSet bands;
};

class FrameRenderer {
public:
    // Draws `people` into `image`, which is resized to width x height (640 x 480 unless told).
    void Render(std::span<const PersonAppearance> people, const FrameEffects& effects, std::uint64_t frameKey, RgbaImage& image,
                int width = 640, int height = 480);

private:
    RgbaImage room_;
    RgbaImage scratch_;
    std::vector<std::size_t> drawingOrder_;
};

}  // namespace Kinetra::Testing::Simulation
