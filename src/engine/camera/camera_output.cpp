/*
 * Runs one camera source on a capture thread and passes its images to a texture on the main
 * thread. The constructor opens the reader on the calling thread, then starts the loop, which
 * reads into a pooled frame, waits until a file's image is due and puts it in the slot newest_.
 * Update takes it from there and publishes it to the texture. With stepped pacing, stepsRequested_
 * and stepsServed_ tell the loop when to make the next image. An error on the capture thread is
 * stored, and an Update that finds no image turns it into a stop.
 */
#include "engine/camera/camera_output.h"

#include <chrono>
#include <map>
#include <vector>

#include "engine/camera/camera_devices.h"
#include "engine/camera/camera_error.h"
#include "engine/camera/camera_source_schemes.h"
#include "engine/camera/video_reader.h"
#include "engine/errors.h"
#include "engine/log.h"
#include "engine/world.h"

namespace Engine {
namespace {

// Long enough for any decoder, short enough that a wedged source does not freeze the stepper.
constexpr auto steppedWaitLimit = std::chrono::seconds(10);

std::unique_ptr<CameraFrameReader> OpenReader(const CameraDevice& device, const std::atomic<bool>& interrupt) {
    const CameraSource& source = device.Source();
    if (source.kind == CameraSource::Kind::Scheme) return CameraSourceSchemes::Open(source, interrupt);
    if (source.kind != CameraSource::Kind::Device) return std::make_unique<VideoReader>(source.path, std::string{},
                                                                                        std::map<std::string, std::string>{}, &interrupt);
    std::map<std::string, std::string> options;
    if (const auto& resolution = device.PreviewResolution()) {
        const auto [width, height] = *resolution;
        // The nearest offered mode fixes both size and pixel format. With no known modes the
        // requested size is passed on as it is and the format is left open.
        if (const auto mode = NearestCameraMode(ListCameraModes(source.path), width, height)) {
            options["video_size"] = std::to_string(mode->width) + "x" + std::to_string(mode->height);
            options["input_format"] = mode->pixelFormat;
        } else {
            options["video_size"] = std::to_string(width) + "x" + std::to_string(height);
        }
    }
    return std::make_unique<VideoReader>(source.path, "v4l2", options, &interrupt);
}

}  // namespace

// Frame buffers go back here when the last holder lets go, so a warmed-up capture does not allocate
// image memory. The mutex orders the last reader's release before the next write.
struct CameraOutput::FramePool {
    // At most this many idle buffers are kept; a frame released beyond that is freed.
    static constexpr std::size_t keep = 4;
    std::mutex mutex;
    std::vector<std::unique_ptr<CameraFrame>> free;

    // A recycled frame still carries its old pixels and fields, so the caller must overwrite them:
    // ReadFrame sets image, size and stream time, the capture loop the rest.
    static std::unique_ptr<CameraFrame> Take(const std::shared_ptr<FramePool>& pool) {
        std::lock_guard lock(pool->mutex);
        if (pool->free.empty()) return std::make_unique<CameraFrame>();
        auto frame = std::move(pool->free.back());
        pool->free.pop_back();
        return frame;
    }

