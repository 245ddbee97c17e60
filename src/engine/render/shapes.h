// Procedural shape textures: anti-aliased white discs and rings with alpha coverage, tinted when drawn.
// One texture per power-of-two size and ring thickness is made and kept, so shrinking rings cost nothing.
#pragma once

#include <memory>

namespace Engine {

class Texture;

enum class ShapeKind { Circle, Ring };

// A square texture at least `pixelSize` wide (clamped to 8..1024); `ringThickness` is the ring's
// width as a fraction of its outer radius (0..1), ignored for circles.
std::shared_ptr<Texture> ShapeTexture(ShapeKind kind, float pixelSize, float ringThickness = 0);

}  // namespace Engine
