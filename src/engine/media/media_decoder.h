// The decoding side of the media player: one worker thread opens a video file, decodes its images to
// RGBA and keeps a bounded queue of them a few frames ahead of the player; it also opens the file's
// sound as a music stream (none when the file has no sound). A missing or corrupt file ends in Failed
// with the reason, never an exception on the main thread.
//
// Threads: the worker writes, the main thread takes frames, seeks and reads the status. One mutex
// guards the queue, the buffer pool and the status; it is never held while decoding. Frame buffers
// circulate between the pool, the queue and the caller's frame, so a warmed-up player allocates none.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Engine::Audio {
class MusicStream;
}

namespace Engine::Media {

struct DecodedFrame {
    std::vector<std::uint8_t> pixels;  // width × height × 4, RGBA, top row first
    int width = 0;
    int height = 0;
    double seconds = 0;  // presentation time from the first image
};

struct MediaInfo {
    int width = 0;
    int height = 0;
    double durationSeconds = 0;  // 0 when the file states none
    double frameInterval = 1.0 / 30.0;
    std::shared_ptr<Audio::MusicStream> sound;  // null: the file has no sound (or it does not decode)
};

enum class DecoderStatus { Opening, Ready, Failed };
// Whether taking a frame waits for the worker: stepped (headless) runs wait, so every run shows the
// same images at the same steps; real-time play never waits.
enum class FrameWait { No, Yes };

class MediaDecoder {
public:
    static constexpr std::size_t DefaultQueueFrames = 4;

    // Starts the worker, which opens `file` at once and fills the queue.
    explicit MediaDecoder(std::filesystem::path file, std::size_t queueFrames = DefaultQueueFrames);
    // Stops and joins the worker.
    ~MediaDecoder();
    MediaDecoder(const MediaDecoder&) = delete;
    MediaDecoder& operator=(const MediaDecoder&) = delete;

    DecoderStatus Status() const;
    // Why the file failed ("cannot read x.mp4: No such file or directory"); empty otherwise.
    std::string Failure() const;
    // Valid once Status() is Ready.
    MediaInfo Info() const;
    // With FrameWait::Yes: blocks until the file is opened or failed.
    DecoderStatus WaitUntilOpened() const;

    // Main thread. Moves the newest queued image due at `seconds` into `frame` (the frame's old buffer
    // goes back to the pool) and drops the older ones; false when no queued image is due yet. With
    // FrameWait::Yes it first waits until the worker has decoded past `seconds` (or ended, or failed).
    bool TakeFrameDueAt(double seconds, DecodedFrame& frame, FrameWait wait = FrameWait::No);
    // The worker decoded the last image and the queue is empty (or the file failed).
    bool Drained() const;
    // Drops the queue and decodes on from `seconds` (images before it are decoded and skipped).
    void Seek(double seconds);

private:
    void Run();
    void Recycle(std::vector<std::uint8_t>&& buffer);  // under mutex_
    bool TakeDueLocked(double seconds, DecodedFrame& frame);

    const std::filesystem::path file_;
    const std::size_t capacity_;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    DecoderStatus status_ = DecoderStatus::Opening;
    std::string failure_;
    MediaInfo info_;
    // A ring of capacity_ slots (a deque would allocate as it grows and shrinks).
    struct FrameRing {
        std::vector<DecodedFrame> slots;
        std::size_t head = 0;
        std::size_t count = 0;
        bool empty() const { return count == 0; }
        std::size_t size() const { return count; }
        DecodedFrame& front() { return slots[head]; }
        DecodedFrame& at(std::size_t index) { return slots[(head + index) % slots.size()]; }
        void pop_front() { head = (head + 1) % slots.size(); --count; }
        void push_back(DecodedFrame&& frame) { slots[(head + count++) % slots.size()] = std::move(frame); }
        void clear() { head = count = 0; }
    };
    FrameRing queue_;
    std::vector<std::vector<std::uint8_t>> pool_;
    bool decoderAtEnd_ = false;
    bool seekPending_ = false;
    double seekTarget_ = 0;
    std::uint64_t generation_ = 0;  // bumped by every seek; images of an older one are dropped
    bool stopping_ = false;

    std::thread thread_;
};

}  // namespace Engine::Media
