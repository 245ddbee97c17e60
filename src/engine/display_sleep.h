// Whether the display may sleep: players move in front of it without touching anything.
#pragma once
#include "engine/event.h"

namespace Engine {

enum class SleepTimeout {
    NeverSleep,     // the screen saver is held off
    SystemSetting,  // the desktop's own setting applies
};

class DisplaySleep {
public:
    static void SetSleepTimeout(SleepTimeout timeout);
    static SleepTimeout GetSleepTimeout();
    // Raised on every set (debug overlays and tests watch it).
    static inline Event<SleepTimeout> OnSleepTimeoutSet;
};

}  // namespace Engine
