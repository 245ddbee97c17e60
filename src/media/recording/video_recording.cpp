/*
 * Drives one clip at a time through Idle, Recording, Paused and Saving. StartRecording builds the
 * encoder and starts the clock, OnLateUpdate calls CommitFrame when the schedule is due, and
 * EndRecording lets the encoder finish in the background. Frame times and the audio anchor both
 * come from the same pausable clock, which keeps them in step across pauses. Background results
 * return through the world's Post, and the mutex and alive flag in Shared decide whether the world
 * may still be used.
 */
#include "media/recording/video_recording.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "engine/audio/audio_system.h"
#include "engine/audio/mix_tap.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "engine/recording/video_encoder.h"
#include "engine/render/display.h"
#include "engine/render/ui_renderer.h"
#include "engine/world.h"
#include "media/recording/hide_on_record.h"
#include "media/recording/video_gallery.h"
#include "services/analytics/game_events.h"

namespace Kinetra::VideoRecording {

namespace {

constexpr double FramePeriod = 1.0 / VideoRecording::Framerate;

std::filesystem::path RecordingsDirectory() {
    return Engine::Paths::PersistentDataPath() / VideoRecording::RecordingsFolder;
}

// The process id comes first because RemoveLeftoverClips reads it back from the name; the counter
// separates two clips made in the same millisecond.
std::filesystem::path NewClipPath() {
    static std::atomic<unsigned> counter{0};
    const auto stamp = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    return RecordingsDirectory() / ("clip-" + std::to_string(::getpid()) + "-" + std::to_string(stamp) + "-" +
                                    std::to_string(counter.fetch_add(1)) + ".mp4");
}

void RemoveQuietly(const std::filesystem::path& path) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

}  // namespace

// A 1366 by 768 display gives 768 / 1366 * 1280 = 719.6, floored to 719 and raised to 720. A size
// of zero or less falls back to 1280 by 720.
VideoDimensions ComputeVideoDimensions(int displayWidth, int displayHeight) {
    if (displayWidth <= 0 || displayHeight <= 0) return {VideoRecording::FixedVideoWidth, 720};
    int height = static_cast<int>(std::floor(static_cast<double>(displayHeight) / displayWidth * VideoRecording::FixedVideoWidth));
    if (height % 2 != 0) ++height;
    return {VideoRecording::FixedVideoWidth, height};
}

// accumulated_ holds the finished stretches and since_ the start of the running one. Started at
// 10, paused at 14 and resumed at 20, the clock reads 4 + (23 - 20) = 7 at 23.
void PausableClock::Start(double realNow) {
    accumulated_ = 0;
    since_ = realNow;
    paused_ = false;
}

void PausableClock::Pause(double realNow) {
    if (paused_) return;
    accumulated_ += realNow - since_;
    paused_ = true;
}

void PausableClock::Resume(double realNow) {
    // Moving since_ while the clock runs would lose the time of the open stretch.
    if (!paused_) return;
    since_ = realNow;
    paused_ = false;
}

double PausableClock::Now(double realNow) const { return paused_ ? accumulated_ : accumulated_ + (realNow - since_); }

// The first call fixes the size for later clips as well, even if the display is resized afterwards
// or there was none yet.
VideoDimensions VideoRecording::GetVideoDimensions() {
    if (!videoDimensions) {
        const Engine::Display* display = Engine::Display::Current();
        videoDimensions = display ? ComputeVideoDimensions(display->Width(), display->Height())
                                  : VideoDimensions{FixedVideoWidth, 720};
    }
    return *videoDimensions;
}

void VideoRecording::SetLastRecordedVideoPath(std::optional<std::filesystem::path> path) {
    if (lastRecordedVideoPath && (!path || *path != *lastRecordedVideoPath)) RemoveQuietly(*lastRecordedVideoPath);
    lastRecordedVideoPath = std::move(path);
}

// strtol starts after the five characters of "clip-" and stops at the next dash, so
// "clip-4242-..." gives 4242. A name without a usable id is deleted too. Clips of this process
// stay, since an encoder from an earlier scene may still be writing one.
void VideoRecording::RemoveLeftoverClips() {
    std::error_code code;
    for (const auto& entry : std::filesystem::directory_iterator(RecordingsDirectory(), code)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("clip-", 0) != 0) continue;
        const long pid = std::strtol(name.c_str() + 5, nullptr, 10);
        if (pid <= 0 || pid == ::getpid() || (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH))
            if (pid != ::getpid()) RemoveQuietly(entry.path());
    }
}

