#include "testing/debugview/debug_view_components.h"

#include "engine/reflection.h"
#include "testing/debugview/game_state_on_start.h"
#include "testing/debugview/skeleton_overlay.h"
#if KINETRA_DEBUG_VIEW_WITH_POSE
#include "testing/debugview/tracking_lockstep.h"
#endif

namespace Kinetra::Testing::DebugView {

void RegisterDebugViewComponents() {
    auto& registry = Engine::ComponentRegistry::Instance();
    registry.Register<SkeletonOverlay>("SkeletonOverlay");
    registry.Register<GameStateOnStart>("GameStateOnStart");
#if KINETRA_DEBUG_VIEW_WITH_POSE
    registry.Register<TrackingLockstep>("TrackingLockstep");
#endif
}

}  // namespace Kinetra::Testing::DebugView
