#include "tracking/webcam/camera_texture_sink.h"

#include <map>

#include "engine/render/color.h"

namespace Kinetra::WebcamManagement {
namespace {

// Textures fed by a sink, for FrameOf. Main thread only, like the sinks. Never destroyed: sinks kept
// by static managers go at exit, after function statics such as this one would.
std::map<const Engine::Texture*, const CameraTextureSink*>& FedTextures() {
    static auto* fed = new std::map<const Engine::Texture*, const CameraTextureSink*>();
    return *fed;
}

}  // namespace

CameraTextureSink::CameraTextureSink(std::shared_ptr<Engine::CameraTexture> camera)
    : camera_(std::move(camera)), texture_(std::make_shared<Engine::Texture>(Engine::PixelImage(), true)) {
    // Camera images carry no transparency: drawn untinted they may be copied without blending.
    texture_->opaque = true;
    FedTextures()[texture_.get()] = this;
    if (camera_) {
        attached_ = true;
        camera_->AddSink(*this);
    }
}

CameraTextureSink::~CameraTextureSink() {
    Detach();
    FedTextures().erase(texture_.get());
}

void CameraTextureSink::Detach() {
    if (attached_) camera_->RemoveSink(*this);
    attached_ = false;
    CameraFrameLost();
}

void CameraTextureSink::UploadCameraFrame(const Engine::SharedCameraFrame& frame) {
    if (!frame || frame == frame_) return;
    frame_ = frame;
    texture_->Update(frame->pixels.data(), frame->width, frame->height, frame->width * 4);
}

void CameraTextureSink::CameraFrameLost() {
    if (!frame_) return;
    frame_.reset();
    Blank();
}

void CameraTextureSink::Blank() {
    texture_->Update(Engine::PixelImage(texture_->Width(), texture_->Height(), Engine::Color::Black()));
}

Engine::SharedCameraFrame CameraTextureSink::FrameOf(const Engine::Texture* texture) {
    const auto& fed = FedTextures();
    const auto found = fed.find(texture);
    return found == fed.end() ? nullptr : found->second->Frame();
}

}  // namespace Kinetra::WebcamManagement
