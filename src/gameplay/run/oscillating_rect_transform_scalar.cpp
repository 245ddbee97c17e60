/*
 * Sets both sides of a rectangle each frame to one size computed from engine time, so it stays
 * square and needs no state between frames.
 */
#include "gameplay/run/oscillating_rect_transform_scalar.h"

#include <cmath>

#include "engine/node.h"
#include "engine/render/rect_transform.h"
#include "engine/world.h"

namespace Kinetra::Gameplay {

float OscillatingRectTransformScalar::SizeAt(double time) const {
    const double wave = std::sin(time * static_cast<double>(speed));
    // With the default range of 225 to 400, time 0 gives a wave of 0, a share of 0.5 and a size of
    // 312.5.
    const double share = (wave + 1.0) / 2.0;
    return static_cast<float>(scaleRange.x + (scaleRange.y - scaleRange.x) * share);
}

void OscillatingRectTransformScalar::OnUpdate() {
    if (!isOscillating) return;
    auto* rect = GetNode().GetComponent<Engine::RectTransform>();
    if (!rect) return;
    const float size = SizeAt(GetWorld().Time().time);
    rect->SetSizeWithCurrentAnchors(Engine::Axis::Horizontal, size);
    rect->SetSizeWithCurrentAnchors(Engine::Axis::Vertical, size);
}

}  // namespace Kinetra::Gameplay
