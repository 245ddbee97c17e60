#include "engine/render/pixel_image.h"

#include <cstring>
#include <limits>

#include <SDL.h>
#include <SDL_image.h>

#include "engine/log.h"

namespace Engine {
namespace {

// Copies an SDL surface of any format into an RGBA image.
std::optional<PixelImage> FromSurface(SDL_Surface* loaded, std::string& error) {
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!converted) {
        error = SDL_GetError();
        return std::nullopt;
    }
    PixelImage image(converted->w, converted->h);
    for (int row = 0; row < converted->h; ++row)
        std::memcpy(image.Pixel(0, row), static_cast<const std::uint8_t*>(converted->pixels) + row * converted->pitch,
                    static_cast<std::size_t>(converted->w) * 4);
    SDL_FreeSurface(converted);
    return image;
}

// An SDL write stream that grows a byte vector; the PNG encoder seeks back to patch chunk sizes.
struct MemoryWriter {
    std::vector<std::uint8_t>& bytes;
    std::size_t position = 0;

    static MemoryWriter& Of(SDL_RWops* stream) { return *static_cast<MemoryWriter*>(stream->hidden.unknown.data1); }
    static Sint64 Size(SDL_RWops* stream) { return static_cast<Sint64>(Of(stream).bytes.size()); }
    static Sint64 Seek(SDL_RWops* stream, Sint64 offset, int whence) {
        MemoryWriter& writer = Of(stream);
        const Sint64 base = whence == RW_SEEK_SET   ? 0
                            : whence == RW_SEEK_CUR ? static_cast<Sint64>(writer.position)
                                                    : static_cast<Sint64>(writer.bytes.size());
        if (base + offset < 0) return SDL_SetError("Seek before the start of the image");
        writer.position = static_cast<std::size_t>(base + offset);
        return base + offset;
    }
    static std::size_t Read(SDL_RWops*, void*, std::size_t, std::size_t) { return 0; }
    static std::size_t Write(SDL_RWops* stream, const void* data, std::size_t size, std::size_t count) {
        MemoryWriter& writer = Of(stream);
        const std::size_t length = size * count;
        if (writer.bytes.size() < writer.position + length) writer.bytes.resize(writer.position + length);
        std::memcpy(writer.bytes.data() + writer.position, data, length);
        writer.position += length;
        return count;
    }
    static int Close(SDL_RWops* stream) {
        SDL_FreeRW(stream);
        return 0;
    }
    SDL_RWops* Open() {
        SDL_RWops* stream = SDL_AllocRW();
        if (!stream) return nullptr;
        stream->size = Size;
        stream->seek = Seek;
        stream->read = Read;
        stream->write = Write;
        stream->close = Close;
        stream->type = SDL_RWOPS_UNKNOWN;
        stream->hidden.unknown.data1 = this;
        return stream;
    }
};

}  // namespace

PixelImage::PixelImage(int imageWidth, int imageHeight, Color fill)
    : width(imageWidth), height(imageHeight), rgba(static_cast<std::size_t>(imageWidth) * imageHeight * 4) {
    const std::uint8_t bytes[4] = {fill.RedByte(), fill.GreenByte(), fill.BlueByte(), fill.AlphaByte()};
    for (std::size_t offset = 0; offset < rgba.size(); offset += 4) std::memcpy(rgba.data() + offset, bytes, 4);
}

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
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!converted) {
        Log::Error("Cannot convert image ", path.string(), ": ", SDL_GetError());
        return std::nullopt;
    }
    PixelImage image(converted->w, converted->h);
    for (int row = 0; row < converted->h; ++row)
        std::memcpy(image.Pixel(0, row), static_cast<const std::uint8_t*>(converted->pixels) + row * converted->pitch,
                    static_cast<std::size_t>(converted->w) * 4);
    SDL_FreeSurface(converted);
    return image;
}

bool PixelImage::SavePng(const std::filesystem::path& path) const {
    if (Empty()) {
        Log::Error("Cannot save an empty image to ", path.string());
        return false;
    }
    std::error_code error;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), error);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(rgba.data()), width, height, 32,
                                                              width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        Log::Error("Cannot save ", path.string(), ": ", SDL_GetError());
        return false;
    }
    const bool saved = IMG_SavePNG(surface, path.string().c_str()) == 0;
    if (!saved) Log::Error("Cannot save ", path.string(), ": ", IMG_GetError());
    SDL_FreeSurface(surface);
    return saved;
}

}  // namespace Engine

namespace Engine {

bool PixelImage::EncodePng(std::vector<std::uint8_t>& bytes, std::string& error) const {
    bytes.clear();
    if (Empty() || rgba.size() != static_cast<std::size_t>(width) * height * 4) {
        error = "the image is empty";
        return false;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(rgba.data()), width, height, 32,
                                                              width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        error = SDL_GetError();
        return false;
    }
    MemoryWriter writer{bytes};
    SDL_RWops* stream = writer.Open();
    const bool encoded = stream && IMG_SavePNG_RW(surface, stream, 1) == 0;
    if (!encoded) {
        error = IMG_GetError();
        bytes.clear();
    }
    SDL_FreeSurface(surface);
    return encoded;
}

std::optional<PixelImage> PixelImage::DecodePng(std::span<const std::uint8_t> bytes, std::string& error) {
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        error = "the image file is too large";
        return std::nullopt;
    }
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