double VideoRecording::RealNow() const { return GetWorld().Time().realtimeSinceStartup; }

std::uint64_t VideoRecording::DroppedFrames() const { return videoRecorder ? videoRecorder->DroppedFrames() : 0; }

void VideoRecording::OnStart() {
    RemoveLeftoverClips();
    GetVideoDimensions();
    if (auto* node = watermarkCanvas.Get()) node->SetActive(false);
}

void VideoRecording::Fail(const std::string& reason) {
    lastFailure_ = reason;
    Engine::Log::Error("Recording: ", reason);
}

// Needs the encoder and a clock that stands at the clip's position. Without an audio system no tap
// is made, and the recording goes on without one.
void VideoRecording::StartAudio() {
    if (!Engine::Audio::AudioSystem::HasCurrent() || !videoRecorder) return;
    auto& mixer = Engine::Audio::AudioSystem::Current().GetMixer();
    audioInput = std::make_shared<Engine::Audio::MixTap>();
    mixer.AddTap(audioInput);
    // What is heard now lines up with what is shown now.
    const auto heard = static_cast<std::int64_t>(mixer.AudibleOutputFrame());
    const auto clipSample = static_cast<std::int64_t>(std::llround(clock.Now(RealNow()) * videoRecorder->Settings().sampleRate));
    videoRecorder->AnchorAudio(audioInput, heard, clipSample);
}

// Does nothing without a tap, so ending a paused recording can call it again. It must run while
// videoRecorder is still set, or the encoder isn't told to detach.
void VideoRecording::StopAudio() {
    if (!audioInput) return;
    if (Engine::Audio::AudioSystem::HasCurrent()) Engine::Audio::AudioSystem::Current().GetMixer().RemoveTap(audioInput);
    audioInput.reset();
    if (videoRecorder) videoRecorder->DetachAudio();
}

void VideoRecording::StartRecording() {
    switch (currentState) {
        case RecordingState::Idle: {
            const VideoDimensions size = GetVideoDimensions();
            Engine::Recording::EncoderSettings settings;
            settings.width = size.width;
            settings.height = size.height;
            settings.framerate = Framerate;
            settings.sampleRate = Engine::Audio::SampleRate;
            settings.channels = 2;
            settings.videoBitRate = 10'000'000;
            settings.keyFrameSeconds = 2;
            settings.audioBitRate = 64'000;
            // A stepped (headless) run waits for the encoder, so its clip is complete and repeatable.
            settings.waitForFreeFrame = Engine::Display::Current() && Engine::Display::Current()->IsHeadless();
            if (adjustSettingsForTesting) adjustSettingsForTesting(settings);
            std::error_code code;
            std::filesystem::create_directories(RecordingsDirectory(), code);
            try {
                videoRecorder = std::make_shared<Engine::Recording::VideoEncoder>(NewClipPath(), settings);
            } catch (const std::exception& error) {
                Fail(error.what());
                return;
            }
            lastFailure_.clear();
            // The clock starts before StartAudio, which reads it for the anchor. A last pts of -1
            // lets the first frame through as pts 0.
            clock.Start(RealNow());
            lastPts_ = -1;
            committedFrames_ = 0;
            StartAudio();
            currentState = RecordingState::Recording;
            nextFrameDue_ = 0;
            CommitFrame();
            return;
        }
        case RecordingState::Paused:
            currentState = RecordingState::Recording;
            // StartAudio and CommitFrame both read the frozen clock, so sound and picture continue
            // at the point of the pause. Paused at 1.01 s, the frame gets pts 30 and is skipped if
            // 30 was already committed.
            StartAudio();
            CommitFrame();  // while the clock is still paused
            clock.Resume(RealNow());
            return;
        case RecordingState::Recording:
        case RecordingState::Saving:
            Engine::Log::Warning("Trying to start a recording while another is currently active. This is not allowed.");
            return;
    }
}

