#include "ui/ui_components.h"

#include "engine/reflection.h"
#include "ui/pointtracking/tracked_point_hold_interactable.h"
#include "ui/pointtracking/tracked_point_interactable.h"

namespace Kinetra::UI {

void RegisterUIComponents() {
    auto& registry = Engine::ComponentRegistry::Instance();
    registry.Register<PointTracking::UITrackedPointInteractable>("UITrackedPointInteractable");
    registry.Register<PointTracking::UITrackedPointHoldInteractable>("UITrackedPointHoldInteractable");
}

}  // namespace Kinetra::UI
