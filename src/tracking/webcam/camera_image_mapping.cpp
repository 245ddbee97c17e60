/*
 * Converts points between the camera image and the rectangle that shows it. The constructor reads
 * the shown region and the mirroring from the raw image once, so a later change there needs a new
 * mapping. ToLocal and ToNormalised apply the same steps in opposite order.
 */
#include "tracking/webcam/camera_image_mapping.h"

#include "engine/render/texture.h"

namespace Kinetra::WebcamManagement {

CameraImageMapping::CameraImageMapping(Engine::Rect rect, const Engine::RawImage* image) : rect_(rect) {
    if (!image) return;
    textureMirroredX_ = image->GetTexture() && image->GetTexture()->IsMirroredX();
    // The picture's own answer, so the overlay cannot drift from it.
    const auto shown = image->ResolveShownRegion();
    // An empty region leaves the whole-image default in place, so ToLocal has no zero to divide
    // by.
    if (shown.region.width <= 0 || shown.region.height <= 0) return;
    region_ = shown.region;
    mirrorX_ = shown.mirrorX;
    mirrorY_ = shown.mirrorY;
}

glm::vec2 CameraImageMapping::ToLocal(glm::vec2 normalised) const {
    const float u = textureMirroredX_ ? 1.0f - normalised.x : normalised.x;
    float across = (u - region_.x) / region_.width;
    float down = (normalised.y - region_.y) / region_.height;
    if (mirrorX_) across = 1.0f - across;
    if (mirrorY_) down = 1.0f - down;
    // down counts from the top but the rectangle's y runs up: with y 10, height 100 and down 0.25
    // the result is 85.
    return {rect_.x + across * rect_.width, rect_.y + (1.0f - down) * rect_.height};
}

glm::vec2 CameraImageMapping::ToNormalised(glm::vec2 local) const {
    // A rectangle without width has nothing to divide by; its points count as the left edge before
    // mirroring.
    float across = rect_.width != 0.0f ? (local.x - rect_.x) / rect_.width : 0.0f;
    float down = 1.0f - (rect_.height != 0.0f ? (local.y - rect_.y) / rect_.height : 0.0f);
    if (mirrorX_) across = 1.0f - across;
    if (mirrorY_) down = 1.0f - down;
    const float u = region_.x + across * region_.width;
    return {textureMirroredX_ ? 1.0f - u : u, region_.y + down * region_.height};
}

}  // namespace Kinetra::WebcamManagement