void VideoRecording::PauseRecording() {
    switch (currentState) {
        case RecordingState::Recording:
            clock.Pause(RealNow());
            StopAudio();
            currentState = RecordingState::Paused;
            return;
        case RecordingState::Saving:
            Engine::Log::Warning("Trying to pause a recording while a recording is saving to disk. This is not allowed.");
            return;
        case RecordingState::Idle:
            Engine::Log::Warning("Trying to pause a recording while no recording is running. This is not allowed.");
            return;
        case RecordingState::Paused:
            return;
    }
}

void VideoRecording::OnLateUpdate() {
    if (currentState != RecordingState::Recording) return;
    const double now = clock.Now(RealNow());
    // The small margin stops rounding in the summed periods from putting a due frame off to the
    // next update.
    if (now + 1e-9 < nextFrameDue_) return;
    CommitFrame();
}

void VideoRecording::CommitFrame() {
    if (!videoRecorder) return;
    const double now = clock.Now(RealNow());
    // After pts 1, a stall until 0.12 s gives round(3.6) = 4 and moves the next due time to 0.133;
    // pts 2 and 3 are left out.
    const auto pts = static_cast<std::int64_t>(std::llround(now * Framerate));
    // The schedule is fixed: a late frame does not push the later ones back.
    while (nextFrameDue_ <= now + 1e-9) nextFrameDue_ += FramePeriod;
    // The pts must grow: after pts 4 at 0.12 s, an update at 0.134 s rounds to 4 again and is
    // passed over.
    if (pts <= lastPts_) return;
    Engine::Display* display = Engine::Display::Current();
    if (!display) return;
    // Taken before the scene is touched, so an early return has nothing to restore.
    Engine::Recording::FrameBuffer* frame = videoRecorder->AcquireFrame();
    if (!frame) return;  // dropped and counted by the encoder
    Engine::Node* watermark = watermarkCanvas.Get();
    const bool watermarkWasOn = watermark && watermark->ActiveSelf();
    if (watermark) watermark->SetActive(true);
    HideOnRecord::HideAll();
    Engine::World& world = GetWorld();
    const auto& settings = videoRecorder->Settings();
    bool drawn = false;
    if (display->BeginOffscreen(settings.width, settings.height, Engine::Color::Black())) {
        Engine::RenderCanvases(world, *display);
        drawn = display->ReadOffscreen(frame->pixels.data(), frame->stride);
        display->EndOffscreen();
    }
    if (watermark) watermark->SetActive(watermarkWasOn);
    HideOnRecord::RestoreAll();
    // Lays the canvases out again with the objects back in their own state, since the frame was
    // drawn with others shown.
    Engine::LayoutCanvases(world);
    if (!drawn) {
        // Hand the buffer back as a repeat of nothing: the encoder skips pts it has seen.
        videoRecorder->SubmitFrame(frame, -1);
        return;
    }
    videoRecorder->SubmitFrame(frame, pts);
    lastPts_ = pts;
    ++committedFrames_;
}

