/*
 * Encodes RGBA pixels to PNG in memory and only then writes the file. EncodePng wraps the pixels
 * in an SDL surface and gives SDL_image a custom stream whose callbacks append to a MemoryStream
 * on its own stack. WritePng passes the finished bytes to WriteFileAtomically, so a failed
 * encoding never touches the file on disk.
 */
#include "engine/render/png_writer.h"

#include <cstring>
#include <new>

#include <SDL.h>
#include <SDL_image.h>

namespace Engine {
namespace {

// An SDL stream that appends to a string; a write fails only when memory runs out.
struct MemoryStream {
    std::string bytes;
    // May lie beyond the end of bytes after a seek; the next write then fills the gap with zeros.
    std::size_t position = 0;
};

MemoryStream& StreamOf(SDL_RWops* context) { return *static_cast<MemoryStream*>(context->hidden.unknown.data1); }

Sint64 StreamSize(SDL_RWops* context) { return static_cast<Sint64>(StreamOf(context).bytes.size()); }

// Any other whence counts from the start. With 10 bytes stored, RW_SEEK_END and -4 give position
// 6. SDL_SetError returns -1, the failure value SDL expects.
Sint64 StreamSeek(SDL_RWops* context, Sint64 offset, int whence) {
    auto& stream = StreamOf(context);
    Sint64 base = 0;
    if (whence == RW_SEEK_CUR) base = static_cast<Sint64>(stream.position);
    else if (whence == RW_SEEK_END) base = static_cast<Sint64>(stream.bytes.size());
    const Sint64 target = base + offset;
    if (target < 0) return SDL_SetError("seek before the start");
    stream.position = static_cast<std::size_t>(target);
    return target;
}

// The stream is for writing only, so a read reports zero objects.
size_t StreamRead(SDL_RWops*, void*, size_t, size_t) { return 0; }

size_t StreamWrite(SDL_RWops* context, const void* data, size_t size, size_t count) {
    auto& stream = StreamOf(context);
    if (size == 0 || count == 0) return 0;
    const std::size_t length = size * count;
    try {
        // Grows only by what is lacking, so a write after a seek back overwrites: with 5 bytes
        // stored, 4 bytes at position 2 replace three and extend the string to 6.
        if (stream.position + length > stream.bytes.size()) stream.bytes.resize(stream.position + length);
        std::memcpy(stream.bytes.data() + stream.position, data, length);
    } catch (const std::bad_alloc&) {
        SDL_SetError("out of memory");
        return 0;
    }
    stream.position += length;
    // SDL counts objects here, not bytes.
    return count;
}

// Frees only the SDL handle; the MemoryStream belongs to EncodePng, which still needs its bytes.
int StreamClose(SDL_RWops* context) {
    SDL_FreeRW(context);
    return 0;
}

}  // namespace

std::optional<std::string> EncodePng(int width, int height, const std::uint8_t* rgba, std::string& error) {
    if (width <= 0 || height <= 0 || rgba == nullptr) {
        error = "empty image";
        return std::nullopt;
    }
    // SDL only reads the pixels here, although its signature takes them as mutable.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(rgba), width, height, 32,
                                                              width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        error = SDL_GetError();
        return std::nullopt;
    }
    MemoryStream stream;
    SDL_RWops* context = SDL_AllocRW();
    if (!context) {
        SDL_FreeSurface(surface);
        error = SDL_GetError();
        return std::nullopt;
    }
    context->type = SDL_RWOPS_UNKNOWN;
    context->size = &StreamSize;
    context->seek = &StreamSeek;
    context->read = &StreamRead;
    context->write = &StreamWrite;
    context->close = &StreamClose;
    context->hidden.unknown.data1 = &stream;
    // The 1 makes SDL_image close the context, through StreamClose, so it must not be used or
    // freed afterwards.
    const bool encoded = IMG_SavePNG_RW(surface, context, 1) == 0;
    // The surface only borrowed the caller's pixels; freeing it leaves them alone.
    SDL_FreeSurface(surface);
    if (!encoded || stream.bytes.empty()) {
        error = std::string("cannot encode the PNG: ") + IMG_GetError();
        return std::nullopt;
    }
    // Moved explicitly because a member of a local object is not moved automatically on return.
    return std::move(stream.bytes);
}

FileWriteResult WritePng(const std::filesystem::path& path, int width, int height, const std::uint8_t* rgba) {
    std::string error;
    auto bytes = EncodePng(width, height, rgba, error);
    if (!bytes) return {false, path.string() + ": " + error};
    return WriteFileAtomically(path, *bytes);
}

}  // namespace Engine
