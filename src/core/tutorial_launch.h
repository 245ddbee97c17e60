// Whether the main menu opened the tutorial. It sits in core so that the menu, the camera permission
// step and calibration (all below the tutorial) can read and set it; the tutorial returns to the menu
// when it is set and clears it on every way out but the one to calibration.
#pragma once

namespace Kinetra::Core {

struct TutorialLaunch {
    static inline bool launchedFromMainMenu = false;
};

}  // namespace Kinetra::Core
