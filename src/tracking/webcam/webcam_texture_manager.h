// Camera permission, devices and the running camera textures of the game. Static, main thread.
//
// Device indices: index 1 (the players' camera) is the source chosen with --camera; any other index
// is the V4L2 capture device at that position in the device list.
#pragma once

#include <cstdint>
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
#include "engine/render/texture.h"
#include "tracking/webcam/camera_texture_sink.h"

namespace Kinetra::WebcamManagement {

class WebcamTextureManager {
public:
    using Output = std::shared_ptr<Engine::CameraOutput>;
    using TextureHandle = std::shared_ptr<Engine::Texture>;
    using ImageCallback = std::function<void(const Engine::SharedCameraFrame& image)>;

    // The streaming texture of each running device; may hold none while the device starts.
    static std::map<int, TextureHandle> activeTextures;
    static std::map<int, Output> activeOutputs;
    // Beside each output that has its first image: what feeds the output's images into the texture.
    static std::map<int, std::unique_ptr<CameraTextureSink>> activeSinks;
    static Engine::Event<> OnPermissionsFail;
    static Engine::Event<> OnPermissionsSuccess;
    static bool IsAuthorized;
    // Why the players' camera shows no image, for the screen: "No camera found", "Cannot open
    // clip.mp4: ...", "Camera access refused: add yourself to the video group", ...; empty while it
    // runs (or before it was asked for).
    static inline std::string cameraProblem;
    // Where V4L2 devices are listed (tests point it at a folder of their own).
    static std::filesystem::path deviceDirectory;

    // Asks for camera access (on Linux: opens the chosen source; the answer is immediate).
    static bool GetPermissions();
    // The status without asking, for the menus.
    static Engine::CameraPermissionStatus PermissionStatus() { return Engine::CameraPermission::Status(); }

    // --camera none: the players' camera is not to be opened at all.
    static bool CameraTurnedOff();
    static std::optional<Engine::CameraDevice> GetDeviceForIndex(int deviceIndex);
    static bool CreateTextureOutput(Output& textureOutput, int deviceIndex, int width, int height);
    static TextureHandle GetTexture(int deviceIndex, int width, int height);
    static TextureHandle GetTexture(const std::string& deviceName, int width, int height);
    // Calls back with a copy of one camera image; false (and no call) when unauthorised or no camera
    // could be started.
    static bool GetTextureSingleFrame(int deviceIndex, ImageCallback callback, int width, int height);
    static void RefreshDevice(int deviceIndex, bool force, int requestedWidth, int requestedHeight);
    // Stops the device and forgets its output and texture; the next GetTexture opens it again.
    static void ReleaseDevice(int deviceIndex);
    // The newest image of the device's running output, as captured (never the display texture's
    // copy); null while it is not running or has no image yet. Does not open the device.
    static Engine::SharedCameraFrame CurrentFrame(int deviceIndex);
    // The players' camera as a screen watches it: the newest image's sequence number (0 before the
    // first image or without a running output) and whether its output has failed.
    static std::uint64_t PlayersCameraFrameSequence();
    static bool PlayersCameraHasFailed();
    // Players see the camera image mirrored, as in a mirror, while the pose model gets it as captured
    // (a person's own left hand on the image's right). Everything that maps between the two reads
    // this one setting: the display's mirroring, the side targets of player matching, forced band
    // sets, move limbs and hand selectors. True in the game; tests set either answer.
    static inline bool mirrorCameraImage = true;
    static bool ShouldFlipHorizontally() { return mirrorCameraImage; }

    // Back to the launch state: every device released, not authorised (tests; a new run).
    static void Reset();

private:
    static Engine::Routine SetTextureOnceValid(int deviceIndex, Output textureOutput);
    static Engine::Routine ReturnTextureOnceValid(Output textureOutput, ImageCallback callback, bool stopAfterwards);
};

}  // namespace Kinetra::WebcamManagement
