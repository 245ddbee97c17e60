// Decoding one picture file (PNG, JPEG, anything FFmpeg reads as an image) into an RGBA frame, for
// photos and gallery pictures. Runs on the calling thread.
#pragma once

#include <filesystem>

#include "engine/camera/camera_frame.h"

namespace Engine {

// The file's first image at its own size; throws CameraError when it cannot be read or decoded.
SharedCameraFrame DecodeImageFile(const std::filesystem::path& file);

}  // namespace Engine
