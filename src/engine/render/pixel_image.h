// An 8-bit RGBA image in memory (rows top to bottom), with PNG/JPEG loading and PNG writing.
// Screenshots, procedural shapes, rendered text and camera frames all travel as PixelImage.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/render/color.h"

namespace Engine {

struct PixelImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4 bytes

    PixelImage() = default;
    PixelImage(int imageWidth, int imageHeight, Color fill = Color::Clear());

    bool Empty() const { return width <= 0 || height <= 0; }
    std::uint8_t* Pixel(int x, int y) { return rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4; }
    const std::uint8_t* Pixel(int x, int y) const { return rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4; }
    // The colour at (x, y), y counted from the top row.
    Color At(int x, int y) const;

    // Larger images are refused at load: no screen needs them, and a texture that size is a hazard.
    static constexpr int MaxImageSide = 8192;
    // PNG or JPEG (anything SDL_image reads); nothing, with the reason logged, on failure.
    static std::optional<PixelImage> Load(const std::filesystem::path& path);
    // Decodes PNG bytes (the counterpart of EncodePng in png_writer.h); nothing, with the reason in `error`, when they are not a readable PNG.
    static std::optional<PixelImage> DecodePng(std::span<const std::uint8_t> bytes, std::string& error);
    // Writes a PNG, creating the folder; false, with the reason logged, on failure.
    bool SavePng(const std::filesystem::path& path) const;
};

}  // namespace Engine
