/*
 * Turns image files, PNG bytes and plain fills into PixelImage's tightly packed RGBA rows, and
 * hands those rows to the PNG writer. Load and DecodePng differ only in where the SDL surface
 * comes from. Both pass it to FromSurface, which checks the size, converts the format and copies
 * the rows. Load logs its failures itself, while DecodePng leaves the reason in the caller's
 * string.
 */
#include "engine/render/pixel_image.h"

#include <cstring>
#include <limits>

#include <SDL.h>
#include <SDL_image.h>

#include "engine/log.h"
#include "engine/render/png_writer.h"

namespace Engine {
namespace {

// Copies an SDL surface of any format into an RGBA image (and frees the surface); refuses images larger
// than MaxImageSide a side.
std::optional<PixelImage> FromSurface(SDL_Surface* loaded, std::string& error) {
    // Checked before the conversion, so an oversized picture never costs a second full-size
    // buffer. A side of 8192 passes and 8193 is refused.
    if (loaded->w > PixelImage::MaxImageSide || loaded->h > PixelImage::MaxImageSide) {
        error = std::to_string(loaded->w) + " x " + std::to_string(loaded->h) + " pixels, more than " +
                std::to_string(PixelImage::MaxImageSide) + " a side";
        SDL_FreeSurface(loaded);
        return std::nullopt;
    }
    // RGBA32 names the byte order in memory, R, G, B, A on any endianness, which is the order rgba
    // uses.
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!converted) {
        error = SDL_GetError();
        return std::nullopt;
    }
    PixelImage image(converted->w, converted->h);
    // Copied row by row because SDL may pad its rows: pitch can exceed width * 4, while rgba has
    // no padding.
    for (int row = 0; row < converted->h; ++row)
        std::memcpy(image.Pixel(0, row), static_cast<const std::uint8_t*>(converted->pixels) + row * converted->pitch,
                    static_cast<std::size_t>(converted->w) * 4);
    SDL_FreeSurface(converted);
    return image;
}

}  // namespace

// The cast comes before the multiplication so that the product is computed in size_t, not int.
PixelImage::PixelImage(int imageWidth, int imageHeight, Color fill)
    : width(imageWidth), height(imageHeight), rgba(static_cast<std::size_t>(imageWidth) * imageHeight * 4) {
    const std::uint8_t bytes[4] = {fill.RedByte(), fill.GreenByte(), fill.BlueByte(), fill.AlphaByte()};
    for (std::size_t offset = 0; offset < rgba.size(); offset += 4) std::memcpy(rgba.data() + offset, bytes, 4);
}

// There is no bounds check; the caller keeps x and y inside the image. In an image 4 wide, (1, 2)
// reads from byte (2 * 4 + 1) * 4 = 36.
Color PixelImage::At(int x, int y) const {
    const std::uint8_t* pixel = Pixel(x, y);
    return Color::FromBytes(pixel[0], pixel[1], pixel[2], pixel[3]);
}

std::optional<PixelImage> PixelImage::Load(const std::filesystem::path& path) {
    SDL_Surface* loaded = IMG_Load(path.string().c_str());
    if (!loaded) {
        Log::Error("Cannot load image ", path.string(), ": ", IMG_GetError());
        return std::nullopt;
    }
    std::string error;
    auto image = FromSurface(loaded, error);
    if (!image) Log::Error("Image ", path.string(), " not loaded: ", error);
    return image;
}

bool PixelImage::SavePng(const std::filesystem::path& path) const {
    const auto written = WritePng(path, width, height, rgba.data());
    // A successful write may still carry a message; it is logged as a warning and the result stays
    // true.
    if (!written) Log::Error("Cannot save ", written.error);
    else if (!written.error.empty()) Log::Warning(written.error);
    return written.ok;
}

}  // namespace Engine

namespace Engine {

std::optional<PixelImage> PixelImage::DecodePng(std::span<const std::uint8_t> bytes, std::string& error) {
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        error = "the image file is too large";
        return std::nullopt;
    }
    // The stream reads the caller's bytes in place, and SDL takes their length as an int, hence
    // the limit above. An empty span gets no stream and fails here.
    SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!stream) {
        error = SDL_GetError();
        return std::nullopt;
    }
    if (!IMG_isPNG(stream)) {
        SDL_RWclose(stream);
        error = "not a PNG image";
        return std::nullopt;
    }
    SDL_Surface* loaded = IMG_LoadPNG_RW(stream);
    SDL_RWclose(stream);
    if (!loaded) {
        error = IMG_GetError();
        return std::nullopt;
    }
    return FromSurface(loaded, error);
}

}  // namespace Engine
