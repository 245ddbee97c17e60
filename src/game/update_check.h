// The update check as every run has it: the update notice (in the global overlays' update slot, placed
// after them) and a `CheckForAppUpdate` in the persistent scene, so the check runs once at start-up and
// its notice can show over any screen. The notice's Update button opens links through `OpenURL`.
#pragma once

namespace Engine {
class World;
}

namespace Kinetra::Core {

// Later calls do nothing.
void PlaceUpdateCheck(Engine::World& world);

}  // namespace Kinetra::Core
