// Shows the colour-preprocessed pixels the band finder examines, as a raw image beside or over the
// camera view: each examined image is copied into a texture (made anew when the size changes) and the
// rectangle takes the image's aspect ratio (width from its height).
//
// Scene fields: "targetImage" (the RawImage to show it in; empty: the one on this node). Scene method
// "SetShown" (a toggle's value): shows or hides the target's node; hidden, nothing is copied.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/object.h"
#include "engine/render/raw_image.h"
#include "engine/render/texture.h"

namespace Kinetra::Testing {

class DrawPreprocessedPixels : public Engine::Component {
public:
    Engine::Live<Engine::RawImage> targetImage;

    void OnStart() override;
    void OnTeardown() override;
    // One examined image (pixels row after row, RGBA8).
    void Show(std::span<const std::uint8_t> pixels, int width, int height);
    void SetShown(bool shown);
    int ShownImages() const { return shown_; }

    template <typename Builder> static void Reflect(Builder& type) {
        type.Field("targetImage", &DrawPreprocessedPixels::targetImage).Method("SetShown", &DrawPreprocessedPixels::SetShown);
    }

private:
    std::shared_ptr<Engine::Texture> texture_;
    Engine::EventToken token_ = 0;
    int shown_ = 0;
};

}  // namespace Kinetra::Testing
