// A camera running into a texture: opens the device, file, still or registered source, captures and
// converts images on its own thread, and hands the newest one to the main thread once per frame.
// Images the main thread was too late for are dropped, never queued.
//
//   CameraOutput output(device);             // throws CameraError when it cannot be opened
//   ...each frame (done by the world's async phase when a world exists):
//   output.Update();
//   if (output.HasTexture()) Draw(output.Texture()->Frame());
//
// The hand-over is one slot under one mutex: the capture thread overwrites it, Update empties it.
// A source that fails or vanishes while running is logged once ("Camera disconnected: ..."), the
// texture stops being live and the output stays failed; create a new output to try again.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "engine/camera/camera_device.h"
#include "engine/camera/camera_frame.h"
#include "engine/camera/camera_texture.h"
#include "engine/event.h"

namespace Engine {

class CameraFrameReader;
class World;

class CameraOutput {
public:
    // Opens the camera and starts capturing. With a current world, Update runs in its async phase
    // every frame. Throws CameraError.
    explicit CameraOutput(const CameraDevice& device, CameraPacing pacing = CameraSettings::Pacing());
    ~CameraOutput();
    CameraOutput(const CameraOutput&) = delete;
    CameraOutput& operator=(const CameraOutput&) = delete;

    const std::string& DeviceName() const { return deviceName_; }
    // The size the camera delivers (as opened; follows the images once they arrive).
    int Width() const { return width_; }
    int Height() const { return height_; }

    // Main thread, once per frame: moves the newest image into the texture; true when one came.
    // Stepped file sources give exactly one image per call, in order; the next one is decoded while
    // the game uses this one, and the call waits only when it is not ready yet.
    bool Update();

    // The texture exists once the first image has been taken.
    bool HasTexture() const { return texture_ != nullptr; }
    const std::shared_ptr<CameraTexture>& Texture() const { return texture_; }

    // Ends capture and closes the device; the texture stops being live. Safe to call twice.
    void Stop();
    bool IsRunning() const { return running_; }
    // The source failed or vanished while running (reported by Update).
    bool HasFailed() const { return failed_; }
    const std::string& FailureText() const { return failureText_; }

private:
    struct FramePool;
    void Capture();
    void RunCaptureLoop();
    bool WaitForStepRequest();
    void PublishFromCaptureThread(SharedCameraFrame frame);
    void FailFromCaptureThread(const std::string& text);

    CameraSource source_;
    std::string deviceName_;
    CameraPacing pacing_ = CameraPacing::RealTime;
    int width_ = 0;
    int height_ = 0;
    std::unique_ptr<CameraFrameReader> reader_;
    std::shared_ptr<FramePool> pool_;
    std::unique_ptr<CameraFrame> still_;  // a still's one image, decoded at start so a bad file fails there

    // Shared with the capture thread, under mutex_.
    std::mutex mutex_;
    std::condition_variable changed_;
    SharedCameraFrame newest_;
    bool captureFailed_ = false;
    std::string captureFailure_;
    std::uint64_t stepsRequested_ = 0;
    std::uint64_t stepsServed_ = 0;
    std::atomic<bool> stopRequested_{false};
    std::thread thread_;

    // Main thread.
    std::shared_ptr<CameraTexture> texture_;
    bool running_ = false;
    bool failed_ = false;
    std::string failureText_;
    World* world_ = nullptr;
    EventToken hook_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace Engine
