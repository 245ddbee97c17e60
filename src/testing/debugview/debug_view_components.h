// Registers the debug-view components ("SkeletonOverlay", "GameStateOnStart") with the engine's
// component registry.
#pragma once

namespace Kinetra::Testing::DebugView {

void RegisterDebugViewComponents();

}  // namespace Kinetra::Testing::DebugView
