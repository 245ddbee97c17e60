// The provider of the live camera texture: publishes a new TextureData whenever the camera's texture
// object changes (first image, device re-created); the image inside changes every camera frame
// without a new value. Lives on the persistent scene, beside the pose provider.
//
// Scene fields: those of BaseMonoProvider, "requestedWidth", "requestedHeight".
#pragma once

#include <optional>

#include "engine/object.h"
#include "engine/routine.h"
#include "toolkit/memory/base_mono_provider.h"
#include "toolkit/rendering/texture_binding.h"
#include "toolkit/rendering/texture_utilities.h"
#include "tracking/webcam/webcam_texture_manager.h"

namespace Kinetra::WebcamManagement {

// The texture is the streaming Engine::Texture of the camera, for display only; the camera image
// itself comes from WebcamFrameProvider.
class WebcamTextureDataProvider : public Orvo::CommonToolkit::MemoryManagement::BaseMonoProvider<Orvo::CommonToolkit::Rendering::TextureData> {
public:
    using TextureData = Orvo::CommonToolkit::Rendering::TextureData;

    static constexpr int FrontCameraIndexOnDevice = 1;
    static Engine::Live<WebcamTextureDataProvider> instance;

    int requestedWidth = 640;
    int requestedHeight = 480;
    // Editor runs only; not used here.
    int deviceIndexEditorOverride = FrontCameraIndexOnDevice;

    int DeviceIndex() const { return FrontCameraIndexOnDevice; }

    void OnCreate() override;
    void OnTeardown() override;
    TextureData Get() const override;

    static void StartWebcam();
    // Ends the capture routine at its next step and stops and releases the device (the camera light
    // goes off); starting again opens it again.
    static void StopWebcam();
    static void RefreshWebcam();
    static void GetSingleImageFromWebcam(WebcamTextureManager::ImageCallback callback, bool* started = nullptr);
    // The platform calls this when the window gains or loses focus; a running webcam is re-created at
    // its current size.
    void OnApplicationFocus(bool hasFocus);

    bool IsCaptureRoutineRunning() const { return webcamRoutine.IsRunning(); }

    template <typename Builder> static void Reflect(Builder& type) {
        BaseMonoProvider<TextureData>::Reflect(type);
        type.Field("requestedWidth", &WebcamTextureDataProvider::requestedWidth)
            .Field("requestedHeight", &WebcamTextureDataProvider::requestedHeight);
    }

private:
    Engine::Routine CaptureRoutine();

    mutable std::optional<TextureData> internalTextureData;
    Engine::RoutineHandle webcamRoutine;
    bool webcamRoutineActive = false;
};

// Registers the camera components (texture and frame providers, camera view, permission request,
// starter) with the engine's component registry.
void RegisterWebcamComponents();

}  // namespace Kinetra::WebcamManagement
