// FFmpeg's side of a camera: demux a V4L2 device, video file or still, decode (MJPEG, YUYV or any
// codec the file uses) and convert each image to RGBA at its own size. One thread at a time; the
// capture thread owns it once the output started.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <string>

#include "engine/camera/camera_frame.h"
#include "engine/camera/camera_frame_reader.h"

namespace Engine {

class VideoReader final : public CameraFrameReader {
public:
    // Opens `url` with the named FFmpeg input format ("v4l2"; empty: guess from the file) and its
    // options ("video_size", "input_format", ...). Throws CameraError. While `interrupt` is set,
    // blocking reads give up (so a stop does not wait for a pipe or a stalled device).
    VideoReader(const std::string& url, const std::string& formatName = {},
                const std::map<std::string, std::string>& options = {}, const std::atomic<bool>* interrupt = nullptr);
    ~VideoReader() override;
    VideoReader(const VideoReader&) = delete;
    VideoReader& operator=(const VideoReader&) = delete;

    // The image size as the stream announces it (decoded images may differ; frames carry their own).
    int Width() const override;
    int Height() const override;
    // Seconds between frames: the stream's frame rate, or 1/30 when it gives none.
    double FrameInterval() const override;

    // Decodes the next image into `frame` (pixels, size, streamSeconds; the buffer is reused when big
    // enough). Throws CameraError on read or decode errors.
    ReadResult ReadFrame(CameraFrame& frame) override;
    // Back to the first image; false when the input cannot seek (pipes, devices).
    bool Rewind() override;
    // To the key frame at or before `seconds` (from the first image); the caller decodes on and drops
    // the images before the time it wanted. False when the input cannot seek.
    bool SeekTo(double seconds);
    // The length the container states, in seconds; 0 when it states none (devices, stills, pipes).
    double DurationSeconds() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace Engine
