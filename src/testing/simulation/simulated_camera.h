// A simulation script as a camera: `--camera sim:SCRIPT.json` plays the script's frames through the
// engine's camera output like a looping video file, in real time or one frame per step.
//
//     Kinetra::Testing::Simulation::RegisterSimulatedCamera();   // at start-up, before --camera is parsed
//
// Frame i is shown at i / frameRate seconds; the stream ends after the script's duration and starts
// again from frame 0, except for a script with dancers, which plays on. Opening a script announces
// its dancers on the DancerBoard.
#pragma once

#include <filesystem>

#include "engine/camera/camera_frame_reader.h"
#include "testing/simulation/simulation.h"

namespace Kinetra::Testing::Simulation {

class SimulatedCameraReader final : public Engine::CameraFrameReader {
public:
    explicit SimulatedCameraReader(Script script);

    int Width() const override;
    int Height() const override;
    double FrameInterval() const override;
    ReadResult ReadFrame(Engine::CameraFrame& frame) override;
    bool Rewind() override;

    // The frame ReadFrame gives next.
    int NextFrameIndex() const { return nextFrame_; }
    // The last frame read, with its ground truth (empty before the first).
    const SimulatedFrame& LastFrame() const { return rendered_; }

private:
    Simulation simulation_;
    SimulatedFrame rendered_;
    int nextFrame_ = 0;
};

// The script a "sim:" path names: the path itself, or when it is relative and not there, the same
// path inside the assets folder ("sim:sim/waving.json"). Throws ScriptError when it cannot be read.
Script LoadCameraScript(const std::filesystem::path& path);

// Registers the "sim" camera source scheme (again: replaces it).
void RegisterSimulatedCamera();

}  // namespace Kinetra::Testing::Simulation
