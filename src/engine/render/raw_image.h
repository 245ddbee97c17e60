// RawImage: a texture (a file, or one set from code such as the camera image) shown through a UV
// rectangle (0..1, origin bottom-left; a negative width or height mirrors) with optional flips.
#pragma once

#include <memory>
#include <string>

#include "engine/render/graphic.h"

namespace Engine {

class RawImage : public Graphic {
public:
    // Asset path of the texture; empty when the texture is set from code.
    std::string texturePath;
    Rect uvRect{0, 0, 1, 1};
    bool flipX = false;
    bool flipY = false;

    void SetTexture(std::shared_ptr<Texture> texture);
    const std::shared_ptr<Texture>& GetTexture() const;

    void Draw(DrawContext& context) override;

    // What Draw shows: the texture region (y up from the texture's bottom, one whole texture at most)
    // and whether it is mirrored, after negative UV sizes and flips are folded in. Overlays that must
    // line up with the picture use the same answer.
    struct ShownRegion {
        Rect region{0, 0, 1, 1};
        bool mirrorX = false;
        bool mirrorY = false;
    };
    ShownRegion ResolveShownRegion() const;

    template <typename Builder>
    static void Reflect(Builder& type) {
        Graphic::Reflect(type);
        type.Field("texturePath", &RawImage::texturePath)
            .Field("uvRect", &RawImage::uvRect)
            .Field("flipX", &RawImage::flipX)
            .Field("flipY", &RawImage::flipY);
    }

private:
    std::shared_ptr<Texture> texture_;
    std::string loadedPath_;
};

}  // namespace Engine
