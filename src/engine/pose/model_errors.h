// Errors raised while loading or compiling a pose model; the message names the file or the graph element.
#pragma once

#include <stdexcept>
#include <string>

namespace Engine::Pose {

// The model files are missing, unreadable or inconsistent.
class ModelFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The graph uses an op, attribute or fused-op list the executor does not implement.
class UnsupportedGraphError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace Engine::Pose
