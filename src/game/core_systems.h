// Starts the process-wide managers once, in the order that fixes who hears a state change first, and
// keeps the screen awake while people play hands-free.
#pragma once
#include "engine/component.h"
#include "engine/routine.h"

namespace Engine {
class World;
}

namespace Kinetra::Core {

class CoreSystems : public Engine::Component {
public:
    // Runs once per process; later calls do nothing, since a second run would subscribe every handler twice.
    static void InitializeCoreSystems();
    // What every scene runs on, placed once per world in its persistent scene before the first scene
    // loads: this component (the managers) and the tracking rig (assets/templates/TrackingRig.json:
    // camera texture and frames, pose provider), so menus, calibration, gameplay and the debug views
    // all have the live camera image and skeletons. Later calls do nothing. Tests of the managers
    // alone leave the rig out.
    enum class TrackingRig { Placed, LeftOut };
    static void PlaceInPersistentScene(Engine::World& world, TrackingRig rig = TrackingRig::Placed);
    static bool HasInitialized();

    // Kept public for settings hooks.
    void ApplySettings();

    // Forever: let the system setting apply for a moment, then hold the screen awake again for 5 scaled seconds.
    static Engine::Routine ScreenTimeoutRoutine();

    static constexpr double ScreenTimeoutRefreshSeconds = 5.0;

protected:
    void OnCreate() override;
};

}  // namespace Kinetra::Core
