// One camera image as the capture thread publishes it: 8-bit RGBA, rows top to bottom, no padding
// (pixel (column, row) at 4 × (column + row × width)). A published frame is shared and never changed;
// keep the pointer as long as needed.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

namespace Engine {

using CameraClock = std::chrono::steady_clock;

struct CameraFrame {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;          // width × height × 4 bytes
    CameraClock::time_point captureTime{};     // when the capture thread had the image converted
    double streamSeconds = 0;                  // position in the source (files: presentation time, looped)
    std::uint64_t sequence = 0;                // 1 for the first frame of an output, then counting up
};

using SharedCameraFrame = std::shared_ptr<const CameraFrame>;

// What a streaming texture implements to receive camera images; called on the main thread, once per
// frame that brought a new image. The frame stays valid for as long as the sink keeps the pointer.
class CameraFrameSink {
public:
    virtual ~CameraFrameSink() = default;
    virtual void UploadCameraFrame(const SharedCameraFrame& frame) = 0;
    // The camera stopped publishing (stopped, unplugged, failed): show no stale image as live.
    virtual void CameraFrameLost() {}
};

}  // namespace Engine
