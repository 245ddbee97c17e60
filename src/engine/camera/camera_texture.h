// The texture side of a camera output: the newest camera image as the main thread last took it, with
// its capture time stamp. One object per running output, so its identity tells outputs apart; the
// image inside changes every camera frame. Streaming textures attach as sinks and upload each new
// frame. Main thread only.
#pragma once

#include <algorithm>
#include <vector>

#include "engine/camera/camera_frame.h"

namespace Engine {

class CameraTexture {
public:
    // Size of the newest image (kept after the camera stopped).
    int Width() const { return width_; }
    int Height() const { return height_; }
    // The newest image; null before the first one and once the camera stopped or failed.
    const SharedCameraFrame& Frame() const { return frame_; }
    bool IsLive() const { return frame_ != nullptr; }
    // Capture time stamp of the newest image; the epoch while not live.
    CameraClock::time_point CaptureTime() const { return frame_ ? frame_->captureTime : CameraClock::time_point{}; }

    // A sink gets every frame published after it attached; the current one first when live. Sinks
    // must not attach or detach from inside their upload calls.
    void AddSink(CameraFrameSink& sink);
    void RemoveSink(CameraFrameSink& sink) { std::erase(sinks_, &sink); }

    // The output's side: a new image, or the end of images.
    void Publish(SharedCameraFrame frame);
    void MarkLost();

private:
    int width_ = 0;
    int height_ = 0;
    SharedCameraFrame frame_;
    std::vector<CameraFrameSink*> sinks_;
};

}  // namespace Engine
