// Camera sources that layers above the engine provide: a scheme registered here makes "scheme:PATH"
// a valid --camera source, opened through the scheme's factory and played like a looping video file
// (in real time, or one frame per step when stepped). The engine knows none of them itself.
//
//   CameraSourceSchemes::Register("sim", [](const std::string& path, const std::atomic<bool>&) {
//       return std::make_unique<MyReader>(path);
//   });
//
// Register at start-up, before the command line is parsed. Any thread may ask.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/camera/camera_frame_reader.h"

namespace Engine {

struct CameraSource;

class CameraSourceSchemes {
public:
    // Opens the source at `path`; throws (CameraError or any std::exception) when it cannot. While
    // `interrupt` is set, blocking reads should give up.
    using Factory = std::function<std::unique_ptr<CameraFrameReader>(const std::string& path, const std::atomic<bool>& interrupt)>;

    // Adds or replaces a scheme: letters, digits, '+', '-' or '.', starting with a letter, and none of
    // the built-in words (file, image, auto, none). Throws std::invalid_argument otherwise.
    static void Register(std::string_view scheme, Factory factory);
    // Returns false when the scheme was not registered.
    static bool Unregister(std::string_view scheme);
    static bool IsRegistered(std::string_view scheme);

    // The reader of a Scheme source; CameraError when the scheme is unknown or its factory fails
    // ("cannot open sim:walk.json: ...").
    static std::unique_ptr<CameraFrameReader> Open(const CameraSource& source, const std::atomic<bool>& interrupt);
};

}  // namespace Engine
