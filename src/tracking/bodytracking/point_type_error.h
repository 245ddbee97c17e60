// A value that a switch or a conversion has no rule for: a programming error, never caught. It is a
// NotImplementedError with its own message ("No type conversion defined for 7").
#pragma once

#include <string>

#include "engine/errors.h"

namespace Kinetra::Core::BodyTracking {

class UnhandledValueError : public Engine::NotImplementedError {
public:
    UnhandledValueError(const std::string& prefix, long long value)
        : Engine::NotImplementedError(std::to_string(value)), message_(prefix + std::to_string(value)) {}

    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

using PointTypeError = UnhandledValueError;

}  // namespace Kinetra::Core::BodyTracking
