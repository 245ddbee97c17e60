// Input through SDL's queue, as a real keyboard and mouse arrive: the frame starts by reading it.
#pragma once
#include <SDL.h>
#include <gtest/gtest.h>

namespace Kinetra::Testing {

inline void PushSdlEvent(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }

// A key pressed in one frame and released in the next; `step` runs a frame.
template <typename StepFrame>
void PressKey(SDL_Keycode key, StepFrame&& step) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = key;
    PushSdlEvent(event);
    step();
    event.type = SDL_KEYUP;
    PushSdlEvent(event);
    step();
}

}  // namespace Kinetra::Testing
