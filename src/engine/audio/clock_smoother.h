// Steadies a device's audible position for the frame loop. The raw position moves in steps:
// it advances between audio callbacks, stalls when a callback is late and jumps when it comes.
// The smoother tracks position and rate (an alpha-beta filter on wall-clock time), so display
// frames see even steps, and it stays within a set distance of the raw position, so it never
// drifts from the audio. A jump larger than that distance (a seek, an underrun) resets it.
#pragma once

namespace Engine::Audio {

class ClockSmoother {
public:
    // nominalRate: raw units per second; tolerance: the largest distance kept from the raw value.
    ClockSmoother(double nominalRate, double tolerance) : nominalRate_(nominalRate), tolerance_(tolerance) {}

    // The steadied position for a raw reading taken at wallSeconds (a monotonic clock).
    double Update(double raw, double wallSeconds);
    // Forget the history; the next Update returns its raw value.
    void Reset() { primed_ = false; }

private:
    static constexpr double PositionGain = 0.1;
    static constexpr double RateGain = 0.005;

    double nominalRate_ = 0.0;
    double tolerance_ = 0.0;
    bool primed_ = false;
    double position_ = 0.0;
    double rate_ = 0.0;
    double lastWallSeconds_ = 0.0;
};

}  // namespace Engine::Audio
