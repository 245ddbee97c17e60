/*
 * Each update picks one line from the camera's state: a current image beats a reported problem,
 * and a problem beats the waiting text.
 */
#include "tracking/webcam/camera_status_text.h"

#include "tracking/webcam/webcam_texture_data_provider.h"
#include "tracking/webcam/webcam_texture_manager.h"

namespace Kinetra::WebcamManagement {

void CameraStatusText::OnUpdate() {
    const bool live = WebcamTextureManager::CurrentFrame(WebcamTextureDataProvider::FrontCameraIndexOnDevice) != nullptr;
    const std::string& problem = WebcamTextureManager::cameraProblem;
    const std::string now = live ? std::string() : problem.empty() ? waitingText : problem;
    // Without written_, an empty first line would equal the initial shown_ and never reach the
    // text.
    if (written_ && now == shown_) return;
    shown_ = now;
    written_ = true;
    if (Engine::Text* target = text.Get()) target->text = shown_;
}

}  // namespace Kinetra::WebcamManagement
