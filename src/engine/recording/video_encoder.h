// Writes one MP4 clip: H.264 video (libx264) and AAC sound, encoded and muxed on one encoder thread.
//
// The main thread takes a pooled frame buffer (BGRA, the display's native read-back), fills it and
// submits it with its timestamp in frames; real-time play never waits: without a free buffer the frame
// is dropped and counted. Stepped (headless) runs set waitForFreeFrame and wait instead, so a run is
// repeatable. Sound comes from a MixTap drained by the encoder thread; each anchor says which mixer
// output frame lands on which clip sample, so gaps become silence and overlaps are trimmed.
//
//   VideoEncoder encoder(path, {.width = 1280, .height = 720});
//   if (auto* frame = encoder.AcquireFrame()) { fill(frame->pixels); encoder.SubmitFrame(frame, pts); }
//   encoder.Finish([](EncoderResult r) { ... });   // called on the encoder thread
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/mix_tap.h"

namespace Engine::Recording {

class EncoderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct EncoderSettings {
    int width = 1280;
    int height = 720;
    int framerate = 30;
    int sampleRate = 48000;
    int channels = 2;
    std::int64_t videoBitRate = 10'000'000;
    int keyFrameSeconds = 2;
    std::int64_t audioBitRate = 64'000;
    std::string videoCodec = "libx264";
    std::string preset = "superfast";
    int threads = 2;
    int pooledFrames = 6;
    bool waitForFreeFrame = false;
    // Tests: the file refuses every write once this many bytes went through (-1: never).
    std::int64_t failAfterBytes = -1;
    // Tests and the benchmark: the encoder thread sleeps this long before each frame (a stalled encoder).
    int stallMillisecondsForTesting = 0;
};

struct FrameBuffer {
    std::vector<std::uint8_t> pixels;  // width * height * 4, BGRA, top row first
    int stride = 0;
    std::int64_t pts = 0;
};

struct EncoderResult {
    bool ok = false;
    std::filesystem::path path;
    std::string error;  // "<file>: <cause>" when not ok
    std::uint64_t framesWritten = 0;
    std::uint64_t framesDropped = 0;
    std::int64_t audioSamplesWritten = 0;
};

class VideoEncoder {
public:
    // Creates the file and opens both encoders. Throws EncoderError naming the file and the cause (no
    // libx264, a folder that cannot be written, ...); no file is left behind then.
    VideoEncoder(std::filesystem::path path, EncoderSettings settings);
    // Without Finish: stops the thread and closes the file as it is (the caller deletes it).
    ~VideoEncoder();
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;

    const EncoderSettings& Settings() const { return settings_; }
    const std::filesystem::path& Path() const { return path_; }

    // Main thread. A free buffer, or null (the frame is dropped and counted) when the encoder is behind;
    // with waitForFreeFrame it waits for one instead.
    FrameBuffer* AcquireFrame();
    void SubmitFrame(FrameBuffer* frame, std::int64_t pts);
    // Hands the encoder a tap to drain: mixer output frame `mixerFrame` is clip sample `clipSample`.
    // A previous tap is drained to its end first (the caller removed it from the mixer already).
    void AnchorAudio(std::shared_ptr<Audio::MixTap> tap, std::int64_t mixerFrame, std::int64_t clipSample);
    // The current tap is drained to its end and dropped (the caller removed it from the mixer).
    void DetachAudio();
    // Flushes the encoders and writes the index; `done` runs once, on the encoder thread.
    void Finish(std::function<void(EncoderResult)> done);

    std::uint64_t DroppedFrames() const { return dropped_.load(std::memory_order_relaxed); }
    std::uint64_t SubmittedFrames() const { return submitted_.load(std::memory_order_relaxed); }
    // Buffers ever allocated (stays at pooledFrames once warm).
    std::size_t AllocatedFrames() const { return allocated_; }

    struct Impl;

private:
    struct Command {
        enum class Kind { Frame, Anchor, Detach, Finish } kind = Kind::Frame;
        FrameBuffer* frame = nullptr;
        std::shared_ptr<Audio::MixTap> tap;
        std::int64_t mixerFrame = 0;
        std::int64_t clipSample = 0;
        std::function<void(EncoderResult)> done;
    };
    void Push(Command command);
    void Run();

    std::filesystem::path path_;
    EncoderSettings settings_;
    std::unique_ptr<Impl> impl_;

    std::mutex mutex_;
    std::condition_variable wake_;      // encoder thread: a command arrived
    std::condition_variable released_;  // main thread: a buffer came back
    std::deque<Command> commands_;
    std::vector<std::unique_ptr<FrameBuffer>> pool_;
    std::vector<FrameBuffer*> free_;
    std::size_t allocated_ = 0;
    bool stopping_ = false;
    bool finishing_ = false;
    std::atomic<std::uint64_t> dropped_{0};
    std::atomic<std::uint64_t> submitted_{0};
    std::thread thread_;
};

}  // namespace Engine::Recording
