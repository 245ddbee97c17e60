// Texture providers and binders:
//   RawImageTextureBinder       shows bound TextureData on a raw image (flips through the UV
//                               rectangle) and restores the image's own texture on release
//   VideoPlayerTextureProvider  publishes a video player's texture (flipped vertically) every frame
//                               that has a decoded frame
#pragma once

#include <nlohmann/json.hpp>

#include "engine/render/raw_image.h"
#include "engine/render/video_player.h"
#include "toolkit/memory/base_mono_binder.h"
#include "toolkit/memory/base_mono_provider.h"
#include "toolkit/rendering/texture_utilities.h"

namespace Orvo::CommonToolkit::Rendering {

// { "texture": "textures/X.png", "flipX": false, "flipY": false }; a texture made in code writes as null.
void to_json(nlohmann::json& value, const TextureData& data);
void from_json(const nlohmann::json& value, TextureData& data);

class RawImageTextureBinder : public MemoryManagement::Binding::BaseMonoBinder<TextureData> {
public:
    Engine::Live<Engine::RawImage> targetImage;
    std::shared_ptr<Engine::Texture> originalTexture;
    TextureData internalTextureData;
    Engine::Rect originalRect{0, 0, 0, 0};

    using BaseMonoBinder::Bind;
    bool Bind(const TextureData& data, const std::optional<std::string>& bindingId, bool setAsDefault) override;
    void Release(const std::optional<std::string>& bindingId) override;
    TextureData GetBoundObject(const std::optional<std::string>& bindingId) const override;

    template <typename Builder> static void Reflect(Builder& type) {
        BaseMonoBinder::Reflect(type);
        type.Field("targetImage", &RawImageTextureBinder::targetImage);
    }

private:
    bool originalStored_ = false;
};

class VideoPlayerTextureProvider : public MemoryManagement::BaseMonoProvider<TextureData> {
public:
    Engine::Live<Engine::VideoPlayer> videoPlayer;

    TextureData Get() const override { return current_; }
    void OnUpdate() override;

    template <typename Builder> static void Reflect(Builder& type) {
        BaseMonoProvider::Reflect(type);
        type.Field("videoPlayer", &VideoPlayerTextureProvider::videoPlayer);
    }

private:
    TextureData current_;
};

// Registers the binder and the provider with the engine's reflection.
void RegisterRenderingComponents();

}  // namespace Orvo::CommonToolkit::Rendering
