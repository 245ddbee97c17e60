/*
 * Publishes the camera's display texture by polling: while the webcam is started, a routine asks
 * WebcamTextureManager for it once per frame and raises ValueUpdated when the object differs from
 * the one held. The static calls reach the live provider through instance, which OnCreate sets and
 * OnTeardown clears. Get and the routine share internalTextureData. Camera access must be granted
 * through the manager first; until then the routine only receives null textures.
 */
#include "tracking/webcam/webcam_texture_data_provider.h"

#include "engine/log.h"
#include "engine/reflection.h"
#include "tracking/webcam/camera_status_text.h"
#include "tracking/webcam/webcam_auto_start.h"
#include "tracking/webcam/webcam_frame_provider.h"
#include "tracking/webcam/webcam_view.h"

namespace Kinetra::WebcamManagement {
namespace {

WebcamTextureDataProvider* LiveInstance() {
    WebcamTextureDataProvider* provider = WebcamTextureDataProvider::instance.Get();
    if (!provider) Engine::Log::Warning("No WebcamTextureDataProvider exists");
    return provider;
}

}  // namespace

Engine::Live<WebcamTextureDataProvider> WebcamTextureDataProvider::instance;

void WebcamTextureDataProvider::OnCreate() {
    BaseMonoProvider<TextureData>::OnCreate();
    instance = this;
}

void WebcamTextureDataProvider::OnTeardown() {
    BaseMonoProvider<TextureData>::OnTeardown();
    // A provider created later may have taken the entry, so only its current owner clears it.
    if (instance.Get() == this) instance.Reset();
}

WebcamTextureDataProvider::TextureData WebcamTextureDataProvider::Get() const {
    // Only the first read asks the manager, which may open the camera. A null texture is kept too,
    // until CaptureRoutine replaces it.
    if (!internalTextureData)
        internalTextureData = TextureData{WebcamTextureManager::GetTexture(FrontCameraIndexOnDevice, requestedWidth, requestedHeight)};
    return *internalTextureData;
}

void WebcamTextureDataProvider::StartWebcam() {
    WebcamTextureDataProvider* provider = LiveInstance();
    // A second loop would poll the same device and overwrite the first one's handle.
    if (!provider || provider->webcamRoutine.IsRunning()) return;
    provider->webcamRoutine = provider->StartRoutine(provider->CaptureRoutine());
}

void WebcamTextureDataProvider::StopWebcam() {
    WebcamTextureDataProvider* provider = LiveInstance();
    if (!provider || !provider->webcamRoutine.IsRunning()) return;
    // The flag must drop along with the release: another GetTexture from the routine would open
    // the device again.
    provider->webcamRoutineActive = false;
    WebcamTextureManager::ReleaseDevice(FrontCameraIndexOnDevice);
}

void WebcamTextureDataProvider::RefreshWebcam() {
    if (WebcamTextureDataProvider* provider = LiveInstance())
        WebcamTextureManager::RefreshDevice(FrontCameraIndexOnDevice, true, provider->requestedWidth, provider->requestedHeight);
}

void WebcamTextureDataProvider::GetSingleImageFromWebcam(WebcamTextureManager::ImageCallback callback, bool* started) {
    // Set before the early return, so the caller reads false when there is no provider.
    if (started) *started = false;
    WebcamTextureDataProvider* provider = LiveInstance();
    if (!provider) return;
    // On false the callback is never called, so the caller has to answer its own receivers, as
    // CameraManager::InvokeCamera does.
    const bool running = WebcamTextureManager::GetTextureSingleFrame(FrontCameraIndexOnDevice, std::move(callback),
                                                                     provider->requestedWidth, provider->requestedHeight);
    if (started) *started = running;
}

// The size -1 x -1 counts only while there is no texture to take a size from; the device then
// opens without a requested resolution.
void WebcamTextureDataProvider::OnApplicationFocus(bool hasFocus) {
    // Only a started webcam comes back: the camera stays off in the menus.
    if (hasFocus && webcamRoutine.IsRunning()) WebcamTextureManager::RefreshDevice(FrontCameraIndexOnDevice, false, -1, -1);
}

Engine::Routine WebcamTextureDataProvider::CaptureRoutine() {
    webcamRoutineActive = true;
    while (webcamRoutineActive) {
        // Asking every frame also brings a lost camera back, because GetTexture drops a failed
        // output and tries to open the device again.
        const WebcamTextureManager::TextureHandle texture = WebcamTextureManager::GetTexture(FrontCameraIndexOnDevice, requestedWidth, requestedHeight);
        // An unset value counts as null, so nothing is announced before the first texture exists.
        // A texture that later turns null is announced.
        const WebcamTextureManager::TextureHandle published = internalTextureData ? internalTextureData->texture : nullptr;
        if (texture != published) {
            internalTextureData = TextureData{texture, false, false};
            ValueUpdated(*internalTextureData);
        }
        co_await Engine::Wait::NextFrame();
    }
    // Back to the empty handle, from which StartWebcam can begin a new capture.
    webcamRoutine = {};
}

void RegisterWebcamComponents() {
    auto& registry = Engine::ComponentRegistry::Instance();
    registry.Register<WebcamTextureDataProvider>("WebcamTextureDataProvider");
    registry.Register<WebcamFrameProvider>("WebcamFrameProvider");
    registry.Register<CameraStatusText>("CameraStatusText");
    registry.Register<WebcamView>("WebcamView");
    registry.Register<WebcamAutoStart>("WebcamAutoStart");
}

}  // namespace Kinetra::WebcamManagement
