/*
 * Creates textures from files, asset names or built-in patterns, and replaces their pixels.
 * FromAsset keeps one shared texture per name, so an Update through one holder shows for all of
 * them. Both Update overloads finish by raising the version, without which the display would go on
 * drawing its old upload. Neither touches `opaque`, which stays as the creator or producer set it.
 */
#include "engine/render/texture.h"

#include <cstring>
#include <map>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/log.h"
#include "engine/paths.h"
#include "engine/render/display.h"

namespace Engine {
namespace {
std::shared_ptr<Texture> BuiltIn(const std::string& name) {
    constexpr int size = 256;
    PixelImage pixels(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            std::uint8_t* pixel = pixels.Pixel(x, y);
            if (name == "builtin:checker") {
                // Cells are 32 pixels wide: x = 40, y = 10 gives 1 + 0, odd, so the blue colour.
                const bool light = ((x / 32) + (y / 32)) % 2 == 0;
                pixel[0] = light ? 235 : 40;
                pixel[1] = light ? 235 : 120;
                pixel[2] = light ? 235 : 200;
            } else {
                pixel[0] = static_cast<std::uint8_t>(x);
                pixel[1] = static_cast<std::uint8_t>(y);
                pixel[2] = static_cast<std::uint8_t>(255 - x);
            }
            pixel[3] = 255;
        }
    // Unknown names have been filled like the gradient by now, but are dropped here and give null.
    if (name != "builtin:checker" && name != "builtin:gradient") return nullptr;
    auto texture = std::make_shared<Texture>(std::move(pixels));
    texture->opaque = true;
    return texture;
}
// One row of RGBA pixels, last pixel first: four pixels per step with one lane shuffle, as fast as a
// plain copy (the camera view mirrors 1280 x 720 images every frame).
void MirrorRow(const std::uint8_t* from, std::uint8_t* to, int width) {
    int column = 0;
#if defined(__SSE2__)
    // Blocks are read from the row's end: for a width of 10, pixels 6 to 9 and then 2 to 5, each
    // reversed. The loop below copies the remaining 1 and 0, or the whole row without SSE2. The
    // two rows must not overlap.
    for (; column + 4 <= width; column += 4) {
        const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + static_cast<std::ptrdiff_t>(width - column - 4) * 4));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + static_cast<std::ptrdiff_t>(column) * 4), _mm_shuffle_epi32(four, 0x1B));
    }
#endif
    for (; column < width; ++column)
        std::memcpy(to + static_cast<std::ptrdiff_t>(column) * 4, from + static_cast<std::ptrdiff_t>(width - 1 - column) * 4, 4);
}

}  // namespace

Texture::Texture(PixelImage pixels, bool streaming) : pixels_(std::move(pixels)), streaming_(streaming) {}

Texture::~Texture() {
    if (uploadOwner_) uploadOwner_->Forget(*this);
}

std::shared_ptr<Texture> Texture::Load(const std::filesystem::path& path) {
    auto pixels = PixelImage::Load(path);
    if (!pixels) return nullptr;
    bool opaque = true;
    // Looks at each pixel's alpha byte and stops at the first that isn't 255. It has to come
    // before the pixels are moved into the texture.
    for (std::size_t offset = 3; offset < pixels->rgba.size() && opaque; offset += 4) opaque = pixels->rgba[offset] == 255;
    auto texture = std::make_shared<Texture>(std::move(*pixels));
    texture->opaque = opaque;
    return texture;
}

std::shared_ptr<Texture> Texture::FromAsset(const std::string& relativePath) {
    // Keeps failures too, so a missing file is reported once, not every frame.
    static std::map<std::string, std::shared_ptr<Texture>, std::less<>> loaded;
    const auto found = loaded.find(relativePath);
    if (found != loaded.end()) return found->second;
    std::shared_ptr<Texture> texture;
    if (relativePath.starts_with("builtin:")) texture = BuiltIn(relativePath);
    else if (const auto path = Paths::Inside(Paths::AssetsPath(), relativePath)) texture = Load(*path);
    else Log::Error("Texture \"", relativePath.substr(0, 256), "\" is not a file inside the assets folder; not loaded");
    // The map holds a reference of its own, so a loaded texture stays in memory after its last
    // user is gone.
    loaded.emplace(relativePath, texture);
    return texture;
}

void Texture::Update(PixelImage pixels) {
    pixels_ = std::move(pixels);
    // A replaced image is taken as given, so an earlier mirrored Update must not leave its flag
    // behind.
    mirroredX_ = false;
    ++version_;
}

void Texture::Update(const std::uint8_t* rgba, int width, int height, int pitchBytes, TextureMirror mirror) {
    if (pixels_.width != width || pixels_.height != height) pixels_ = PixelImage(width, height);
    mirroredX_ = mirror == TextureMirror::Horizontal;
    for (int row = 0; row < height; ++row) {
        // `pitchBytes` is the distance between source rows and may exceed width * 4; padding is
        // skipped, as the texture's rows are packed.
        const std::uint8_t* from = rgba + static_cast<std::ptrdiff_t>(row) * pitchBytes;
        std::uint8_t* to = pixels_.Pixel(0, row);
        if (!mirroredX_) {
            std::memcpy(to, from, static_cast<std::size_t>(width) * 4);
            continue;
        }
        MirrorRow(from, to, width);
    }
    ++version_;
}

}  // namespace Engine
