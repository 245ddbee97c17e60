// A simulated camera: plays a script frame by frame, giving each frame as an RGBA8 image together
// with the ground truth, the 13 joint positions of every scripted person in pixels.
//
//     Simulation simulation(LoadScript(Engine::Paths::Asset("sim/two-players.json")));
//     SimulatedFrame frame;
//     for (int index = 0; index < simulation.FrameCount(); ++index) {
//         simulation.RenderFrame(index, frame);   // frame.image, frame.people[i].joints
//     }
//
// A Simulation keeps its buffers, and a SimulatedFrame passed in again is reused, so once warmed up
// rendering allocates nothing. Not thread-safe: use one Simulation per thread.
#pragma once

#include <vector>

#include "testing/simulation/frame_renderer.h"
#include "testing/simulation/script.h"

namespace Kinetra::Testing::Simulation {

struct PersonGroundTruth {
    JointPositions joints{};  // pixels; may lie outside the image
    bool inPicture = false;   // at least one joint lies inside the image
    float stature = 0.0f;     // figure height in pixels, which the model's reading offsets scale with
};

struct SimulatedFrame {
    int index = 0;
    double time = 0.0;  // seconds
    RgbaImage image;
    std::vector<PersonGroundTruth> people;  // in the script's order
};

class Simulation {
public:
    explicit Simulation(Script script);

    const Script& GetScript() const { return script_; }
    int FrameCount() const { return script_.FrameCount(); }

    // Frame `frameIndex` of the script, at frameIndex / frameRate seconds (past the end the last pose
    // holds); its noise is keyed by the index, so the same index always gives the same pixels.
    void RenderFrame(int frameIndex, SimulatedFrame& frame);
    // The picture at any time, with the noise of the nearest frame index.
    void RenderAt(double seconds, SimulatedFrame& frame);

    // Every person's pose at `seconds`, without drawing.
    void PosesAt(double seconds, std::vector<Pose>& poses) const;

private:
    void Render(double seconds, int frameIndex, SimulatedFrame& frame);

    Script script_;
    FrameRenderer renderer_;
    std::vector<PersonAppearance> appearances_;
};

}  // namespace Kinetra::Testing::Simulation
