// The players' camera image exactly as captured: the shared immutable frame the camera output handed
// over this frame, before anything is uploaded or mirrored for display. The pose provider and the
// band read-back take their images from here; the webcam texture is for display only.
//
// Announces each new image (from its update); null while the players' camera is not running.
//
// Scene fields: those of BaseMonoProvider.
#pragma once

#include "engine/camera/camera_frame.h"
#include "toolkit/memory/base_mono_provider.h"

namespace Kinetra::WebcamManagement {

class WebcamFrameProvider : public Orvo::CommonToolkit::MemoryManagement::BaseMonoProvider<Engine::SharedCameraFrame> {
public:
    Engine::SharedCameraFrame Get() const override;
    void OnUpdate() override;

    template <typename Builder> static void Reflect(Builder& type) { BaseMonoProvider<Engine::SharedCameraFrame>::Reflect(type); }

private:
    Engine::SharedCameraFrame announced_;
};

}  // namespace Kinetra::WebcamManagement
