/*
 * Moves texture-plus-flip records from a video player to listeners and from bindings onto a raw
 * image. The binder saves the image's own texture and UV rectangle before its first change, so
 * that Release can put them back.
 */
#include "toolkit/rendering/texture_binding.h"

#include "engine/reflection.h"
#include "engine/render/texture.h"
#include "toolkit/rendering/canvas_group_alpha.h"

namespace Orvo::CommonToolkit::Rendering {

void to_json(nlohmann::json& value, const TextureData& data) {
    value = {{"texture", nullptr}, {"flipX", data.flipX}, {"flipY", data.flipY}};
}

void from_json(const nlohmann::json& value, TextureData& data) {
    // A missing or non-string texture loads as null, which Bind then refuses.
    data.texture = value.contains("texture") && value["texture"].is_string() ? Engine::Texture::FromAsset(value["texture"].get<std::string>())
                                                                            : nullptr;
    data.flipX = value.value("flipX", false);
    data.flipY = value.value("flipY", false);
}

bool RawImageTextureBinder::Bind(const TextureData& data, const std::optional<std::string>& bindingId, bool setAsDefault) {
    Engine::RawImage* image = targetImage.Get();
    // Refused before anything is saved or changed, and without reaching the base binder.
    if (!image || !data.texture) return false;
    // Saved once: a second Bind without a Release would otherwise record the first bound texture
    // as the original.
    if (!originalStored_) {
        originalTexture = image->GetTexture();
        originalStored_ = true;
    }
    internalTextureData = data;
    image->SetTexture(data.texture);
    // An all-zero rectangle marks "not saved yet". This must run before the flips are written into
    // uvRect below.
    if (originalRect == Engine::Rect{0, 0, 0, 0}) originalRect = image->uvRect;
    Engine::Rect rect = image->uvRect;
    // A negative size mirrors that axis. The rectangle's x and y stay, while its width and height
    // are replaced by 1 or -1.
    rect.width = data.flipX ? -1.0f : 1.0f;
    rect.height = data.flipY ? -1.0f : 1.0f;
    image->uvRect = rect;
    return BaseMonoBinder::Bind(data, bindingId, setAsDefault);
}

void RawImageTextureBinder::Release(const std::optional<std::string>& bindingId) {
    if (Engine::RawImage* image = targetImage.Get()) {
        if (originalStored_) image->SetTexture(originalTexture);
        if (originalRect != Engine::Rect{0, 0, 0, 0}) image->uvRect = originalRect;
    }
    BaseMonoBinder::Release(bindingId);
}

TextureData RawImageTextureBinder::GetBoundObject(const std::optional<std::string>&) const { return internalTextureData; }

void VideoPlayerTextureProvider::OnUpdate() {
    const Engine::VideoPlayer* player = videoPlayer.Get();
    // With no player or a negative frame number nothing is published, and Get() keeps returning
    // the last value.
    if (!player || player->Frame() < 0) return;
    current_ = TextureData{player->GetTexture(), false, true};
    // current_ is set first, so Get() already agrees with the value being announced.
    ValueUpdated(current_);
}

void RegisterRenderingComponents() {
    auto& registry = Engine::ComponentRegistry::Instance();
    registry.Register<RawImageTextureBinder>("RawImageTextureBinder");
    registry.Register<VideoPlayerTextureProvider>("VideoPlayerTextureProvider");
    registry.Register<CanvasGroupAlpha>("CanvasGroupAlpha");
}

}  // namespace Orvo::CommonToolkit::Rendering
