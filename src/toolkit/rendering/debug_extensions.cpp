/*
 * Writes conditional, list and over-long messages to the engine log. The conditional helpers and
 * LogList all go through LogLong, which measures text in UTF-8 code points while cutting it at
 * byte offsets, so a cut falls between characters.
 */
#include "toolkit/rendering/debug_extensions.h"

namespace Orvo::CommonToolkit::DebugTools {
namespace {

// Byte offset after `count` characters (UTF-8 code points), or the end.
std::size_t OffsetAfterCharacters(std::string_view text, std::size_t count) {
    std::size_t offset = 0;
    for (std::size_t seen = 0; offset < text.size() && seen < count; ++seen) {
        // Steps over the lead byte, then over continuation bytes (10xxxxxx), so a two-byte
        // character counts once but moves the offset by two.
        ++offset;
        while (offset < text.size() && (static_cast<unsigned char>(text[offset]) & 0xC0) == 0x80) ++offset;
    }
    return offset;
}

std::size_t CharacterCount(std::string_view text) {
    std::size_t count = 0;
    for (char byte : text)
        if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80) ++count;
    return count;
}

}  // namespace

void DebugExtensions::LogLong(std::string_view text, const Engine::Object*, Engine::LogLevel level) {
    std::string remaining(text);
    // Each pass takes 16300 characters off and puts a three-character marker back, so the text
    // shrinks and the loop ends. A text of 20000 characters gives one entry of 16303, marker
    // included, and leaves 3703 for the last.
    while (CharacterCount(remaining) > MaxLogLength - 1) {
        const std::size_t cut = OffsetAfterCharacters(remaining, PartLength);
        Engine::Log::Write(level, remaining.substr(0, cut) + std::string(LogSeparator));
        remaining = std::string(LogSeparator) + remaining.substr(cut);
    }
    // Empty text writes no entry at all.
    if (!remaining.empty()) Engine::Log::Write(level, remaining);
}

void DebugExtensions::LogIf(bool condition, std::string_view text, const Engine::Object* context) {
    if (condition) LogLong(text, context, Engine::LogLevel::Information);
}

void DebugExtensions::LogWarningIf(bool condition, std::string_view text, const Engine::Object* context) {
    if (condition) LogLong(text, context, Engine::LogLevel::Warning);
}

void DebugExtensions::LogErrorIf(bool condition, std::string_view text, const Engine::Object* context) {
    if (condition) LogLong(text, context, Engine::LogLevel::Error);
}

void DebugExtensions::LogList(std::string_view title, const std::vector<std::string>& items, std::string_view separator) {
    std::string text(title);
    text += "\n";
    for (std::size_t index = 0; index < items.size(); ++index) {
        if (index > 0) text += separator;
        text += items[index];
    }
    text += "\n";
    LogLong(text);
}

}  // namespace Orvo::CommonToolkit::DebugTools
