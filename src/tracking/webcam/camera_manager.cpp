#include "tracking/webcam/camera_manager.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "engine/camera/image_file.h"
#include "engine/log.h"
#include "engine/routine.h"
#include "engine/world.h"
#include "tracking/webcam/webcam_texture_data_provider.h"

namespace Kinetra::Core::Camera {
namespace {

using WebcamManagement::WebcamTextureDataProvider;

bool ZenityInstalled() { return std::system("command -v zenity >/dev/null 2>&1") == 0; }

std::string RunZenity() {
    std::string path;
    FILE* pipe = ::popen("zenity --file-selection --title='Choose a picture' "
                         "--file-filter='Images | *.png *.PNG *.jpg *.JPG *.jpeg *.JPEG' 2>/dev/null",
                         "r");
    if (!pipe) return path;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe)) path += buffer;
    ::pclose(pipe);
    while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
    return path;
}

// The chooser's answer, written by its thread and read by the routine that waits for it; shared so
// that neither outlives it.
struct PendingChoice {
    std::mutex mutex;
    std::optional<std::string> path;

    bool Answered() {
        std::lock_guard lock(mutex);
        return path.has_value();
    }
};

Engine::Routine AwaitChoice(std::shared_ptr<PendingChoice> pending, std::function<void(const std::string& path)> chosen) {
    // A plain pointer in the wait: g++ 12 destroys the temporary awaiter twice (see webcam_texture_manager.cpp).
    PendingChoice* answer = pending.get();
    co_await Engine::Wait::Until([answer] { return answer->Answered(); });
    std::string path;
    {
        std::lock_guard lock(pending->mutex);
        path = *pending->path;
    }
    chosen(path);
}

}  // namespace

Engine::Event<const Engine::SharedCameraFrame&> CameraManager::onImageLoaded;
CameraManager::GalleryPicker CameraManager::galleryPicker = CameraManager::PickWithDesktopChooser;

void CameraManager::StartWebcam() { WebcamTextureDataProvider::StartWebcam(); }
void CameraManager::StopWebcam() { WebcamTextureDataProvider::StopWebcam(); }

void CameraManager::InvokeCamera(TextureReceiver textureReceiver) {
    onImageLoaded.Subscribe(std::move(textureReceiver));
    // The photo is one image of the webcam; when none can be taken the receivers get none.
    bool started = false;
    WebcamTextureDataProvider::GetSingleImageFromWebcam(FireAndClearImageLoadListener, &started);
    if (!started) FireAndClearImageLoadListener(nullptr);
}

void CameraManager::InvokeGallery(TextureReceiver textureReceiver) {
    onImageLoaded.Subscribe(std::move(textureReceiver));
    galleryPicker(LoadAndReturnTexture);
}

void CameraManager::LoadAndReturnTexture(const std::string& filePath) {
    std::error_code error;
    if (filePath.empty() || !std::filesystem::exists(filePath, error)) {
        FireAndClearImageLoadListener(nullptr);
        return;
    }
    Engine::SharedCameraFrame image;
    try {
        image = Engine::DecodeImageFile(filePath);
    } catch (const std::exception& failure) {
        Engine::Log::Error("Error loading image: ", failure.what());
    }
    FireAndClearImageLoadListener(image);
}

void CameraManager::FireAndClearImageLoadListener(const Engine::SharedCameraFrame& image) {
    onImageLoaded.Raise(image);
    onImageLoaded.Clear();
}

void CameraManager::PickWithDesktopChooser(std::function<void(const std::string& path)> chosen) {
    if (!ZenityInstalled()) {
        Engine::Log::Warning("No file chooser available (install zenity); no picture was chosen");
        chosen({});
        return;
    }
    // The chooser blocks until the user answers: it runs on its own thread, and a routine hands the
    // answer over on the main thread.
    auto pending = std::make_shared<PendingChoice>();
    std::thread([pending] {
        std::string path = RunZenity();
        std::lock_guard lock(pending->mutex);
        pending->path = std::move(path);
    }).detach();
    Engine::World::Current().Routines().Start(AwaitChoice(pending, std::move(chosen)));
}

}  // namespace Kinetra::Core::Camera
