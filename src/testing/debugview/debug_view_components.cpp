/*
 * Registers four debug-view components under the names given as strings, then hands on to the
 * reports' registration, so one call covers the components a tracking view draws on; each string
 * must stay in step with the name that scenes use.
 */
#include "testing/debugview/debug_view_components.h"

#include "engine/reflection.h"
#include "testing/debugview/game_state_on_start.h"
#include "testing/debugview/moves_preview.h"
#include "testing/debugview/simulated_dancers.h"
#include "testing/debugview/skeleton_overlay.h"
#include "testing/reports/report_components.h"

namespace Kinetra::Testing::DebugView {

void RegisterDebugViewComponents() {
    auto& registry = Engine::ComponentRegistry::Instance();
    registry.Register<SkeletonOverlay>("SkeletonOverlay");
    registry.Register<GameStateOnStart>("GameStateOnStart");
    registry.Register<MovesPreview>("MovesPreview");
    registry.Register<SimulatedDancers>("SimulatedDancers");
    // The tracking view shows the band finder's pixels with the reports' component.
    RegisterReportComponents();
}

}  // namespace Kinetra::Testing::DebugView
