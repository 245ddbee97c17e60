/*
 * Each late update resizes the view's rectangle, centred in its parent, to the size AspectFit
 * gives for the texture the raw image currently shows.
 */
#include "tracking/webcam/webcam_view.h"

#include <algorithm>

#include "engine/node.h"
#include "engine/render/texture.h"

namespace Kinetra {

Engine::RectTransform* WebcamView::Get() const {
    // A failed lookup counts too: a node without a rectangle gives null from then on, even if one
    // is added later.
    if (!looked_) {
        rectTransform = GetNode().GetComponent<Engine::RectTransform>();
        looked_ = true;
    }
    return rectTransform.Get();
}

glm::vec2 WebcamView::AspectFit(glm::vec2 bounds, int contentWidth, int contentHeight) {
    if (contentWidth <= 0 || contentHeight <= 0 || bounds.x <= 0 || bounds.y <= 0) return {0, 0};
    // The tighter axis decides: 1280 x 720 in 800 x 800 gives min(0.625, 1.11), so 800 x 450.
    const float scale = std::min(bounds.x / static_cast<float>(contentWidth), bounds.y / static_cast<float>(contentHeight));
    return {static_cast<float>(contentWidth) * scale, static_cast<float>(contentHeight) * scale};
}

void WebcamView::OnLateUpdate() {
    Engine::RectTransform* rect = Get();
    const Engine::RawImage* image = rawImage.Get();
    if (!fitToCamera || !rect || !image) return;
    const auto& texture = image->GetTexture();
    const Engine::RectTransform* parent = rect->ParentRect();
    // Before the camera's first image there is nothing to fit to: the rectangle stays as it is.
    if (!texture || texture->Width() <= 0 || texture->Height() <= 0 || !parent) return;
    // With the anchors joined at the centre, sizeDelta is the full size.
    rect->anchorMin = rect->anchorMax = glm::vec2(0.5f);
    rect->anchoredPosition = glm::vec2(0.0f);
    rect->sizeDelta = AspectFit(parent->Size(), texture->Width(), texture->Height());
}

}  // namespace Kinetra
