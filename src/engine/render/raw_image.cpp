/*
 * Shows a texture through a UV rectangle. The texture comes from SetTexture or is loaded by
 * GetTexture when texturePath has changed. Draw fetches it, lets ResolveShownRegion reduce UVs and
 * flips to a region with positive sizes plus two mirror flags, and submits one quad.
 */
#include "engine/render/raw_image.h"

#include <cmath>

#include "engine/render/rect_transform.h"
#include "engine/render/texture.h"

namespace Engine {

void RawImage::SetTexture(std::shared_ptr<Texture> texture) {
    texture_ = std::move(texture);
    // Both paths are cleared together so that they match; otherwise GetTexture would replace the
    // texture just set.
    texturePath.clear();
    loadedPath_.clear();
}

const std::shared_ptr<Texture>& RawImage::GetTexture() const {
    if (texturePath != loadedPath_) {
        auto& self = const_cast<RawImage&>(*this);
        self.texture_ = texturePath.empty() ? nullptr : Texture::FromAsset(texturePath);
        // Recorded whatever the load returned, so the same path is not requested again until
        // texturePath changes.
        self.loadedPath_ = texturePath;
    }
    return texture_;
}

RawImage::ShownRegion RawImage::ResolveShownRegion() const {
    // Our UVs run down the texture; the rectangle's y runs up from its bottom.
    Rect uv = uvRect;
    ShownRegion shown;
    shown.mirrorX = flipX;
    shown.mirrorY = flipY;
    if (uv.width < 0) {
        uv.x += uv.width;
        uv.width = -uv.width;
        // Toggled rather than set: a negative width together with flipX cancels out.
        shown.mirrorX = !shown.mirrorX;
    }
    if (uv.height < 0) {
        uv.y += uv.height;
        uv.height = -uv.height;
        shown.mirrorY = !shown.mirrorY;
    }
    // A region one whole texture away (a flipped rectangle such as (0, 0, -1, 1)) shows what the
    // repeating texture shows there.
    if (uv.x < 0 || uv.x + uv.width > 1) {
        const float shifted = uv.x - std::floor(uv.x);
        // For (0, 0, -1, 1), x became -1 and shifts to 0, which fits. With x 0.5 and width 1 the
        // end would be 1.5, so x stays. The small excess over 1 allows for rounding.
        if (shifted + uv.width <= 1.0001f) uv.x = shifted;
    }
    if (uv.y < 0 || uv.y + uv.height > 1) {
        const float shifted = uv.y - std::floor(uv.y);
        if (shifted + uv.height <= 1.0001f) uv.y = shifted;
    }
    shown.region = Rect{uv.x, 1.0f - uv.y - uv.height, uv.width, uv.height};
    return shown;
}

void RawImage::Draw(DrawContext& context) {
    const RectTransform* rectTransform = GetRectTransform();
    const Texture* texture = GetTexture().get();
    if (!rectTransform || !texture) return;
    const ShownRegion shown = ResolveShownRegion();
    SubmitQuad(context, texture, rectTransform->GetRect(), shown.region, EffectiveColor(), shown.mirrorX, shown.mirrorY);
}

}  // namespace Engine
