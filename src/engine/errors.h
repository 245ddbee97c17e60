// Programming errors the engine and the game raise and never catch.
#pragma once

#include <sstream>
#include <stdexcept>
#include <string>

namespace Engine {

// "No implementation for {0}": an enumeration value that a switch does not handle.
class NotImplementedError : public std::logic_error {
public:
    explicit NotImplementedError(const std::string& value) : std::logic_error("No implementation for " + value) {}

    template <typename Value>
    static NotImplementedError For(const Value& value) {
        std::ostringstream stream;
        if constexpr (std::is_enum_v<Value>) stream << static_cast<long long>(value);
        else stream << value;
        return NotImplementedError(stream.str());
    }
};

}  // namespace Engine
