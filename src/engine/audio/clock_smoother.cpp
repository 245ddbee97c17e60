// The alpha-beta tracker behind the player's steady sample time.
#include "engine/audio/clock_smoother.h"

#include <algorithm>
#include <cmath>

namespace Engine::Audio {

double ClockSmoother::Update(double raw, double wallSeconds) {
    const double elapsed = wallSeconds - lastWallSeconds_;
    lastWallSeconds_ = wallSeconds;
    if (!primed_ || elapsed <= 0.0) {
        if (!primed_) rate_ = nominalRate_;
        primed_ = true;
        position_ = raw;
        return position_;
    }
    const double predicted = position_ + rate_ * elapsed;
    const double error = raw - predicted;
    if (std::abs(error) > 4.0 * tolerance_) {
        position_ = raw;
        rate_ = nominalRate_;
        return position_;
    }
    position_ = std::clamp(predicted + PositionGain * error, raw - tolerance_, raw + tolerance_);
    // Devices run a few percent off their nominal rate (the dummy driver more); the rate follows.
    rate_ = std::clamp(rate_ + RateGain * error / elapsed, nominalRate_ * 0.8, nominalRate_ * 1.25);
    return position_;
}

}  // namespace Engine::Audio
