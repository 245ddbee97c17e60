// PNG and JPEG pictures read and written with libpng and libjpeg alone, so that kinetra-pose on a picture
// loads neither FFmpeg nor SDL (their libraries cost more start-up time than the inference).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/camera/camera_frame.h"

namespace Kinetra::Tools {

// True for the extensions ReadStillImage reads (.png, .jpg, .jpeg, any case).
bool IsLeanStillImage(const std::filesystem::path& path);
// The picture as an RGBA frame; throws std::runtime_error naming the file when it cannot be read.
Engine::CameraFrame ReadStillImage(const std::filesystem::path& path);
// Writes RGBA rows as a PNG; false, with the reason in error, on failure.
bool WritePng(const std::filesystem::path& path, int width, int height, const std::uint8_t* rgba, std::string& error);

}  // namespace Kinetra::Tools
