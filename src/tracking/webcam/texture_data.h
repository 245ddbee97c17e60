// A texture with its flip flags, as texture providers publish it. The texture here is the camera's
// (an Engine::CameraTexture); records compare by texture identity and flags.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#include <glm/vec2.hpp>

#include "engine/camera/camera_texture.h"

namespace Kinetra::WebcamManagement {

using CameraTextureHandle = std::shared_ptr<Engine::CameraTexture>;

struct TextureData {
    static constexpr std::size_t HashMod = 397;

    CameraTextureHandle texture;
    bool flipX = false;
    bool flipY = false;

    glm::vec2 ScaleDirection() const { return {flipX ? -1.0f : 1.0f, flipY ? -1.0f : 1.0f}; }
    glm::vec2 FlipOffset() const { return {flipX ? 1.0f : 0.0f, flipY ? 1.0f : 0.0f}; }

    friend bool operator==(const TextureData&, const TextureData&) = default;
};

}  // namespace Kinetra::WebcamManagement

template <>
struct std::hash<Kinetra::WebcamManagement::TextureData> {
    std::size_t operator()(const Kinetra::WebcamManagement::TextureData& data) const noexcept {
        using Kinetra::WebcamManagement::TextureData;
        const std::size_t textureHash = data.texture ? std::hash<Kinetra::WebcamManagement::CameraTextureHandle>()(data.texture) * TextureData::HashMod : 0;
        return ((textureHash ^ std::hash<bool>()(data.flipX)) * TextureData::HashMod) ^ std::hash<bool>()(data.flipY);
    }
};
