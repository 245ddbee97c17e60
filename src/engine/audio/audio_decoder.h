// Decodes one audio file (OGG Vorbis, Opus, MP3, FLAC, WAV, anything FFmpeg reads) into the
// mixer's format, a block at a time. Not thread-safe: one owner reads it (the music stream's
// decoding thread, or the loader of a short clip).
#pragma once

#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "engine/audio/audio_format.h"

namespace Engine::Audio {

class AudioDecoder {
public:
    // Opens the file and its best audio stream; throws AudioError naming the file when it is
    // missing, unreadable or holds no decodable audio.
    explicit AudioDecoder(const std::filesystem::path& file);
    ~AudioDecoder();
    AudioDecoder(const AudioDecoder&) = delete;
    AudioDecoder& operator=(const AudioDecoder&) = delete;

    // Fills up to destination.size() / ChannelCount frames; returns the frames written.
    // 0 means the end of the file. Throws AudioError when the data is corrupt beyond recovery.
    FrameCount Read(std::span<float> destination);

    // Moves to a frame of the converted output; the next Read starts exactly there.
    void SeekToFrame(FrameCount frame);

    // Length in output frames as the container states it; 0 when unknown.
    FrameCount DurationFrames() const;
    int SourceSampleRate() const;
    // A metadata tag of the file or its audio stream ("title", "artist"); empty when it has none.
    std::string Tag(const char* key) const;
    const std::filesystem::path& File() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace Engine::Audio
