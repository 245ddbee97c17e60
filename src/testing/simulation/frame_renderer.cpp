// One frame from a list of people; the room is painted once per size and copied.
#include "testing/simulation/frame_renderer.h"

#include <algorithm>
#include <numeric>

#include "testing/simulation/figure_painter.h"
#include "testing/simulation/shape_painter.h"

namespace Kinetra::Testing::Simulation {

// Builds a frame in layers over a copy of the cached room, which is repainted only when the size
// changes. People are sorted through indices in drawingOrder_, leaving the caller's list
// untouched. The members are working buffers that each call overwrites, so one renderer can serve
// only one call at a time.
void FrameRenderer::Render(const std::span<const PersonAppearance> people, const FrameEffects& effects, const std::uint64_t frameKey,
                           RgbaImage& image, const int width, const int height) {
    if (room_.width != width || room_.height != height) {
        room_.Resize(width, height);
        PaintRoom(room_);
    }
    image.Resize(width, height);
    std::copy(room_.pixels.begin(), room_.pixels.end(), image.pixels.begin());

    drawingOrder_.resize(people.size());
    std::iota(drawingOrder_.begin(), drawingOrder_.end(), std::size_t{0});
    // Stable, so people of equal stature keep the caller's order and the later one is drawn on
    // top.
    std::stable_sort(drawingOrder_.begin(), drawingOrder_.end(), [&](const std::size_t first, const std::size_t second) {
        return people[first].pose.placement.stature < people[second].pose.placement.stature;
    });
    for (const PersonAppearance& person : people) PaintFloorShadow(image, person.pose);
    for (const std::size_t index : drawingOrder_) PaintFigure(image, people[index].pose, people[index].look, people[index].bands);

    // Blurring comes before the noise, which it would otherwise smooth away.
    BlurSlightly(image, scratch_);
    ApplyFrameEffects(image, effects, frameKey);
}

}  // namespace Kinetra::Testing::Simulation
