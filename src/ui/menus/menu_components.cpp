/*
 * Registers the menu flow's component types with the engine's registry, each under a name string
 * that has to stay unique and unchanged.
 */
#include "ui/menus/menu_components.h"

#include "engine/reflection.h"
#include "ui/menus/camera_permission_request.h"
#include "ui/menus/startup_ui_controller.h"

namespace Kinetra::UI {

void RegisterMenuComponents() {
    auto& registry = Engine::ComponentRegistry::Instance();
    registry.Register<Scenes::Startup::StartupUIController>("StartupUIController");
    registry.Register<WebcamManagement::CameraPermissionRequest>("CameraPermissionRequest");
}

}  // namespace Kinetra::UI
