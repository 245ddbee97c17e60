// Failures of audio files (missing, unreadable, not audio). The message always names the file.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace Engine::Audio {

class AudioError : public std::runtime_error {
public:
    AudioError(const std::filesystem::path& file, const std::string& reason)
        : std::runtime_error("Audio file '" + file.string() + "': " + reason), file_(file) {}

    const std::filesystem::path& File() const { return file_; }

private:
    std::filesystem::path file_;
};

}  // namespace Engine::Audio
