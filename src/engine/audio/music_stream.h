// A song streamed from disk: a decoding thread keeps a ring buffer of converted frames about
// half a second ahead of the reader, so a whole song never sits in memory as floats.
// Threads: the decoding thread writes; one reader (the mixer, on the audio thread) reads; any
// thread may seek. The ring is guarded by one mutex held only for copies, never while decoding.
#pragma once

#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/audio_format.h"

namespace Engine::Audio {

class AudioDecoder;

class MusicStream {
public:
    static constexpr FrameCount DefaultBufferFrames = SampleRate / 2;

    // Opens the file at once (throws AudioError naming it when missing or not audio) and starts
    // decoding from frame 0.
    explicit MusicStream(const std::filesystem::path& file, FrameCount bufferFrames = DefaultBufferFrames);
    ~MusicStream();
    MusicStream(const MusicStream&) = delete;
    MusicStream& operator=(const MusicStream&) = delete;

    // Copies up to destination.size() / ChannelCount buffered frames; never waits for the decoder.
    // Fewer frames than asked means an underrun or the end (see HasEnded).
    FrameCount Read(std::span<float> destination);

    // Drops the buffered audio and continues decoding from the frame.
    void Seek(FrameCount frame);

    // The decoder reached the end of the file (or failed) and every frame has been read.
    bool HasEnded() const;
    FrameCount BufferedFrames() const;
    // Blocks until the buffer is full or the file ended; for tests and start-up.
    void WaitUntilBuffered() const;

    FrameCount DurationFrames() const { return durationFrames_; }
    const std::filesystem::path& File() const { return file_; }
    // The decoding error that ended the stream early, if any.
    std::optional<std::string> Failure() const;

private:
    void DecodeLoop();

    const std::filesystem::path file_;
    std::unique_ptr<AudioDecoder> decoder_;
    FrameCount durationFrames_ = 0;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<float> ring_;
    FrameCount capacityFrames_ = 0;
    FrameCount readFrame_ = 0;      // index of the oldest buffered frame in the ring
    FrameCount bufferedFrames_ = 0;
    bool decoderAtEnd_ = false;
    bool seekPending_ = false;
    FrameCount seekTarget_ = 0;
    std::uint64_t generation_ = 0;  // bumped by every seek; decoded blocks of an older one are dropped
    bool stopping_ = false;
    std::optional<std::string> failure_;

    std::thread thread_;
};

}  // namespace Engine::Audio
