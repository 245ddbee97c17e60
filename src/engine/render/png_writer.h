// PNG output that reports the truth: the image is encoded in memory (every encoder write checked)
// and written with WriteFileAtomically, so a full disk or a failed rename is an error and never a
// truncated file in place of the old one.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/file_writer.h"

namespace Engine {

// 8-bit RGBA rows top to bottom, width * 4 bytes each. Nothing, with the reason in error, on failure.
std::optional<std::string> EncodePng(int width, int height, const std::uint8_t* rgba, std::string& error);
FileWriteResult WritePng(const std::filesystem::path& path, int width, int height, const std::uint8_t* rgba);

}  // namespace Engine
