// Camera permission, devices and the running camera textures of the game. Static, main thread.
//
// Device indices: index 1 (the players' camera) is the source chosen with --camera; any other index
// is the V4L2 capture device at that position in the device list.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/camera/camera_device.h"
#include "engine/camera/camera_output.h"
#include "engine/camera/camera_permission.h"
#include "engine/event.h"
#include "engine/routine.h"
#include "tracking/webcam/texture_data.h"

namespace Kinetra::WebcamManagement {

class WebcamTextureManager {
public:
    using Output = std::shared_ptr<Engine::CameraOutput>;
    using ImageCallback = std::function<void(const Engine::SharedCameraFrame& image)>;

    static std::map<int, CameraTextureHandle> activeTextures;  // may hold none while the device starts
    static std::map<int, Output> activeOutputs;
    static Engine::Event<> OnPermissionsFail;
    static Engine::Event<> OnPermissionsSuccess;
    static bool IsAuthorized;
    // Where V4L2 devices are listed (tests point it at a folder of their own).
    static std::filesystem::path deviceDirectory;

    // Asks for camera access (on Linux: opens the chosen source; the answer is immediate).
    static bool GetPermissions();
    // The status without asking, for the menus.
    static Engine::CameraPermissionStatus PermissionStatus() { return Engine::CameraPermission::Status(); }

    static std::optional<Engine::CameraDevice> GetDeviceForIndex(int deviceIndex);
    static bool CreateTextureOutput(Output& textureOutput, int deviceIndex, int width, int height);
    static CameraTextureHandle GetTexture(int deviceIndex, int width, int height);
    static CameraTextureHandle GetTexture(const std::string& deviceName, int width, int height);
    // Calls back with a copy of one camera image; false (and no call) when unauthorised or no camera
    // could be started.
    static bool GetTextureSingleFrame(int deviceIndex, ImageCallback callback, int width, int height);
    static void RefreshDevice(int deviceIndex, bool force, int requestedWidth, int requestedHeight);
    // Stops the device and forgets its output and texture; the next GetTexture opens it again.
    static void ReleaseDevice(int deviceIndex);
    static bool ShouldFlipHorizontally() { return false; }

    // Back to the launch state: every device released, not authorised (tests; a new run).
    static void Reset();

private:
    static Engine::Routine SetTextureOnceValid(int deviceIndex, Output textureOutput);
    static Engine::Routine ReturnTextureOnceValid(Output textureOutput, ImageCallback callback, bool stopAfterwards);
};

}  // namespace Kinetra::WebcamManagement
