#include "engine/camera/camera_texture.h"

namespace Engine {

void CameraTexture::AddSink(CameraFrameSink& sink) {
    if (std::find(sinks_.begin(), sinks_.end(), &sink) != sinks_.end()) return;
    sinks_.push_back(&sink);
    if (frame_) sink.UploadCameraFrame(frame_);
}

void CameraTexture::Publish(SharedCameraFrame frame) {
    if (!frame) return;
    frame_ = std::move(frame);
    width_ = frame_->width;
    height_ = frame_->height;
    // By index, without a copy (no allocation per frame); sinks do not detach while uploading.
    for (std::size_t index = 0; index < sinks_.size(); ++index) sinks_[index]->UploadCameraFrame(frame_);
}

void CameraTexture::MarkLost() {
    if (!frame_) return;
    frame_.reset();
    for (std::size_t index = 0; index < sinks_.size(); ++index) sinks_[index]->CameraFrameLost();
}

}  // namespace Engine
