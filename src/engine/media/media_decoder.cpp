// The worker opens the file with the camera layer's VideoReader (demux, decode, RGBA conversion) and
// the sound with the audio layer's MusicStream, so a video decodes exactly as a camera file does.
#include "engine/media/media_decoder.h"

#include <exception>
#include <stdexcept>
#include <utility>

#include "engine/audio/audio_error.h"
#include "engine/audio/music_stream.h"
#include "engine/camera/camera_frame.h"
#include "engine/camera/video_reader.h"

namespace Engine::Media {

MediaDecoder::MediaDecoder(std::filesystem::path file, std::size_t queueFrames)
    : file_(std::move(file)), capacity_(queueFrames < 1 ? 1 : queueFrames) {
    queue_.slots.resize(capacity_);
    // Every buffer in play: the queue, the caller's frame, the worker's scratch and the one kept back.
    pool_.reserve(capacity_ + 3);
    thread_ = std::thread([this] { Run(); });
}

MediaDecoder::~MediaDecoder() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

DecoderStatus MediaDecoder::Status() const {
    const std::lock_guard lock(mutex_);
    return status_;
}

std::string MediaDecoder::Failure() const {
    const std::lock_guard lock(mutex_);
    return failure_;
}

MediaInfo MediaDecoder::Info() const {
    const std::lock_guard lock(mutex_);
    return info_;
}

bool MediaDecoder::Drained() const {
    const std::lock_guard lock(mutex_);
    return status_ == DecoderStatus::Failed || (decoderAtEnd_ && !seekPending_ && queue_.empty());
}

void MediaDecoder::Recycle(std::vector<std::uint8_t>&& buffer) {
    if (buffer.capacity() > 0) pool_.push_back(std::move(buffer));
}

DecoderStatus MediaDecoder::WaitUntilOpened() const {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return stopping_ || status_ != DecoderStatus::Opening; });
    return status_;
}

bool MediaDecoder::TakeDueLocked(double seconds, DecodedFrame& frame) {
    bool took = false;
    // Half a millisecond of slack: a frame at exactly the clock's time is due despite rounding.
    while (!queue_.empty() && queue_.front().seconds <= seconds + 0.0005) {
        DecodedFrame& next = queue_.front();
        std::swap(frame.pixels, next.pixels);
        frame.width = next.width;
        frame.height = next.height;
        frame.seconds = next.seconds;
        Recycle(std::move(next.pixels));
        queue_.pop_front();
        took = true;
    }
    return took;
}

bool MediaDecoder::TakeFrameDueAt(double seconds, DecodedFrame& frame, FrameWait wait) {
    std::unique_lock lock(mutex_);
    if (wait == FrameWait::No) {
        const bool took = TakeDueLocked(seconds, frame);
        lock.unlock();
        if (took) changed_.notify_all();
        return took;
    }
    bool took = false;
    for (;;) {
        changed_.wait(lock, [this] {
            return stopping_ || status_ == DecoderStatus::Failed ||
                   (status_ == DecoderStatus::Ready && !seekPending_ && (decoderAtEnd_ || !queue_.empty()));
        });
        took = TakeDueLocked(seconds, frame) || took;
        // Done once an image after `seconds` is queued, or nothing more will come.
        if (!queue_.empty() || decoderAtEnd_ || stopping_ || status_ == DecoderStatus::Failed) break;
        changed_.notify_all();  // the queue has room again: the worker goes on
    }
    lock.unlock();
    changed_.notify_all();
    return took;
}

void MediaDecoder::Seek(double seconds) {
    {
        const std::lock_guard lock(mutex_);
        for (std::size_t index = 0; index < queue_.size(); ++index) Recycle(std::move(queue_.at(index).pixels));
        queue_.clear();
        seekPending_ = true;
        seekTarget_ = seconds < 0 ? 0 : seconds;
        ++generation_;
    }
    changed_.notify_all();
}

void MediaDecoder::Run() {
    std::unique_ptr<VideoReader> reader;
    try {
        if (!std::filesystem::is_regular_file(file_)) throw std::runtime_error("cannot read " + file_.string() + ": no such file");
        reader = std::make_unique<VideoReader>(file_.string());
        MediaInfo info;
        info.width = reader->Width();
        info.height = reader->Height();
        info.durationSeconds = reader->DurationSeconds();
        info.frameInterval = reader->FrameInterval();
        try {
            info.sound = std::make_shared<Audio::MusicStream>(file_);
        } catch (const Audio::AudioError&) {
            // No sound stream (or one that does not decode): the video plays silent.
        }
        const std::lock_guard lock(mutex_);
        info_ = std::move(info);
        status_ = DecoderStatus::Ready;
    } catch (const std::exception& error) {
        const std::lock_guard lock(mutex_);
        failure_ = error.what();
        status_ = DecoderStatus::Failed;
    }
    changed_.notify_all();
    if (!reader) return;

    CameraFrame scratch;
    // Images that end before the seek target are decoded and skipped; the last one skipped is kept, so
    // a seek to the very end still shows the last image.
    double seekedTo = -1.0;
    const double interval = info_.frameInterval;
    DecodedFrame skipped;
    bool queuedSinceSeek = true;
    for (;;) {
        std::uint64_t generation = 0;
        bool seek = false;
        double target = 0;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return stopping_ || seekPending_ || (!decoderAtEnd_ && queue_.size() < capacity_); });
            if (stopping_) return;
            generation = generation_;
            if (seekPending_) {
                seek = true;
                target = seekTarget_;
            } else if (scratch.pixels.capacity() == 0 && !pool_.empty()) {
                scratch.pixels = std::move(pool_.back());
                pool_.pop_back();
            }
        }
        if (seek) {
            // An input that cannot seek is read again from its start and decoded up to the target.
            const bool sought = reader->SeekTo(target) || reader->Rewind();
            const std::lock_guard lock(mutex_);
            if (generation == generation_) seekPending_ = false;
            if (!sought) {
                failure_ = "cannot seek in " + file_.string();
                status_ = DecoderStatus::Failed;
                changed_.notify_all();
                return;
            }
            decoderAtEnd_ = false;
            Recycle(std::move(skipped.pixels));
            skipped = {};
            seekedTo = target;
            queuedSinceSeek = false;
            continue;
        }
        CameraFrameReader::ReadResult result = CameraFrameReader::ReadResult::EndOfStream;
        try {
            result = reader->ReadFrame(scratch);
        } catch (const std::exception& error) {
            const std::lock_guard lock(mutex_);
            failure_ = error.what();
            status_ = DecoderStatus::Failed;
            changed_.notify_all();
            return;
        }
        const std::lock_guard lock(mutex_);
        if (generation != generation_ || seekPending_) {
            Recycle(std::move(scratch.pixels));
            continue;
        }
        if (result == CameraFrameReader::ReadResult::EndOfStream) {
            decoderAtEnd_ = true;
            if (!queuedSinceSeek && skipped.pixels.capacity() > 0) {
                queue_.push_back(std::move(skipped));
                skipped = {};
            }
            queuedSinceSeek = true;
        } else if (!queuedSinceSeek && scratch.streamSeconds + interval <= seekedTo + 0.0005) {
            Recycle(std::move(skipped.pixels));
            skipped = DecodedFrame{std::move(scratch.pixels), scratch.width, scratch.height, scratch.streamSeconds};
        } else {
            queue_.push_back(DecodedFrame{std::move(scratch.pixels), scratch.width, scratch.height, scratch.streamSeconds});
            queuedSinceSeek = true;
        }
        changed_.notify_all();
    }
}

}  // namespace Engine::Media
