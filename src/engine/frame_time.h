// Time as one frame sees it. Scaled time follows the time scale; unscaled and real time do not.
#pragma once

#include <cstdint>

namespace Engine {

struct FrameTime {
    double time = 0;                  // scaled seconds since start
    double unscaledTime = 0;          // unscaled seconds since start
    double realtimeSinceStartup = 0;  // real seconds since start (in the stepper: the sum of the steps)
    float deltaTime = 0;              // scaled seconds of this frame
    float unscaledDeltaTime = 0;      // real seconds of this frame
    float timeScale = 1;
    std::uint64_t frameCount = 0;     // frames started so far; the first frame is 1
};

}  // namespace Engine
