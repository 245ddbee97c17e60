// Where a normalised camera-image point (x right, y down, 0..1 over the image) lands in the rectangle
// of a raw image that shows the camera: through a texture that holds the image mirrored (the camera
// view mirrors while it uploads), the image's UV region and both ways of mirroring it (its flips and
// negative UV sizes), exactly as the raw image draws.
#pragma once

#include <glm/vec2.hpp>

#include "engine/render/raw_image.h"
#include "engine/render/screen.h"

namespace Kinetra::WebcamManagement {

class CameraImageMapping {
public:
    // The whole image in `rect`, unmirrored.
    explicit CameraImageMapping(Engine::Rect rect) : rect_(rect) {}
    // `image` null: as the plain constructor.
    CameraImageMapping(Engine::Rect rect, const Engine::RawImage* image);

    // A point of the rectangle's space (y up). Points outside 0..1 land outside the rectangle.
    glm::vec2 ToLocal(glm::vec2 normalised) const;
    // The inverse: the normalised camera-image point shown at a point of the rectangle's space.
    glm::vec2 ToNormalised(glm::vec2 local) const;

private:
    Engine::Rect rect_;
    // The shown texture region, v down from the top, with positive size.
    Engine::Rect region_{0, 0, 1, 1};
    // The texture's pixels are the camera image mirrored left-right.
    bool textureMirroredX_ = false;
    bool mirrorX_ = false;
    bool mirrorY_ = false;
};

}  // namespace Kinetra::WebcamManagement
