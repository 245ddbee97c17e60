// Records the gameplay scene into an MP4 clip: the song's instructions start, pause and end it, the
// results resume it for the final score, end it and may copy it into the user's videos folder.
//
// Frames are committed on a fixed 30 Hz schedule of a pausable clock that runs on the frame loop's
// real time (the sum of the steps headless); each is drawn into the display's off-screen target with
// the watermark shown and every HideOnRecord object hidden, read back and handed to the encoder thread.
// Sound is the mixer's tap, anchored to the clock at each start and resume. Clips live in
// "<data>/Recordings/" and are deleted when the scene ends unless copied. Main thread only.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/node.h"
#include "engine/wired_event.h"
#include "toolkit/memory/scene_singleton.h"

namespace Engine::Audio {
class MixTap;
}
namespace Engine::Recording {
class VideoEncoder;
struct EncoderSettings;
}

namespace Kinetra::VideoRecording {

enum class RecordingState { Idle = 0, Recording = 1, Paused = 2, Saving = 3 };

struct VideoDimensions {
    int width = 0;
    int height = 0;
    bool operator==(const VideoDimensions&) const = default;
};

// Width 1280; height = display height / width * 1280, rounded down, then made even upwards.
VideoDimensions ComputeVideoDimensions(int displayWidth, int displayHeight);

// A clock that pauses: Now() is the real time it ran, from the frame loop's real time.
class PausableClock {
public:
    void Start(double realNow);
    void Pause(double realNow);
    void Resume(double realNow);
    double Now(double realNow) const;
    bool IsPaused() const { return paused_; }

private:
    double accumulated_ = 0;
    double since_ = 0;
    bool paused_ = true;
};

class VideoRecording : public Orvo::CommonToolkit::MemoryManagement::SceneSingleton<VideoRecording> {
public:
    static constexpr int FixedVideoWidth = 1280;
    static constexpr int Framerate = 30;
    static constexpr const char* RecordingsFolder = "Recordings";

    Engine::Live<Engine::Node> watermarkCanvas;
    Engine::WiredEvent<> onVideoSaved;

    // `--save-video`: the results copy the clip into the videos folder by themselves.
    static inline bool saveAtResults = false;
    // What "video.save" reports; the run sets them when it starts.
    static inline std::string songName;
    static inline std::string gameId;
    // Tests: settings the next recorder starts with (failing output, a stalled encoder, another codec).
    static inline std::function<void(Engine::Recording::EncoderSettings&)> adjustSettingsForTesting;

    void StartRecording();
    void PauseRecording();
    // Finishes the clip; `done` runs on the main thread with its path, or nothing (no recording to
    // end, or finishing failed: then the partial file is gone and LastFailure says why).
    void EndRecording(std::function<void(std::optional<std::filesystem::path>)> done);
    void EndRecordingAndUpdatePath();
    void SaveVideo();
    void DeleteVideo();

    static const std::optional<std::filesystem::path>& LastRecordedVideoPath() { return lastRecordedVideoPath; }
    // Deletes the earlier clip's file when it is another file than `path`.
    static void SetLastRecordedVideoPath(std::optional<std::filesystem::path> path);
    static VideoDimensions GetVideoDimensions();
    static void ResetVideoDimensionsForTesting() { videoDimensions.reset(); }

    RecordingState CurrentState() const { return currentState; }
    // Why the last clip could not be made or saved ("" when it was).
    const std::string& LastFailure() const { return lastFailure_; }
    std::uint64_t DroppedFrames() const;
    std::uint64_t CommittedFrames() const { return committedFrames_; }
    // Raised on the main thread when a gallery copy landed (its path) or failed (empty path, reason).
    Engine::Event<const std::filesystem::path&, const std::string&> GalleryCopyFinished;

    // Leftovers of a run that ended without its teardown (a crash) in "<data>/Recordings/".
    static void RemoveLeftoverClips();

    void OnStart() override;
    void OnLateUpdate() override;
    void OnTeardown() override;

    template <typename Builder> static void Reflect(Builder& type) {
        type.Field("watermarkCanvas", &VideoRecording::watermarkCanvas)
            .Field("onVideoSaved", &VideoRecording::onVideoSaved)
            .Method("StartRecording", &VideoRecording::StartRecording)
            .Method("PauseRecording", &VideoRecording::PauseRecording)
            .Method("EndRecordingAndUpdatePath", &VideoRecording::EndRecordingAndUpdatePath)
            .Method("SaveVideo", &VideoRecording::SaveVideo);
    }

    // What outlives the component: the finishing encoder calls back into it only while it is alive.
    struct Shared {
        std::mutex mutex;
        bool alive = true;
    };

private:
    double RealNow() const;
    void StartAudio();
    void StopAudio();
    void CommitFrame();
    void Fail(const std::string& reason);

    static inline std::optional<VideoDimensions> videoDimensions;
    static inline std::optional<std::filesystem::path> lastRecordedVideoPath;

    RecordingState currentState = RecordingState::Idle;
    std::shared_ptr<Engine::Recording::VideoEncoder> videoRecorder;
    std::shared_ptr<Engine::Audio::MixTap> audioInput;
    PausableClock clock;
    double nextFrameDue_ = 0;
    std::int64_t lastPts_ = -1;
    std::uint64_t committedFrames_ = 0;
    std::string lastFailure_;
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};

}  // namespace Kinetra::VideoRecording
