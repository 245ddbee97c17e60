#include "engine/display_sleep.h"

#include <SDL.h>

namespace Engine {
namespace {
SleepTimeout current = SleepTimeout::SystemSetting;
}

void DisplaySleep::SetSleepTimeout(SleepTimeout timeout) {
    current = timeout;
    const bool neverSleep = timeout == SleepTimeout::NeverSleep;
    // Before video starts SDL ignores the calls; the hint carries the choice into SDL_Init.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, neverSleep ? "0" : "1");
    if (neverSleep)
        SDL_DisableScreenSaver();
    else
        SDL_EnableScreenSaver();
    OnSleepTimeoutSet.Raise(timeout);
}

SleepTimeout DisplaySleep::GetSleepTimeout() { return current; }

}  // namespace Engine
