// Camera media made at test time by the ffmpeg command line (nothing is committed): short clips in
// the codecs cameras and files use, and stills. Made once into the build folder and reused by later
// test processes (each file appears whole, by rename, so parallel runs do not see half a file).
#pragma once

#include "support/temporary_folder.h"

#include <filesystem>
#include <string>

namespace Engine::CameraTesting {

using KinetraTesting::TemporaryFolder;

// Runs ffmpeg with `arguments` (after "-v error -y"); false when ffmpeg is missing or failed.
bool RunFfmpeg(const std::string& arguments);

// Makes `output` with ffmpeg `arguments` (the output path is added last) unless it exists; the file appears
// whole, by rename, so test processes running at once never read half of it. Throws when ffmpeg fails.
void MakeMediaFile(const std::string& arguments, const std::filesystem::path& output);
// Writes `bytes` to `output` the same way (unless it exists).
void WriteMediaFile(const std::string& bytes, const std::filesystem::path& output);

// The shared clips. Every clip is 160 × 120.
struct Media {
    std::filesystem::path counterClip;  // MPEG-4 in MP4, 10 fps, 6 frames, moving test pattern
    std::filesystem::path fastClip;     // MPEG-4 in MP4, 50 fps, 2 s
    std::filesystem::path redMjpeg;     // MJPEG in AVI, solid red, 10 frames
    std::filesystem::path blueYuyv;     // raw YUYV in NUT, solid blue, 10 frames
    std::filesystem::path greenPng;     // PNG still, solid green, 64 × 32
    std::filesystem::path greenJpeg;    // JPEG still, solid green, 64 × 32
    std::filesystem::path nutStream;    // MJPEG in NUT, for piping through a FIFO
    std::filesystem::path notAnImage;   // text with a .png name
    std::filesystem::path folder;
};

// Made on first use; throws when ffmpeg cannot make a file.
const Media& TestMedia();

}  // namespace Engine::CameraTesting
