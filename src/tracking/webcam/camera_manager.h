// Starting and stopping the players' camera, and the two one-shot picture sources of the profile
// screens: a photo (one image of the webcam) and a picture from the desktop's file chooser. Static,
// main thread; the receivers of a pending request are called once, then forgotten.
#pragma once

#include <functional>
#include <string>

#include "engine/camera/camera_frame.h"
#include "engine/event.h"

namespace Kinetra::Core::Camera {

class CameraManager {
public:
    using TextureReceiver = std::function<void(const Engine::SharedCameraFrame& image)>;
    // Shows a file chooser for images and calls back on the main thread with the chosen path, empty
    // when cancelled or when there is no chooser. Replaceable (tests).
    using GalleryPicker = std::function<void(std::function<void(const std::string& path)> chosen)>;

    static Engine::Event<const Engine::SharedCameraFrame&> onImageLoaded;
    static GalleryPicker galleryPicker;

    static void StartWebcam();
    static void StopWebcam();
    static void InvokeCamera(TextureReceiver textureReceiver);
    static void InvokeGallery(TextureReceiver textureReceiver);
    static void LoadAndReturnTexture(const std::string& filePath);
    static void FireAndClearImageLoadListener(const Engine::SharedCameraFrame& image);

    // The desktop's chooser: zenity when installed, run off the main thread; otherwise none.
    static void PickWithDesktopChooser(std::function<void(const std::string& path)> chosen);
};

}  // namespace Kinetra::Core::Camera
