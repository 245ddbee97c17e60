#include "tracking/webcam/webcam_texture_manager.h"

#include <exception>

#include "engine/camera/camera_devices.h"
#include "engine/camera/camera_error.h"
#include "engine/log.h"
#include "engine/world.h"

namespace Kinetra::WebcamManagement {
namespace {

constexpr int playersCameraIndex = 1;

// The last start failure logged per device: a camera that stays missing is retried every frame, and
// the same text once is enough.
std::map<int, std::string>& LoggedFailures() {
    static std::map<int, std::string> failures;
    return failures;
}

// What the player reads when the camera does not start: short, and saying what to do.
std::string ProblemText(const std::optional<Engine::CameraDevice>& device, const std::string& error) {
    if (!device) return "No camera found";
    const Engine::CameraSource& source = device->Source();
    if (source.kind != Engine::CameraSource::Kind::File && source.kind != Engine::CameraSource::Kind::Image) return "Camera failed: " + error;
    // The reader's text names the file; what follows it is the reason.
    std::string reason = error;
    if (const auto at = error.find(source.path + ": "); at != std::string::npos) reason = error.substr(at + source.path.size() + 2);
    return "Cannot open " + std::filesystem::path(source.path).filename().string() + ": " + reason;
}

// The sink goes first: it leaves the camera's texture before the camera stops, and blanks its own.
void DisposeOutput(int deviceIndex) {
    WebcamTextureManager::activeSinks.erase(deviceIndex);
    const auto found = WebcamTextureManager::activeOutputs.find(deviceIndex);
    if (found == WebcamTextureManager::activeOutputs.end()) return;
    if (found->second) found->second->Stop();
    WebcamTextureManager::activeOutputs.erase(found);
}

}  // namespace

std::map<int, WebcamTextureManager::TextureHandle> WebcamTextureManager::activeTextures;
std::map<int, WebcamTextureManager::Output> WebcamTextureManager::activeOutputs;
std::map<int, std::unique_ptr<CameraTextureSink>> WebcamTextureManager::activeSinks;
Engine::Event<> WebcamTextureManager::OnPermissionsFail;
Engine::Event<> WebcamTextureManager::OnPermissionsSuccess;
bool WebcamTextureManager::IsAuthorized = false;
std::filesystem::path WebcamTextureManager::deviceDirectory = "/dev";

bool WebcamTextureManager::GetPermissions() {
    const Engine::CameraSource& source = Engine::CameraSettings::Source();
    const auto answer = Engine::CameraPermission::Request(source, deviceDirectory);
    if (answer.status != Engine::CameraPermissionStatus::Authorized) {
        cameraProblem = source.kind == Engine::CameraSource::Kind::Device || source.kind == Engine::CameraSource::Kind::Auto
                            ? std::string("Camera access refused: add yourself to the video group")
                            : "Cannot open " + source.path + ": permission denied";
        OnPermissionsFail.Raise();
        Engine::Log::Error("Unable to acquire camera device permissions!");
        if (!answer.message.empty()) Engine::Log::Warning(answer.message);
        return false;
    }
    if (!answer.cameraFound && !CameraTurnedOff()) Engine::Log::Warning(answer.message);
    OnPermissionsSuccess.Raise();
    IsAuthorized = true;
    return true;
}

bool WebcamTextureManager::CameraTurnedOff() { return Engine::CameraSettings::Source().kind == Engine::CameraSource::Kind::None; }

std::optional<Engine::CameraDevice> WebcamTextureManager::GetDeviceForIndex(int deviceIndex) {
    if (deviceIndex == playersCameraIndex) return Engine::CameraDevice::Find(Engine::CameraSettings::Source(), deviceDirectory);
    const auto devices = Engine::ListCameraDevices(deviceDirectory);
    if (deviceIndex < 0 || static_cast<std::size_t>(deviceIndex) >= devices.size()) return std::nullopt;
    const auto& info = devices[static_cast<std::size_t>(deviceIndex)];
    return Engine::CameraDevice(Engine::CameraSource{Engine::CameraSource::Kind::Device, info.path}, info.name);
}

bool WebcamTextureManager::CreateTextureOutput(Output& textureOutput, int deviceIndex, int width, int height) {
    // --camera none: the players' camera stays off, which is no failure.
    if (deviceIndex == playersCameraIndex && CameraTurnedOff()) {
        cameraProblem = "Camera turned off (--camera none)";
        textureOutput = nullptr;
        return false;
    }
    auto& logged = LoggedFailures();
    std::optional<Engine::CameraDevice> device;
    try {
        device = GetDeviceForIndex(deviceIndex);
        if (!device) throw Engine::CameraError("no camera was found");
        if (width != -1 && height != -1) device->SetPreviewResolution(width, height);
        // A camera that keeps failing is tried every frame: its attempts are not logged again.
        if (!logged.contains(deviceIndex)) Engine::Log::Info("Requesting ", width, " x ", height);
        auto output = std::make_shared<Engine::CameraOutput>(*device);
        Engine::Log::Info("Device ", device->Name(), " running at ", output->Width(), " x ", output->Height());
        activeOutputs[deviceIndex] = output;
        textureOutput = std::move(output);
        logged.erase(deviceIndex);
        if (deviceIndex == playersCameraIndex) cameraProblem.clear();
        return true;
    } catch (const std::exception& error) {
        const std::string text = error.what();
        if (deviceIndex == playersCameraIndex) cameraProblem = ProblemText(device, text);
        if (const auto found = logged.find(deviceIndex); found == logged.end() || found->second != text) {
            Engine::Log::Error("Failed to start webcam at index: ", deviceIndex, " : ", text);
            logged[deviceIndex] = text;
        }
        textureOutput = nullptr;
        return false;
    }
}

WebcamTextureManager::TextureHandle WebcamTextureManager::GetTexture(int deviceIndex, int width, int height) {
    if (!IsAuthorized) return nullptr;
    // A camera that failed while running is dropped here, so this call opens it again.
    if (const auto found = activeOutputs.find(deviceIndex); found != activeOutputs.end() && found->second && found->second->HasFailed()) {
        if (deviceIndex == playersCameraIndex) cameraProblem = "Camera lost: " + found->second->FailureText();
        DisposeOutput(deviceIndex);
        activeTextures.erase(deviceIndex);
    }
    if (!activeTextures.contains(deviceIndex)) {
        Output output;
        if (!CreateTextureOutput(output, deviceIndex, width, height)) return nullptr;
        // The streaming texture is made by SetTextureOnceValid, once the camera has its first image.
        activeTextures[deviceIndex] = nullptr;
        Engine::World::Current().Routines().Start(SetTextureOnceValid(deviceIndex, output));
    }
    return activeTextures[deviceIndex];
}

Engine::SharedCameraFrame WebcamTextureManager::CurrentFrame(int deviceIndex) {
    const auto found = activeOutputs.find(deviceIndex);
    if (found == activeOutputs.end() || !found->second || !found->second->HasTexture()) return nullptr;
    return found->second->Texture()->Frame();
}

std::uint64_t WebcamTextureManager::PlayersCameraFrameSequence() {
    const auto frame = CurrentFrame(playersCameraIndex);
    return frame ? frame->sequence : 0;
}

bool WebcamTextureManager::PlayersCameraHasFailed() {
    const auto found = activeOutputs.find(playersCameraIndex);
    return found != activeOutputs.end() && found->second && found->second->HasFailed();
}

WebcamTextureManager::TextureHandle WebcamTextureManager::GetTexture(const std::string& deviceName, int width, int height) {
    if (const auto chosen = GetDeviceForIndex(playersCameraIndex); chosen && chosen->Name() == deviceName)
        return GetTexture(playersCameraIndex, width, height);
    const auto devices = Engine::ListCameraDevices(deviceDirectory);
    for (std::size_t index = 0; index < devices.size(); ++index)
        if (devices[index].name == deviceName) return GetTexture(static_cast<int>(index), width, height);
    return nullptr;
}

Engine::Routine WebcamTextureManager::SetTextureOnceValid(int deviceIndex, Output textureOutput) {
    // The wait captures a plain pointer: g++ 12 destroys the temporary awaiter of a co_await twice,
    // which a captured shared pointer does not survive. The parameter keeps the output alive.
    const Engine::CameraOutput* watched = textureOutput.get();
    co_await Engine::Wait::Until([watched] { return watched->HasTexture() || !watched->IsRunning(); });
    // The output may have been replaced or released meanwhile.
    const auto current = activeOutputs.find(deviceIndex);
    if (current == activeOutputs.end() || current->second != textureOutput || !textureOutput->HasTexture()) co_return;
    // The players see themselves as in a mirror; the mirroring is done while the image is copied
    // into the texture, so drawing it needs no flipped copy.
    auto sink = std::make_unique<CameraTextureSink>(textureOutput->Texture(), mirrorCameraImage ? Engine::TextureMirror::Horizontal
                                                                                                 : Engine::TextureMirror::None);
    activeTextures[deviceIndex] = sink->Texture();
    activeSinks[deviceIndex] = std::move(sink);
}

bool WebcamTextureManager::GetTextureSingleFrame(int deviceIndex, ImageCallback callback, int width, int height) {
    if (!IsAuthorized) return false;
    // A running camera gives its image; opening the same device a second time would fail or take it
    // away from the live view.
    if (const auto running = activeOutputs.find(deviceIndex);
        running != activeOutputs.end() && running->second && running->second->IsRunning()) {
        Engine::World::Current().Routines().Start(
            ReturnTextureOnceValid(running->second, std::move(callback), false));
        return true;
    }
    // A live output that stopped or failed goes first; it is replaced below.
    ReleaseDevice(deviceIndex);
    Output output;
    if (!CreateTextureOutput(output, deviceIndex, width, height)) return false;
    // A one-shot output is not the device's live output.
    activeOutputs.erase(deviceIndex);
    Engine::World::Current().Routines().Start(ReturnTextureOnceValid(output, std::move(callback), true));
    return true;
}

Engine::Routine WebcamTextureManager::ReturnTextureOnceValid(Output textureOutput, ImageCallback callback, bool stopAfterwards) {
    // The wait captures a plain pointer: g++ 12 destroys the temporary awaiter of a co_await twice,
    // which a captured shared pointer does not survive. The parameter keeps the output alive.
    const Engine::CameraOutput* watched = textureOutput.get();
    co_await Engine::Wait::Until([watched] { return watched->HasTexture() || !watched->IsRunning(); });
    if (textureOutput->HasTexture()) co_await Engine::Wait::RealSeconds(0.1);
    Engine::SharedCameraFrame copy;
    if (textureOutput->HasTexture() && textureOutput->Texture()->IsLive())
        copy = std::make_shared<const Engine::CameraFrame>(*textureOutput->Texture()->Frame());
    if (stopAfterwards) textureOutput->Stop();
    callback(copy);
}

void WebcamTextureManager::RefreshDevice(int deviceIndex, bool force, int requestedWidth, int requestedHeight) {
    while (activeOutputs.contains(deviceIndex)) {
        const auto texture = activeTextures.find(deviceIndex);
        if (!force && activeOutputs[deviceIndex] && texture != activeTextures.end() && texture->second) {
            const int width = texture->second->Width();
            const int height = texture->second->Height();
            DisposeOutput(deviceIndex);
            activeTextures.erase(deviceIndex);
            GetTexture(deviceIndex, width, height);
            break;
        }
        // Disposed before it is dropped: a dropped output would keep the device busy.
        DisposeOutput(deviceIndex);
        activeTextures.erase(deviceIndex);
        force = false;
    }
    GetTexture(deviceIndex, requestedWidth, requestedHeight);
}

void WebcamTextureManager::ReleaseDevice(int deviceIndex) {
    DisposeOutput(deviceIndex);
    activeTextures.erase(deviceIndex);
}

void WebcamTextureManager::Reset() {
    activeSinks.clear();
    for (auto& [index, output] : activeOutputs)
        if (output) output->Stop();
    activeOutputs.clear();
    activeTextures.clear();
    LoggedFailures().clear();
    cameraProblem.clear();
    IsAuthorized = false;
    mirrorCameraImage = true;
    Engine::CameraPermission::Forget();
}

}  // namespace Kinetra::WebcamManagement
