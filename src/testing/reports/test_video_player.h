// The frames of one test input, one per step: a video file, a still picture or a simulation script
// ("sim:SCRIPT.json"), decoded on the main thread when asked and published as the camera frames the
// pose provider predicts on. Never loops: the end of the stream ends the input, and a decode error
// ends it with its message. A script's frames come with the ground truth of what was drawn.
//
// Scene fields: those of BaseMonoProvider (its "id" lets a frame reference find it).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/camera/camera_frame.h"
#include "engine/camera/camera_frame_reader.h"
#include "testing/simulation/simulated_camera.h"
#include "testing/simulation/truth_sidecar.h"
#include "toolkit/memory/base_mono_provider.h"

namespace Kinetra::Testing::SkeletalTracking {

class TestVideoPlayer : public Orvo::CommonToolkit::MemoryManagement::BaseMonoProvider<Engine::SharedCameraFrame> {
public:
    enum class StepResult { Frame, EndOfStream, Failed };

    // Opens an input; false with ErrorText() set when it cannot be read.
    bool Open(const std::string& source);
    void Close();
    bool IsOpen() const { return opened_; }

    // Decodes the next image and publishes it. After EndOfStream or Failed nothing more comes.
    StepResult StepFrame();

    // -1 before the first image, then the index of the image published last.
    int FrameIndex() const { return frameIndex_; }
    // What the input announces (files often misreport or omit it); -1 when unknown.
    int AnnouncedFrameCount() const { return announcedFrames_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    double FrameRate() const { return frameRate_; }
    const std::string& ErrorText() const { return error_; }

    // The drawn people of a script input: who wears what, and per published frame where they stood.
    const std::optional<Simulation::ClipTruth>& LiveTruth() const { return liveTruth_; }

    Engine::SharedCameraFrame Get() const override { return current_; }

    template <typename Builder> static void Reflect(Builder& type) { BaseMonoProvider::Reflect(type); }

private:
    std::unique_ptr<Engine::CameraFrameReader> reader_;
    Simulation::SimulatedCameraReader* simulation_ = nullptr;  // the reader, when it is a script
    Engine::SharedCameraFrame still_;
    Engine::SharedCameraFrame current_;
    std::optional<Simulation::ClipTruth> liveTruth_;
    bool opened_ = false;
    bool finished_ = false;
    int frameIndex_ = -1;
    int announcedFrames_ = -1;
    int width_ = 0;
    int height_ = 0;
    double frameRate_ = 30.0;
    std::string error_;
};

// A still picture by its file name (.png, .jpg, .jpeg, .bmp, any letter case).
bool IsStillPicture(const std::string& path);

}  // namespace Kinetra::Testing::SkeletalTracking
