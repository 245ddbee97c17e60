#include "tracking/webcam/webcam_auto_start.h"

#include "tracking/webcam/camera_manager.h"
#include "tracking/webcam/webcam_texture_manager.h"

namespace Kinetra::WebcamManagement {

void WebcamAutoStart::OnStart() {
    // A refusal is logged by the manager; the view then stays black.
    if (WebcamTextureManager::GetPermissions()) Core::Camera::CameraManager::StartWebcam();
}

}  // namespace Kinetra::WebcamManagement
