// Conditional logging and the long-message log: texts longer than one log entry can carry
// (MaxLogLength characters) are split into parts joined by "..." markers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/log.h"

namespace Engine {
class Object;
}

namespace Orvo::CommonToolkit::DebugTools {

class DebugExtensions {
public:
    static constexpr std::size_t MaxLogLength = 16303;
    static constexpr std::string_view LogSeparator = "...";
    static constexpr std::size_t PartLength = MaxLogLength - LogSeparator.size();

    // Logs `text` at `level`, split into parts when it is longer than MaxLogLength - 1 characters.
    // `context` names no more than Unity's context object did: it does not change the text.
    static void LogLong(std::string_view text, const Engine::Object* context = nullptr,
                        Engine::LogLevel level = Engine::LogLevel::Information);
    static void LogIf(bool condition, std::string_view text, const Engine::Object* context = nullptr);
    static void LogWarningIf(bool condition, std::string_view text, const Engine::Object* context = nullptr);
    static void LogErrorIf(bool condition, std::string_view text, const Engine::Object* context = nullptr);
    // The title, then the items joined by `separator` between a newline before and after.
    static void LogList(std::string_view title, const std::vector<std::string>& items, std::string_view separator = ", ");
};

}  // namespace Orvo::CommonToolkit::DebugTools