// Saving blocks start, pause and a second end until the posted callback sets Idle. That callback
// also runs done, but not if the component or scene is gone by then; called when Idle or Saving,
// done runs at once with nothing.
void VideoRecording::EndRecording(std::function<void(std::optional<std::filesystem::path>)> done) {
    if (currentState == RecordingState::Idle) {
        Engine::Log::Warning("Trying to stop a recording that doesn't exist!");
        if (done) done(std::nullopt);
        return;
    }
    if (currentState == RecordingState::Saving) {
        Engine::Log::Warning("Trying to end a recording that is currently writing to disk, this is not allowed.");
        if (done) done(std::nullopt);
        return;
    }
    currentState = RecordingState::Saving;
    StopAudio();
    auto encoder = videoRecorder;
    auto shared = shared_;
    Engine::World* world = &GetWorld();
    Engine::Live<VideoRecording> self(this);
    encoder->Finish([shared, world, self, encoder, done](Engine::Recording::EncoderResult result) mutable {
        // Held through Post: OnTeardown needs the same mutex to clear alive, so the scene can't
        // end between the check and the call.
        std::lock_guard lock(shared->mutex);
        if (!shared->alive) {
            // The scene ended while the clip was written: nobody keeps it.
            RemoveQuietly(result.path);
            return;
        }
        world->Post([self, encoder, done, result = std::move(result)]() mutable {
            encoder.reset();
            VideoRecording* recording = self.Get();
            if (!recording) {
                RemoveQuietly(result.path);
                return;
            }
            // Cleared before done runs, so that done may start a new recording.
            recording->videoRecorder.reset();
            recording->currentState = RecordingState::Idle;
            if (!result.ok) {
                RemoveQuietly(result.path);
                recording->Fail("the clip could not be written: " + result.error);
                if (done) done(std::nullopt);
                return;
            }
            Engine::Log::Info("Gameplay recording saved to: ", result.path.string(), " (", result.framesWritten,
                              " frames, ", result.framesDropped, " dropped)");
            if (done) done(result.path);
        });
    });
}

void VideoRecording::EndRecordingAndUpdatePath() {
    EndRecording([](std::optional<std::filesystem::path> path) {
        // Only a real clip replaces the stored one: a failed or empty end keeps what was there.
        if (path) SetLastRecordedVideoPath(std::move(path));
    });
}

void VideoRecording::SaveVideo() {
    if (!lastRecordedVideoPath) {
        Engine::Log::Warning("Could not save the video: no finished clip");
        return;
    }
    const std::filesystem::path clip = *lastRecordedVideoPath;
    const std::filesystem::path videos = VideoGallery::VideosDirectory();
    auto shared = shared_;
    Engine::World* world = &GetWorld();
    Engine::Live<VideoRecording> self(this);
    // The worker gets copies of both paths and takes the lock only after copying, so a teardown
    // doesn't wait for the disk.
    std::thread([clip, videos, shared, world, self] {
        GalleryCopy copy = VideoGallery::Copy(clip, videos);
        std::lock_guard lock(shared->mutex);
        if (!shared->alive) return;
        world->Post([self, copy = std::move(copy)] {
            // Empty when the component is gone; the clip was copied all the same, so it is still
            // logged and reported.
            VideoRecording* recording = self.Get();
            if (!copy.ok) {
                Engine::Log::Error("Could not save the video: ", copy.error);
                if (recording) {
                    recording->lastFailure_ = copy.error;
                    recording->GalleryCopyFinished.Raise({}, copy.error);
                }
                return;
            }
            Engine::Log::Info("Gameplay recording copied to: ", copy.path.string());
            Analytics::ReportVideoSave(VideoRecording::songName, VideoRecording::gameId);
            if (recording) {
                recording->onVideoSaved.Invoke();
                recording->GalleryCopyFinished.Raise(copy.path, "");
            }
        });
    }).detach();
}

void VideoRecording::DeleteVideo() {
    if (lastRecordedVideoPath) RemoveQuietly(*lastRecordedVideoPath);
    lastRecordedVideoPath.reset();
}

// Clearing alive comes first, so that no worker posts to the world after it. StopAudio follows
// while videoRecorder is still set.
void VideoRecording::OnTeardown() {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->alive = false;
    }
    StopAudio();
    // A clip in Saving is left to EndRecording's callback, which deletes the file once it finds
    // the scene ended. Otherwise the encoder is held by its own callback, which keeps it alive
    // until it has finished.
    if (videoRecorder && currentState != RecordingState::Saving) {
        // Recording or paused: nothing keeps this clip.
        auto encoder = videoRecorder;
        encoder->Finish([encoder](Engine::Recording::EncoderResult result) mutable {
            RemoveQuietly(result.path);
            encoder.reset();
        });
    }
    videoRecorder.reset();
    // The stored path is static and would outlive this scene; a copy in the videos folder isn't
    // touched.
    DeleteVideo();
}

}  // namespace Kinetra::VideoRecording
