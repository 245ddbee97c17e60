#include "ui/ui_components.h"

#include "engine/reflection.h"
#include "ui/menus/camera_permission_request.h"
#include "ui/menus/startup_ui_controller.h"
#include "ui/pointtracking/tracked_point_hold_interactable.h"
#include "ui/pointtracking/tracked_point_interactable.h"

namespace Kinetra::UI {

void RegisterUIComponents() {
    auto& registry = Engine::ComponentRegistry::Instance();
    registry.Register<PointTracking::UITrackedPointInteractable>("UITrackedPointInteractable");
    registry.Register<PointTracking::UITrackedPointHoldInteractable>("UITrackedPointHoldInteractable");
    registry.Register<Scenes::Startup::StartupUIController>("StartupUIController");
    registry.Register<WebcamManagement::CameraPermissionRequest>("CameraPermissionRequest");
}

}  // namespace Kinetra::UI
