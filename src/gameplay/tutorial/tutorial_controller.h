// The tutorial scene's controller. For now only its run-wide state: whether the main menu opened the
// tutorial (the tutorial then returns to the menu, and the camera permission step goes on to
// calibration).
#pragma once

namespace Kinetra::Gameplay {

class TutorialController {
public:
    // Set by the main menu when it opens the tutorial; cleared by the tutorial when it returns there.
    static inline bool launchedFromMainMenu = false;
};

}  // namespace Kinetra::Gameplay
