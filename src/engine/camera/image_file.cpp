/*
 * Decodes a picture by opening it with VideoReader like a video and taking its first frame,
 * stamped with the time of decoding.
 */
#include "engine/camera/image_file.h"

#include "engine/camera/camera_error.h"
#include "engine/camera/video_reader.h"

namespace Engine {

SharedCameraFrame DecodeImageFile(const std::filesystem::path& file) {
    VideoReader reader(file.string());
    auto frame = std::make_shared<CameraFrame>();
    if (reader.ReadFrame(*frame) != VideoReader::ReadResult::Frame) throw CameraError("cannot read " + file.string() + ": no image");
    frame->captureTime = CameraClock::now();
    frame->sequence = 1;
    return frame;
}

}  // namespace Engine
