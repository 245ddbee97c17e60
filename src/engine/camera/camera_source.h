// Where camera images come from, as the --camera option names it:
//   auto        the first V4L2 device that captures (the default; also the empty text)
//   /dev/video2 a device path (any text without one of the prefixes below)
//   file:PATH   a video file, played in real time and looped (one frame per step when stepped)
//   image:PATH  a still image
//   SCHEME:PATH a source registered under that scheme (camera_source_schemes.h), played like a file
//   none        no camera at all
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace Engine {

struct CameraSource {
    enum class Kind { Auto, Device, File, Image, None, Scheme };

    Kind kind = Kind::Auto;
    std::string path;    // device, file or image path, or what a scheme opens; empty for Auto and None
    std::string scheme;  // the registered scheme of a Scheme source; empty for the others

    CameraSource() = default;
    CameraSource(Kind sourceKind, std::string sourcePath, std::string sourceScheme = {})
        : kind(sourceKind), path(std::move(sourcePath)), scheme(std::move(sourceScheme)) {}

    // Schemes count only once registered: before that "sim:x" is a device path like any other text.
    // Throws std::invalid_argument for a prefix ("file:", "image:", a scheme's) without a path.
    static CameraSource Parse(std::string_view text);
    // The text Parse reads back into this source.
    std::string ToString() const;

    friend bool operator==(const CameraSource&, const CameraSource&) = default;
};

// How an output paces a file source: in real time (frames at their presentation times), or one frame
// per main-thread update, for the deterministic stepper.
enum class CameraPacing { RealTime, Stepped };

// The process-wide choice of source and pacing; set once at start-up from the command line.
class CameraSettings {
public:
    static const CameraSource& Source();
    static void SetSource(CameraSource source);
    static CameraPacing Pacing();
    static void SetPacing(CameraPacing pacing);
};

}  // namespace Engine
