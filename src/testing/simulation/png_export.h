// Writes a frame to a PNG file, so rendered frames can be looked at.
#pragma once

#include <filesystem>

#include "testing/simulation/rgba_image.h"

namespace Kinetra::Testing::Simulation {

// False, with a logged error naming the file, when the file cannot be written.
bool SavePng(const RgbaImage& image, const std::filesystem::path& path);

}  // namespace Kinetra::Testing::Simulation
