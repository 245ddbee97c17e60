/*
 * Copies the frames a camera pushes through the sink interface into one streaming texture. frame_
 * records what the texture holds, which filters out repeats and tells whether there is a picture
 * to blank. The destructor detaches, so the camera keeps no reference to a dead sink.
 */
#include "tracking/webcam/camera_texture_sink.h"

#include "engine/render/color.h"

namespace Kinetra::WebcamManagement {

CameraTextureSink::CameraTextureSink(std::shared_ptr<Engine::CameraTexture> camera, Engine::TextureMirror mirror)
    : camera_(std::move(camera)), texture_(std::make_shared<Engine::Texture>(Engine::PixelImage(), true)), mirror_(mirror) {
    // Camera images carry no transparency: drawn untinted they may be copied without blending.
    texture_->opaque = true;
    if (camera_) {
        attached_ = true;
        camera_->AddSink(*this);
    }
}

CameraTextureSink::~CameraTextureSink() { Detach(); }

void CameraTextureSink::Detach() {
    if (attached_) camera_->RemoveSink(*this);
    attached_ = false;
    CameraFrameLost();
}

void CameraTextureSink::UploadCameraFrame(const Engine::SharedCameraFrame& frame) {
    if (!frame || frame == frame_) return;
    frame_ = frame;
    // Pixels take four bytes and rows have no padding: 640 pixels make a row of 2560 bytes.
    texture_->Update(frame->pixels.data(), frame->width, frame->height, frame->width * 4, mirror_);
}

void CameraTextureSink::CameraFrameLost() {
    // Without a frame the texture is still empty or already black, so repeated calls do nothing.
    if (!frame_) return;
    frame_.reset();
    Blank();
}

void CameraTextureSink::Blank() {
    texture_->Update(Engine::PixelImage(texture_->Width(), texture_->Height(), Engine::Color::Black()));
}

}  // namespace Kinetra::WebcamManagement
