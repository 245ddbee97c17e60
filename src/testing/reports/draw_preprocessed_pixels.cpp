/*
 * Copies each picture announced by the band finder's static event into a texture on the target
 * image. The subscription lasts from OnStart to OnTeardown, and the texture is reused until the
 * picture size changes.
 */
#include "testing/reports/draw_preprocessed_pixels.h"

#include "bands/colors/color_band_finder.h"
#include "engine/node.h"
#include "engine/render/rect_transform.h"

namespace Kinetra::Testing {

void DrawPreprocessedPixels::OnStart() {
    if (!targetImage) targetImage = GetNode().GetComponent<Engine::RawImage>();
    token_ = Core::Calibration::ColorBandFinder::onPreprocessedPixels.Subscribe(
        [this](std::span<const std::uint8_t> pixels, int width, int height) { Show(pixels, width, height); });
}

// The handler holds a bare this pointer, so it must be removed before the component goes away.
// Clearing the token makes a second call harmless.
void DrawPreprocessedPixels::OnTeardown() {
    if (token_) Core::Calibration::ColorBandFinder::onPreprocessedPixels.Unsubscribe(token_);
    token_ = 0;
}

void DrawPreprocessedPixels::SetShown(const bool shown) {
    if (Engine::RawImage* image = targetImage.Get()) image->GetNode().SetActive(shown);
}

void DrawPreprocessedPixels::Show(std::span<const std::uint8_t> pixels, const int width, const int height) {
    Engine::RawImage* image = targetImage.Get();
    if (!image || width <= 0 || height <= 0 || pixels.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) return;
    // Hidden: nothing to copy.
    if (!Enabled() || !image->GetNode().ActiveInHierarchy()) return;
    // Only a new size reshapes the rectangle, and only if its x anchors coincide. At a height of
    // 360, a 1280 x 720 picture gives a width of 640.
    if (!texture_ || texture_->Width() != width || texture_->Height() != height) {
        texture_ = std::make_shared<Engine::Texture>(Engine::PixelImage(width, height), true);
        image->SetTexture(texture_);
        if (auto* rect = image->GetNode().GetComponent<Engine::RectTransform>(); rect && rect->anchorMin.x == rect->anchorMax.x)
            rect->sizeDelta.x = rect->sizeDelta.y * static_cast<float>(width) / static_cast<float>(height);
    }
    texture_->Update(pixels.data(), width, height, width * 4);
    ++shown_;
}

}  // namespace Kinetra::Testing
