// Texture conveniences: sprite-sheet cell counts, a copy of what the display drew, and TextureData,
// the texture-plus-flips record that texture providers and binders pass around.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#include <glm/glm.hpp>

#include "engine/render/texture.h"

namespace Engine {
class Display;
}

namespace Orvo::CommonToolkit::Rendering {

struct TextureData {
    static constexpr std::size_t HashMod = 397;

    std::shared_ptr<Engine::Texture> texture;
    bool flipX = false;
    bool flipY = false;

    glm::vec2 ScaleDirection() const { return {flipX ? -1.0f : 1.0f, flipY ? -1.0f : 1.0f}; }
    glm::vec2 FlipOffset() const { return {flipX ? 1.0f : 0.0f, flipY ? 1.0f : 0.0f}; }
    explicit operator bool() const { return texture != nullptr; }
    friend bool operator==(const TextureData&, const TextureData&) = default;
    std::size_t Hash() const;
};

class TextureUtilities {
public:
    // Cells across / down a sheet of square cells; cell 0 gives 0, a negative cell a negative count.
    static int NumColumns(const Engine::Texture& texture, int cell);
    static int NumRows(const Engine::Texture& texture, int cell);
    static int TotalFrames(const Engine::Texture& texture, int cell) { return NumRows(texture, cell) * NumColumns(texture, cell); }
    // A new texture holding what the display has drawn this frame (the render target of this engine).
    static std::shared_ptr<Engine::Texture> RenderTexture2D(const Engine::Display& display);
};

}  // namespace Orvo::CommonToolkit::Rendering

template <>
struct std::hash<Orvo::CommonToolkit::Rendering::TextureData> {
    std::size_t operator()(const Orvo::CommonToolkit::Rendering::TextureData& data) const { return data.Hash(); }
};
