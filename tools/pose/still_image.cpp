// Still pictures through libpng's simplified API and libjpeg's decompressor.
#include "still_image.h"

#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace Kinetra::Tools {
namespace {

// The result keeps its leading dot and is empty for a path without an extension. The lambda takes
// unsigned char because std::tolower is undefined for negative values.
std::string LowerExtension(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](const unsigned char character) { return static_cast<char>(std::tolower(character)); });
    return extension;
}

// Pictures larger than this are refused rather than decoded into gigabytes.
constexpr long MaximumSide = 16384;

Engine::CameraFrame ReadPng(const std::filesystem::path& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0)
        throw std::runtime_error("cannot read " + path.string() + ": " + image.message);
    // The header alone supplies the size, so the refusal comes before the pixel buffer is
    // allocated. This path must free the image itself, whereas libpng releases its state when one
    // of its own calls fails.
    if (image.width > MaximumSide || image.height > MaximumSide) {
        png_image_free(&image);
        throw std::runtime_error(path.string() + " is larger than " + std::to_string(MaximumSide) + " pixels a side");
    }
    // The format must be set before PNG_IMAGE_SIZE, which computes the byte count from it: 640 x
    // 480 in RGBA needs 1,228,800 bytes.
    image.format = PNG_FORMAT_RGBA;
    Engine::CameraFrame frame;
    frame.width = static_cast<int>(image.width);
    frame.height = static_cast<int>(image.height);
    frame.pixels.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, frame.pixels.data(), 0, nullptr) == 0)
        throw std::runtime_error("cannot decode " + path.string() + ": " + image.message);
    return frame;
}

// The manager has to stay the first member: OnJpegError receives a pointer to it and casts that
// back to the whole struct.
struct JpegError {
    jpeg_error_mgr manager{};
    std::jmp_buf jump{};
    char message[JMSG_LENGTH_MAX] = {};
};

// libjpeg requires error_exit not to return, and its default ends the process. This one saves the
// message and jumps back to the setjmp in ReadJpeg, which turns it into an exception.
[[noreturn]] void OnJpegError(j_common_ptr info) {
    auto* error = reinterpret_cast<JpegError*>(info->err);
    (*info->err->format_message)(info, error->message);
    std::longjmp(error->jump, 1);
}

Engine::CameraFrame ReadJpeg(const std::filesystem::path& path) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file) throw std::runtime_error("cannot open " + path.string());
    Engine::CameraFrame frame;
    jpeg_decompress_struct info{};
    JpegError error;
    // The error manager is attached before jpeg_create_decompress because creation can already
    // report an error. The handler is replaced after jpeg_std_error, which would otherwise
    // overwrite it with the default.
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = OnJpegError;
    // Nothing with a destructor is created between here and the end of decoding: longjmp skips destructors.
    std::vector<std::uint8_t> row;
    if (setjmp(error.jump) != 0) {
        jpeg_destroy_decompress(&info);
        throw std::runtime_error("cannot decode " + path.string() + ": " + error.message);
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file.get());
    jpeg_read_header(&info, TRUE);
    // Reading the header chooses a default colour space, so the override belongs after it and
    // before decompression starts. Greyscale pictures are expanded to RGB here, which lets the
    // loop below count on three bytes per pixel.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    if (info.output_width > MaximumSide || info.output_height > MaximumSide) {
        jpeg_destroy_decompress(&info);
        throw std::runtime_error(path.string() + " is larger than " + std::to_string(MaximumSide) + " pixels a side");
    }
    frame.width = static_cast<int>(info.output_width);
    frame.height = static_cast<int>(info.output_height);
    frame.pixels.resize(static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height) * 4);
    row.resize(static_cast<std::size_t>(frame.width) * 3);
    while (info.output_scanline < info.output_height) {
        JSAMPROW rows[1] = {row.data()};
        const auto line = info.output_scanline;
        jpeg_read_scanlines(&info, rows, 1);
        std::uint8_t* target = frame.pixels.data() + static_cast<std::size_t>(line) * static_cast<std::size_t>(frame.width) * 4;
        // Widens RGB to opaque RGBA: pixel 5 is read from bytes 15 to 17 and written to bytes 20
        // to 23.
        for (int x = 0; x < frame.width; ++x) {
            target[4 * x] = row[static_cast<std::size_t>(3 * x)];
            target[4 * x + 1] = row[static_cast<std::size_t>(3 * x + 1)];
            target[4 * x + 2] = row[static_cast<std::size_t>(3 * x + 2)];
            target[4 * x + 3] = 255;
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return frame;
}

}  // namespace

bool IsLeanStillImage(const std::filesystem::path& path) {
    const std::string extension = LowerExtension(path);
    return extension == ".png" || extension == ".jpg" || extension == ".jpeg";
}

// Whatever is not .png goes to the JPEG reader, so callers should ask IsLeanStillImage first;
// another format would fail there as a decoding error.
Engine::CameraFrame ReadStillImage(const std::filesystem::path& path) {
    return LowerExtension(path) == ".png" ? ReadPng(path) : ReadJpeg(path);
}

// The row stride of 0 tells libpng that rows are packed without padding, so rgba must hold width *
// height * 4 bytes. The error string is left untouched on success.
bool WritePng(const std::filesystem::path& path, const int width, const int height, const std::uint8_t* rgba, std::string& error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    if (png_image_write_to_file(&image, path.c_str(), 0, rgba, 0, nullptr) == 0) {
        error = image.message;
        return false;
    }
    return true;
}

}  // namespace Kinetra::Tools
