// A camera source that cannot be opened or read. The text is for people ("cannot open /dev/video0:
// Permission denied").
#pragma once

#include <stdexcept>
#include <string>

namespace Engine {

class CameraError : public std::runtime_error {
public:
    explicit CameraError(const std::string& text) : std::runtime_error(text) {}
};

}  // namespace Engine
