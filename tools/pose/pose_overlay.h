// Draws skeletons over an RGBA image: bones as lines, joints as dots, one colour per person.
#pragma once

#include "engine/render/pixel_image.h"
#include "tracking/bodytracking/skeleton_array.h"

namespace Kinetra::Tools {

// Points below this confidence, and bones touching them, are left out.
inline constexpr float OverlayMinimumConfidence = 0.2f;

void DrawSkeletons(Engine::PixelImage& image, const Core::BodyTracking::SkeletonArray& skeletons);

}  // namespace Kinetra::Tools
