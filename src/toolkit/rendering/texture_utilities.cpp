/*
 * Counts whole sheet cells, copies the display's pixels into a new texture, and hashes texture
 * records by texture identity and flips.
 */
#include "toolkit/rendering/texture_utilities.h"

#include "engine/render/display.h"

namespace Orvo::CommonToolkit::Rendering {

std::size_t TextureData::Hash() const {
    const std::size_t textureHash = texture ? std::hash<const Engine::Texture*>()(texture.get()) * HashMod : 0;
    return ((textureHash ^ std::hash<bool>()(flipX)) * HashMod) ^ std::hash<bool>()(flipY);
}

// Integer division drops a partial cell: width 100 with cell 32 gives 3.
int TextureUtilities::NumColumns(const Engine::Texture& texture, int cell) { return cell == 0 ? 0 : texture.Width() / cell; }

int TextureUtilities::NumRows(const Engine::Texture& texture, int cell) { return cell == 0 ? 0 : texture.Height() / cell; }

std::shared_ptr<Engine::Texture> TextureUtilities::RenderTexture2D(const Engine::Display& display) {
    return std::make_shared<Engine::Texture>(display.ReadPixels());
}

}  // namespace Orvo::CommonToolkit::Rendering
