// The decoding thread and the ring buffer of a streamed song.
#include "engine/audio/music_stream.h"

#include <algorithm>
#include <cstring>

#include "engine/audio/audio_decoder.h"
#include "engine/audio/audio_error.h"
#include "engine/log.h"

namespace Engine::Audio {
namespace {
constexpr FrameCount DecodeBlockFrames = 4096;
}

MusicStream::MusicStream(const std::filesystem::path& file, FrameCount bufferFrames)
    : file_(file), decoder_(std::make_unique<AudioDecoder>(file)) {
    durationFrames_ = decoder_->DurationFrames();
    // At least one decode block, however small a buffer the caller asks for.
    capacityFrames_ = std::max<FrameCount>(bufferFrames, DecodeBlockFrames);
    ring_.assign(static_cast<std::size_t>(capacityFrames_) * ChannelCount, 0.0F);
    // Started last, because the loop uses the ring and its capacity at once, and a constructor
    // that throws earlier then has no thread to join.
    thread_ = std::thread([this] { DecodeLoop(); });
}

MusicStream::~MusicStream() {
    {
        const std::lock_guard lock(mutex_);
        // Set under the mutex so the decoding thread cannot miss it between testing its wait
        // condition and going to sleep. A decode in progress finishes first, then the loop sees
        // the flag.
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

// Holds the mutex except around decoder calls. After construction only this thread touches
// decoder_, so the decoder itself needs no lock. With a full ring or at the end of the file the
// loop sleeps until a read, a seek or the destructor wakes it.
void MusicStream::DecodeLoop() {
    std::vector<float> block(static_cast<std::size_t>(DecodeBlockFrames) * ChannelCount);
    std::unique_lock lock(mutex_);
    while (true) {
        changed_.wait(lock, [&] {
            return stopping_ || seekPending_ || (!decoderAtEnd_ && bufferedFrames_ < capacityFrames_);
        });
        if (stopping_) return;
        const std::uint64_t generation = generation_;
        try {
            if (seekPending_) {
                // Cleared before unlocking, so a Seek that arrives while the decoder is moving
                // sets it again and is handled on the next pass.
                seekPending_ = false;
                const FrameCount target = seekTarget_;
                lock.unlock();
                decoder_->SeekToFrame(target);
                lock.lock();
                continue;
            }
            // The free space stays sufficient while unlocked, since the reader can only make more
            // of it. With 24000 frames of capacity and 22000 buffered, 2000 are requested.
            const FrameCount wanted = std::min(DecodeBlockFrames, capacityFrames_ - bufferedFrames_);
            lock.unlock();
            const FrameCount decoded = decoder_->Read(std::span(block).first(static_cast<std::size_t>(wanted) * ChannelCount));
            lock.lock();
            // A seek arrived while decoding: this block belongs to the old position.
            if (generation != generation_) continue;
            if (decoded == 0) {
                decoderAtEnd_ = true;
                changed_.notify_all();
                continue;
            }
            // The copy splits where the ring wraps. With capacity 24000, readFrame_ 20000 and 3000
            // buffered, a block of 4096 puts 1000 frames at 23000 and the other 3096 at 0.
            FrameCount writeFrame = (readFrame_ + bufferedFrames_) % capacityFrames_;
            FrameCount copied = 0;
            while (copied < decoded) {
                const FrameCount run = std::min(decoded - copied, capacityFrames_ - writeFrame);
                std::memcpy(ring_.data() + writeFrame * ChannelCount, block.data() + copied * ChannelCount,
                            static_cast<std::size_t>(run * ChannelCount) * sizeof(float));
                copied += run;
                writeFrame = (writeFrame + run) % capacityFrames_;
            }
            bufferedFrames_ += decoded;
            // Wakes everyone, because the decoding thread and WaitUntilBuffered callers share this
            // condition variable.
            changed_.notify_all();
        } catch (const AudioError& error) {
            // The decoder throws while the mutex is released, yet the fields below and the next
            // wait need it held.
            if (!lock.owns_lock()) lock.lock();
            if (generation != generation_) continue;
            Log::Error("Music stream stopped: ", error.what());
            failure_ = error.what();
            // A failure counts as the end: frames already buffered still play, then HasEnded turns
            // true. A later Seek clears the failure and tries again.
            decoderAtEnd_ = true;
            changed_.notify_all();
        }
    }
}

FrameCount MusicStream::Read(std::span<float> destination) {
    const FrameCount wanted = static_cast<FrameCount>(destination.size() / ChannelCount);
    const std::lock_guard lock(mutex_);
    const FrameCount count = std::min(wanted, bufferedFrames_);
    FrameCount copied = 0;
    while (copied < count) {
        const FrameCount run = std::min(count - copied, capacityFrames_ - readFrame_);
        std::memcpy(destination.data() + copied * ChannelCount, ring_.data() + readFrame_ * ChannelCount,
                    static_cast<std::size_t>(run * ChannelCount) * sizeof(float));
        copied += run;
        readFrame_ = (readFrame_ + run) % capacityFrames_;
    }
    bufferedFrames_ -= count;
    if (count > 0) changed_.notify_all();
    return count;
}

// Returns before the decoder has moved, so Read yields 0 frames until new audio arrives. Of
// several quick seeks, the last target wins.
void MusicStream::Seek(FrameCount frame) {
    {
        const std::lock_guard lock(mutex_);
        seekTarget_ = std::max<FrameCount>(frame, 0);
        seekPending_ = true;
        ++generation_;
        readFrame_ = 0;
        bufferedFrames_ = 0;
        decoderAtEnd_ = false;
        failure_.reset();
    }
    changed_.notify_all();
}

bool MusicStream::HasEnded() const {
    const std::lock_guard lock(mutex_);
    return decoderAtEnd_ && !seekPending_ && bufferedFrames_ == 0;
}

FrameCount MusicStream::BufferedFrames() const {
    const std::lock_guard lock(mutex_);
    return bufferedFrames_;
}

void MusicStream::WaitUntilBuffered() const {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return stopping_ || (!seekPending_ && (decoderAtEnd_ || bufferedFrames_ >= capacityFrames_)); });
}

std::optional<std::string> MusicStream::Failure() const {
    const std::lock_guard lock(mutex_);
    return failure_;
}

}  // namespace Engine::Audio
