/*
 * Plays one source at a time, a simulated camera script, a still picture or a video file, as a
 * sequence of frames pulled by the caller. Open picks the kind from the "sim:" prefix or the file
 * extension and sets up either still_ or reader_; StepFrame then fetches, stamps and publishes one
 * image per call until the end or an error. Close resets all of this, and Open calls it first, so
 * a player can be reused.
 */
#include "testing/reports/test_video_player.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <utility>

#include "engine/camera/camera_error.h"
#include "engine/camera/image_file.h"
#include "engine/camera/video_reader.h"

namespace Kinetra::Testing::SkeletalTracking {

namespace {
constexpr std::string_view SimPrefix = "sim:";
}

// Compares the extension in lower case, so "A.PNG" counts too. The unsigned char parameter
// matters, as tolower is undefined for negative values.
bool IsStillPicture(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".png" || extension == ".jpg" || extension == ".jpeg" || extension == ".bmp";
}

bool TestVideoPlayer::Open(const std::string& source) {
    Close();
    try {
        if (source.starts_with(SimPrefix)) {
            Simulation::Script script = Simulation::LoadCameraScript(source.substr(SimPrefix.size()));
            if (script.HasDancers()) {
                error_ = source + ": a script with dancers has no end";
                return false;
            }
            // Truth and frame count must be read before the script is moved into the reader below.
            liveTruth_ = Simulation::TruthOfScript(script);
            announcedFrames_ = script.FrameCount();
            auto reader = std::make_unique<Simulation::SimulatedCameraReader>(std::move(script));
            // simulation_ is a non-owning view of the reader that reader_ owns, which is why Close
            // clears both.
            simulation_ = reader.get();
            reader_ = std::move(reader);
        } else if (IsStillPicture(source)) {
            still_ = Engine::DecodeImageFile(source);
            announcedFrames_ = 1;
            width_ = still_->width;
            height_ = still_->height;
        } else {
            if (!std::filesystem::is_regular_file(source)) {
                error_ = source + ": no such file";
                return false;
            }
            reader_ = std::make_unique<Engine::VideoReader>(source);
        }
    } catch (const std::exception& failure) {
        error_ = failure.what();
        Close();
        // Close empties error_, so the message is set again after it.
        error_ = failure.what();
        return false;
    }
    if (reader_) {
        width_ = reader_->Width();
        height_ = reader_->Height();
        // An interval of 0.04 s gives 25 frames per second; without a positive interval the rate
        // falls back to 30.
        frameRate_ = reader_->FrameInterval() > 0 ? 1.0 / reader_->FrameInterval() : 30.0;
    }
    opened_ = true;
    return true;
}

void TestVideoPlayer::Close() {
    reader_.reset();
    simulation_ = nullptr;
    still_.reset();
    current_.reset();
    liveTruth_.reset();
    opened_ = false;
    finished_ = false;
    frameIndex_ = -1;
    announcedFrames_ = -1;
    width_ = height_ = 0;
    frameRate_ = 30.0;
    error_.clear();
}

TestVideoPlayer::StepResult TestVideoPlayer::StepFrame() {
    // After the end or a failure, further calls keep returning that same outcome, since error_
    // stays set until Close.
    if (!opened_ || finished_) return error_.empty() ? StepResult::EndOfStream : StepResult::Failed;
    std::shared_ptr<Engine::CameraFrame> frame;
    if (still_) {
        // A still picture yields exactly one frame; the second call ends the stream.
        if (frameIndex_ >= 0) {
            finished_ = true;
            return StepResult::EndOfStream;
        }
        frame = std::make_shared<Engine::CameraFrame>(*still_);
    } else {
        frame = std::make_shared<Engine::CameraFrame>();
        try {
            if (reader_->ReadFrame(*frame) == Engine::CameraFrameReader::ReadResult::EndOfStream) {
                finished_ = true;
                return StepResult::EndOfStream;
            }
        } catch (const std::exception& failure) {
            finished_ = true;
            error_ = failure.what();
            return StepResult::Failed;
        }
    }
    ++frameIndex_;
    // The capture time tells which image a published prediction was made from.
    frame->captureTime = Engine::CameraClock::now();
    frame->sequence = static_cast<std::uint64_t>(frameIndex_) + 1;
    // Truth is added per delivered image, before ValueUpdated, so its last entry already belongs
    // to the frame being announced.
    if (simulation_ && liveTruth_) liveTruth_->frames.push_back(simulation_->LastFrame().people);
    current_ = std::move(frame);
    ValueUpdated(current_);
    return StepResult::Frame;
}

}  // namespace Kinetra::Testing::SkeletalTracking
