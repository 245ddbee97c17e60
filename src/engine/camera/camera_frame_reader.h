// What the capture thread reads images from: a video file or device (VideoReader) or a source that
// another layer registers under a scheme (CameraSourceSchemes). One thread at a time; the capture
// thread owns it once the output started.
#pragma once

#include "engine/camera/camera_frame.h"

namespace Engine {

class CameraFrameReader {
public:
    virtual ~CameraFrameReader() = default;

    // The image size as the source announces it (frames carry their own).
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // Seconds between frames.
    virtual double FrameInterval() const = 0;

    enum class ReadResult { Frame, EndOfStream };
    // The next image into `frame`: pixels, size and streamSeconds (from 0 at the first image of a
    // pass); the buffer is reused when big enough. Throws CameraError when the source fails.
    virtual ReadResult ReadFrame(CameraFrame& frame) = 0;
    // Back to the first image; false when the source cannot go back.
    virtual bool Rewind() = 0;
};

}  // namespace Engine
