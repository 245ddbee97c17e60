// Shows a camera in the rendering layer: attached to a camera texture, it copies each new camera image
// into one streaming Engine::Texture on the main thread. When the camera stops publishing (stopped,
// unplugged, failed) or the sink is detached, the texture turns black, so no stale image looks live.
//
// The texture is for display only: code that needs the camera image itself (the pose model, the band
// read-back) takes the shared immutable frame from the camera (WebcamFrameProvider). Main thread only.
#pragma once

#include <memory>

#include "engine/camera/camera_frame.h"
#include "engine/camera/camera_texture.h"
#include "engine/render/texture.h"

namespace Kinetra::WebcamManagement {

class CameraTextureSink final : public Engine::CameraFrameSink {
public:
    // Attaches to the camera; its current image, if any, is uploaded at once. With a mirror the
    // texture holds each image mirrored left-right (Texture::IsMirroredX), for display only: the
    // frame itself stays as captured.
    explicit CameraTextureSink(std::shared_ptr<Engine::CameraTexture> camera,
                               Engine::TextureMirror mirror = Engine::TextureMirror::None);
    ~CameraTextureSink() override;
    CameraTextureSink(const CameraTextureSink&) = delete;
    CameraTextureSink& operator=(const CameraTextureSink&) = delete;

    // The streaming texture; empty (0 x 0) until the first image.
    const std::shared_ptr<Engine::Texture>& Texture() const { return texture_; }
    const std::shared_ptr<Engine::CameraTexture>& Camera() const { return camera_; }
    // The image last uploaded; null before the first one and once the camera stopped.
    const Engine::SharedCameraFrame& Frame() const { return frame_; }

    // Stops following the camera and blanks the texture. Safe to call twice.
    void Detach();

    void UploadCameraFrame(const Engine::SharedCameraFrame& frame) override;
    void CameraFrameLost() override;

private:
    void Blank();

    std::shared_ptr<Engine::CameraTexture> camera_;
    std::shared_ptr<Engine::Texture> texture_;
    Engine::SharedCameraFrame frame_;
    bool attached_ = false;
    Engine::TextureMirror mirror_ = Engine::TextureMirror::None;
};

}  // namespace Kinetra::WebcamManagement