    static SharedCameraFrame Share(const std::shared_ptr<FramePool>& pool, std::unique_ptr<CameraFrame> frame) {
        // The deleter holds the pool by shared pointer, so a frame may outlive the CameraOutput
        // and still find its pool.
        return SharedCameraFrame(frame.release(), [pool](const CameraFrame* released) {
            // Declared before the lock, so a frame the full pool does not take is freed after the
            // mutex is released.
            std::unique_ptr<CameraFrame> owned(const_cast<CameraFrame*>(released));
            std::lock_guard lock(pool->mutex);
            if (pool->free.size() < keep) pool->free.push_back(std::move(owned));
        });
    }
};

CameraOutput::CameraOutput(const CameraDevice& device, CameraPacing pacing)
    : source_(device.Source()), deviceName_(device.Name()), pacing_(pacing), pool_(std::make_shared<FramePool>()) {
    if (source_.kind == CameraSource::Kind::Auto || source_.kind == CameraSource::Kind::None)
        throw CameraError("no camera to open (" + source_.ToString() + ")");
    // Devices run in real time whatever the pacing: they cannot be asked for one image at a time.
    if (source_.kind == CameraSource::Kind::Device) pacing_ = CameraPacing::RealTime;
    reader_ = OpenReader(device, stopRequested_);
    // Reading the still here makes a bad file throw from the constructor. The reader is then
    // finished, and the loop uses still_ instead.
    if (source_.kind == CameraSource::Kind::Image) {
        still_ = FramePool::Take(pool_);
        if (reader_->ReadFrame(*still_) != CameraFrameReader::ReadResult::Frame) throw CameraError("cannot read " + source_.path + ": no image");
        reader_.reset();
    }
    width_ = still_ ? still_->width : reader_->Width();
    height_ = still_ ? still_->height : reader_->Height();
    running_ = true;
    // The thread reads reader_, still_ and pacing_ without a lock, so they must be final before it
    // starts.
    thread_ = std::thread([this] { Capture(); });
    if (World::HasCurrent()) {
        world_ = &World::Current();
        // The hook holds a bare this, so it checks the weak pointer first: the destructor resets
        // alive_ before anything else, and a later call then does nothing.
        hook_ = world_->AddHook(FramePhase::Async, [this, alive = std::weak_ptr<bool>(alive_)] {
            if (!alive.expired()) Update();
        });
    }
}

CameraOutput::~CameraOutput() {
    alive_.reset();
    Stop();
    // The stored pointer is compared before it is used, as the world may have been replaced or
    // destroyed since the hook was added.
    if (world_ && World::HasCurrent() && &World::Current() == world_) world_->RemoveHook(FramePhase::Async, hook_);
}

void CameraOutput::Stop() {
    if (thread_.joinable()) {
        {
            // Setting the flag under the mutex keeps the capture thread from testing it, missing
            // the notification and then sleeping on, which would block the join.
            std::lock_guard lock(mutex_);
            stopRequested_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    // The capture thread reads through reader_ without a lock, so it may go only after the join.
    reader_.reset();
    running_ = false;
    if (texture_) texture_->MarkLost();
}

bool CameraOutput::Update() {
    if (!running_) return false;
    SharedCameraFrame frame;
    bool captureFailed = false;
    std::string failure;
    {
        std::unique_lock lock(mutex_);
        // The first call finds 0 requested and 0 served, raises the request to 1 and waits. Taking
        // that image raises it to 2, so the next call asks for nothing new: it waits while served
        // is 1 and goes straight on once it is 2.
        if (pacing_ == CameraPacing::Stepped) {
            // The image asked for after the last call is usually ready: it was made while the game
            // used the last one. The first call asks and waits.
            if (stepsServed_ >= stepsRequested_ && !newest_) ++stepsRequested_;
            changed_.notify_all();
            // After a timeout the request stays open, so the next call waits for the same image
            // instead of asking for another.
            changed_.wait_for(lock, steppedWaitLimit, [this] { return stepsServed_ >= stepsRequested_ || captureFailed_; });
        }
        frame = std::move(newest_);
        newest_.reset();
        if (pacing_ == CameraPacing::Stepped && frame && !captureFailed_) {
            // The next image is made on the capture thread while this one is in use.
            ++stepsRequested_;
            changed_.notify_all();
        }
        captureFailed = captureFailed_;
        failure = captureFailure_;
    }
    // An image published just before a failure is still delivered; the failure is then reported by
    // the next call.
    if (frame) {
        if (!texture_) texture_ = std::make_shared<CameraTexture>();
        width_ = frame->width;
        height_ = frame->height;
        texture_->Publish(std::move(frame));
        return true;
    }
    // Stop locks mutex_ itself, so this must stay outside the locked block above. It also clears
    // running_, which keeps the error from being logged again.
    if (captureFailed) {
        failed_ = true;
        failureText_ = failure;
        Log::Error("Camera disconnected: ", deviceName_, ": ", failure);
        Stop();
    }
    return false;
}

// An exception leaving a thread function would terminate the process, so it is stored for Update
// to report.
void CameraOutput::Capture() {
    try {
        RunCaptureLoop();
    } catch (const std::exception& error) {
        FailFromCaptureThread(error.what());
    }
}

void CameraOutput::RunCaptureLoop() {
    // Registered sources play like files: looped, paced by their stream time or stepped.
    const bool isFile = source_.kind == CameraSource::Kind::File || source_.kind == CameraSource::Kind::Scheme;
    const bool isStill = source_.kind == CameraSource::Kind::Image;
    const bool stepped = pacing_ == CameraPacing::Stepped;
    const auto start = CameraClock::now();
    double loopOffset = 0;       // stream seconds of the passes already played
    double lastSeconds = 0;      // stream seconds of the last image of this pass
    int imagesThisPass = 0;
    std::uint64_t sequence = 0;

    while (!stopRequested_) {
        if (stepped && !WaitForStepRequest()) return;
        auto frame = isStill ? std::move(still_) : FramePool::Take(pool_);
        CameraFrameReader::ReadResult result = CameraFrameReader::ReadResult::Frame;
        try {
            if (!isStill) result = reader_->ReadFrame(*frame);
        } catch (const CameraError&) {
            // Once a stop is requested, a failing read is taken as part of stopping and not
            // reported.
            if (stopRequested_) return;
            throw;
        }
        if (stopRequested_) return;
        if (result == CameraFrameReader::ReadResult::EndOfStream) {
            // A pass without images ends in the error below; rewinding an empty source would loop
            // forever.
            if (isFile && imagesThisPass > 0 && reader_->Rewind()) {
                // The interval leaves room for the last image: with images 0.1 s apart and the
                // last at 2.9, the next pass starts at 3.0.
                loopOffset += lastSeconds + reader_->FrameInterval();
                imagesThisPass = 0;
                continue;
            }
            throw CameraError(source_.kind == CameraSource::Kind::Device ? "the device stopped sending images"
                                                                           : "the video ended");
        }
        ++imagesThisPass;
        lastSeconds = frame->streamSeconds;
        frame->streamSeconds += loopOffset;
        if (isFile && !stepped) {
            // Due times count from the start of the loop, not from the previous image, so small
            // delays do not add up. A due time already past does not wait.
            const auto due = start + std::chrono::duration_cast<CameraClock::duration>(std::chrono::duration<double>(frame->streamSeconds));
            std::unique_lock lock(mutex_);
            if (changed_.wait_until(lock, due, [this] { return stopRequested_.load(); })) return;
        }
        frame->captureTime = CameraClock::now();
        // Images are numbered when published, so a gap on the main thread shows drops: 5 followed
        // by 8 means two were overwritten.
        frame->sequence = ++sequence;
        PublishFromCaptureThread(FramePool::Share(pool_, std::move(frame)));
        if (isStill) {
            // One image is all a still has; later steps are served without a new one.
            while (!stopRequested_) {
                std::unique_lock lock(mutex_);
                stepsServed_ = stepsRequested_;
                changed_.notify_all();
                changed_.wait(lock, [this] { return stopRequested_ || stepsRequested_ > stepsServed_; });
            }
            return;
        }
    }
}

bool CameraOutput::WaitForStepRequest() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return stopRequested_ || stepsRequested_ > stepsServed_; });
    return !stopRequested_;
}

void CameraOutput::PublishFromCaptureThread(SharedCameraFrame frame) {
    {
        std::lock_guard lock(mutex_);
        // Overwriting an untaken image releases it here, which locks the pool's mutex while mutex_
        // is held. Code holding the pool's mutex must therefore never take mutex_.
        newest_ = std::move(frame);
        stepsServed_ = stepsRequested_;
    }
    changed_.notify_all();
}

void CameraOutput::FailFromCaptureThread(const std::string& text) {
    {
        std::lock_guard lock(mutex_);
        captureFailed_ = true;
        captureFailure_ = text;
    }
    changed_.notify_all();
}

}  // namespace Engine
