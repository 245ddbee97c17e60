/*
 * Reads the players' camera from the texture manager on each call, and compares frames once per
 * update to announce a new one.
 */
#include "tracking/webcam/webcam_frame_provider.h"

#include "tracking/webcam/webcam_texture_data_provider.h"
#include "tracking/webcam/webcam_texture_manager.h"

namespace Kinetra::WebcamManagement {

Engine::SharedCameraFrame WebcamFrameProvider::Get() const {
    return WebcamTextureManager::CurrentFrame(WebcamTextureDataProvider::FrontCameraIndexOnDevice);
}

void WebcamFrameProvider::OnUpdate() {
    Engine::SharedCameraFrame current = Get();
    if (current == announced_) return;
    announced_ = std::move(current);
    // A lost camera is remembered but not announced; readers notice it through Get.
    if (announced_) ValueUpdated(announced_);
}

}  // namespace Kinetra::WebcamManagement
