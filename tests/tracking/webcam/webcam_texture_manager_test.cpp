/*
 * Takes WebcamTextureManager and its provider through the life of a camera: permission, opening,
 * running, refresh, loss and stop. Clips and a pipe serve as cameras, chosen with UseSource, and
 * the capture routine proceeds as Step advances the world. Opening creates an output at once, but
 * its texture exists only some frames later, so tests step before they ask for it. Several tests
 * keep the old texture handle and check with IsLive that its device was released before they look
 * at the new one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include <fstream>

#include <unistd.h>

#include "engine/render/text.h"
#include "support/fifo_media_writer.h"
#include "support/webcam_fixture.h"
#include "tracking/webcam/camera_status_text.h"

using namespace WebcamTesting;
using TextureData = Orvo::CommonToolkit::Rendering::TextureData;

namespace {

class WebcamTextureManagerTest : public WebcamFixture {};

TEST_F(WebcamTextureManagerTest, CaptureRoutinePublishesExactlyWhenTheTextureObjectChanges) {
    ASSERT_TRUE(WebcamTextureManager::GetPermissions());
    auto& provider = AddProvider();
    std::vector<TextureHandle> published;
    // Records each announced handle, null ones included, so the number of entries is the number of
    // changes.
    provider.OnValueUpdated.Subscribe([&](auto&, const TextureData& data) { published.push_back(data.texture); });

    WebcamTextureDataProvider::StartWebcam();
    Step(4);
    ASSERT_EQ(published.size(), 1U) << "one value when the texture first exists";
    const TextureHandle first = published[0];
    ASSERT_TRUE(first);
    const auto sequence = FrameOf(first)->sequence;
    Step(3);
    EXPECT_GT(FrameOf(first)->sequence, sequence) << "the image inside changes";
    EXPECT_EQ(published.size(), 1U) << "without a new value";
    EXPECT_EQ(provider.Get().texture, first);

    // A forced refresh re-creates the device: its old output is disposed, not leaked.
    WebcamTextureDataProvider::RefreshWebcam();
    // No step in between: the refresh itself disposes the old output, rather than leaving it to
    // the routine.
    EXPECT_FALSE(IsLive(first));
    Step(4);
    // The first texture, then null for the fresh output, then its texture. Listeners have to cope
    // with the null in the middle.
    ASSERT_EQ(published.size(), 3U);
    EXPECT_EQ(published[1], nullptr) << "the new output has no texture at first";
    ASSERT_TRUE(published[2]);
    EXPECT_NE(published[2], first);
    EXPECT_TRUE(IsLive(published[2]));
    EXPECT_EQ(WebcamTextureManager::activeOutputs.size(), 1U);
}

TEST_F(WebcamTextureManagerTest, StartTwiceRunsOneRoutineAndStopReleasesTheDevice) {
    ASSERT_TRUE(WebcamTextureManager::GetPermissions());
    auto& provider = AddProvider();
    WebcamTextureDataProvider::StartWebcam();
    // Taken after the first start, so the second start is measured against whatever else the world
    // is running.
    const auto running = world.Routines().RunningCount();
    WebcamTextureDataProvider::StartWebcam();
    EXPECT_EQ(world.Routines().RunningCount(), running);
    Step(4);
    const TextureHandle texture = provider.Get().texture;
    ASSERT_TRUE(texture && IsLive(texture));

    WebcamTextureDataProvider::StopWebcam();
    EXPECT_FALSE(IsLive(texture)) << "the device stops with the webcam";
    EXPECT_TRUE(WebcamTextureManager::activeOutputs.empty());
    // StopWebcam frees the device at once, but the routine notices only when it next runs and ends
    // then.
    Step();
    EXPECT_FALSE(provider.IsCaptureRoutineRunning());
    Step(2);
    EXPECT_TRUE(WebcamTextureManager::activeOutputs.empty()) << "nothing re-opens it";

    WebcamTextureDataProvider::StartWebcam();
    Step(4);
    ASSERT_TRUE(provider.Get().texture);
    EXPECT_NE(provider.Get().texture, texture);
    EXPECT_TRUE(IsLive(provider.Get().texture));
}

// A start in the same frame as a stop is lost: it finds the old routine's handle still set, and
// neither cancels the stop nor queues a new start. After one step nothing runs, and the webcam has
// to be started again.
TEST_F(WebcamTextureManagerTest, StopThenStartInOneFrameLeavesTheRoutineEnding) {
    ASSERT_TRUE(WebcamTextureManager::GetPermissions());
    auto& provider = AddProvider();
    WebcamTextureDataProvider::StartWebcam();
    Step(2);
    WebcamTextureDataProvider::StopWebcam();
    WebcamTextureDataProvider::StartWebcam();
    EXPECT_TRUE(provider.IsCaptureRoutineRunning()) << "the handle is still set";
    Step();
    EXPECT_FALSE(provider.IsCaptureRoutineRunning());
    WebcamTextureDataProvider::StartWebcam();
    EXPECT_TRUE(provider.IsCaptureRoutineRunning());
}

TEST_F(WebcamTextureManagerTest, WithoutPermissionNothingIsCaptured) {
    auto& provider = AddProvider();
    EXPECT_FALSE(provider.Get().texture);
    // Starting does not ask for permission by itself. Without an earlier GetPermissions the
    // request has no effect, however many frames pass.
    WebcamTextureDataProvider::StartWebcam();
    Step(3);
    EXPECT_FALSE(provider.Get().texture);
    EXPECT_TRUE(WebcamTextureManager::activeOutputs.empty());
}

TEST_F(WebcamTextureManagerTest, ProviderlessCallsWarn) {
    WebcamTextureDataProvider::StartWebcam();
    WebcamTextureDataProvider::StopWebcam();
    // The calls are static and look for a provider themselves. Each call that finds none logs its
    // own warning; repeats are not merged.
    EXPECT_EQ(log.Texts(Engine::LogLevel::Warning),
              (std::vector<std::string>{"No WebcamTextureDataProvider exists", "No WebcamTextureDataProvider exists"}));
}

TEST_F(WebcamTextureManagerTest, UnsizedRequestKeepsTheSourceSizeAndLogsIt) {
    WebcamTextureManager::Output output;
    // Calls the manager directly, without permission or provider. A size of -1 x -1 leaves the
    // choice to the source, here the clip's 160 x 120.
    ASSERT_TRUE(WebcamTextureManager::CreateTextureOutput(output, 1, -1, -1));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Information, "Requesting -1 x -1"));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Information, "Device counter.mp4 running at 160 x 120"));
    EXPECT_EQ(WebcamTextureManager::activeOutputs.at(1), output);
    // An unsized request leaves no preview resolution behind on the device.
    EXPECT_FALSE(WebcamTextureManager::GetDeviceForIndex(1)->PreviewResolution());
}

TEST_F(WebcamTextureManagerTest, FailedStartStoresNothingAndRetriesOnTheNextCall) {
    ASSERT_TRUE(WebcamTextureManager::GetPermissions());
    // The file does not exist yet, so the first two calls fail in the same way.
    const auto clip = folder / "late.mp4";
    UseSource("file:" + clip.string());
    EXPECT_FALSE(WebcamTextureManager::GetTexture(1, 640, 480));
    EXPECT_FALSE(WebcamTextureManager::GetTexture(1, 640, 480));
    const auto errors = log.Texts(Engine::LogLevel::Error);
    ASSERT_EQ(errors.size(), 1U) << "the same failure is logged once";
    EXPECT_TRUE(errors[0].starts_with("Failed to start webcam at index: 1 : cannot read " + clip.string())) << errors[0];
    // Nothing may be kept from a failed start: an entry left here would stand for a camera that
    // does not run.
    EXPECT_TRUE(WebcamTextureManager::activeTextures.empty());
    EXPECT_TRUE(WebcamTextureManager::activeOutputs.empty());

    std::filesystem::copy_file(Engine::CameraTesting::TestMedia().counterClip, clip);
    // The path now leads to a clip, and the same call succeeds without a reset. The output is
    // there at once; the texture is asked for after the steps.
    WebcamTextureManager::GetTexture(1, 640, 480);
    EXPECT_EQ(WebcamTextureManager::activeOutputs.size(), 1U);
    Step(3);
    ASSERT_TRUE(WebcamTextureManager::GetTexture(1, 640, 480));
}

TEST_F(WebcamTextureManagerTest, PermissionAnswers) {
    int failures = 0, successes = 0;
    WebcamTextureManager::OnPermissionsFail.Subscribe([&] { ++failures; });
    WebcamTextureManager::OnPermissionsSuccess.Subscribe([&] { ++successes; });
    EXPECT_EQ(WebcamTextureManager::PermissionStatus(), Engine::CameraPermissionStatus::NotDetermined);

    // No camera at all is not a refusal; the game says that none was found.
    UseSource("auto");
    // Permission is granted although there is no camera to use it, so callers cannot take true to
    // mean that a device exists.
    EXPECT_TRUE(WebcamTextureManager::GetPermissions());
    EXPECT_TRUE(WebcamTextureManager::IsAuthorized);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "No camera was found"));
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(failures, 0);
    // The events are static and the handlers refer to the local counters, so they have to go
    // before the counters do.
    WebcamTextureManager::OnPermissionsFail.Clear();
    WebcamTextureManager::OnPermissionsSuccess.Clear();
}

TEST_F(WebcamTextureManagerTest, RegainedFocusRecreatesARunningCameraAtItsSize) {
    ASSERT_TRUE(WebcamTextureManager::GetPermissions());
    auto& provider = AddProvider();
    // Focus returns before the webcam was ever started, which must not switch it on.
    provider.OnApplicationFocus(true);
    EXPECT_TRUE(WebcamTextureManager::activeOutputs.empty()) << "a stopped webcam stays off";

    WebcamTextureDataProvider::StartWebcam();
    Step(4);
    const TextureHandle before = provider.Get().texture;
    ASSERT_TRUE(before);
    // Drops the request logged by StartWebcam, so that the one found below can only come from the
    // regained focus.
    log.Clear();
    provider.OnApplicationFocus(true);
    EXPECT_FALSE(IsLive(before));
    // The camera is asked for again at the size it was running at, and its old texture is already
    // dead before the next step.
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Information, "Requesting 160 x 120"));
    Step(4);
    ASSERT_TRUE(provider.Get().texture);
    EXPECT_NE(provider.Get().texture, before);
    EXPECT_TRUE(IsLive(provider.Get().texture));
}

TEST_F(WebcamTextureManagerTest, DevicesByIndexAndByName) {
    ASSERT_TRUE(WebcamTextureManager::GetPermissions());
    const auto chosen = WebcamTextureManager::GetDeviceForIndex(1);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->Name(), "counter.mp4");
    // The device folder of the fixture holds no V4L2 cameras.
    EXPECT_FALSE(WebcamTextureManager::GetDeviceForIndex(0));
    EXPECT_FALSE(WebcamTextureManager::GetDeviceForIndex(-1));

    // An unknown name opens nothing and does not fall back to another camera.
    EXPECT_FALSE(WebcamTextureManager::GetTexture("Some Other Camera", 640, 480));
    EXPECT_TRUE(WebcamTextureManager::activeOutputs.empty());
    WebcamTextureManager::GetTexture("counter.mp4", 640, 480);
    // Outputs are kept by index even when the camera was asked for by name: counter.mp4 is device
    // 1.
    EXPECT_TRUE(WebcamTextureManager::activeOutputs.contains(1));
}

// A camera that ends while running (here a pipe whose writer stops): reported once, the texture stops
// being live, and the next GetTexture opens the camera again (a new pipe at the same path).
TEST_F(WebcamTextureManagerTest, CameraEndingWhileRunningIsReopenedByTheNextCall) {
    ASSERT_TRUE(WebcamTextureManager::GetPermissions());
    const auto pipe = folder / "camera.pipe";
    const auto media = Engine::CameraTesting::TestMedia().nutStream;
    UseSource("file:" + pipe.string());

    // The writer comes before the first GetTexture, so the pipe is there when the camera opens it.
    KinetraTesting::FifoMediaWriter firstWriter(pipe, media);
    ASSERT_TRUE(firstWriter.Created() && firstWriter.HasMedia());
    WebcamTextureManager::GetTexture(1, 640, 480);
    Step(2);
    const TextureHandle first = WebcamTextureManager::GetTexture(1, 640, 480);
    ASSERT_TRUE(first && IsLive(first));
    // Stops as soon as the texture is no longer live. The limit of 12 frames keeps the test from
    // hanging if the end of the video goes unnoticed.
    for (int frame = 0; frame < 12 && IsLive(first); ++frame) Step();
    EXPECT_FALSE(IsLive(first)) << "no stale image shown as live";
    // Compares the whole list, so a second report of the same loss in a later frame would fail
    // too.
    EXPECT_EQ(log.Texts(Engine::LogLevel::Error),
              (std::vector<std::string>{"Camera disconnected: camera.pipe: the video ended"}));
    firstWriter.Finish();

    KinetraTesting::FifoMediaWriter secondWriter(pipe, media);
    ASSERT_TRUE(secondWriter.Created());
    // Needs no reset after the loss: the manager has let go of the ended camera, so this call
    // opens the path afresh.
    WebcamTextureManager::GetTexture(1, 640, 480);
    Step(2);
    const TextureHandle second = WebcamTextureManager::GetTexture(1, 640, 480);
    EXPECT_TRUE(second && second != first && IsLive(second));
    WebcamTextureManager::Reset();
    secondWriter.Finish();
}

}  // namespace

namespace {

using Kinetra::WebcamManagement::CameraStatusText;

TEST_F(WebcamTextureManagerTest, SaysOnScreenWhyThereIsNoImageAndLogsItOnce) {
    struct Row {
        const char* name;
        std::string source;
        // Only the start is compared, which leaves the system's own wording after it free.
        std::string shown;  // the start of what the screen says
        bool needsNonRoot = false;
    };
    const auto locked = folder / "locked.mp4";
    // The temporary stream closes at the end of this statement, so the file is written before its
    // permissions are taken away. Its content does not matter, because opening it already fails.
    std::ofstream(locked) << "x";
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    // A missing clip is named by its file name alone, an unreadable one by its full path.
    const Row rows[] = {
        {"no camera", "auto", "No camera found"},
        {"missing clip", "file:" + (folder / "clip.mp4").string(), "Cannot open clip.mp4: "},
        {"camera turned off", "none", "Camera turned off (--camera none)"},
        {"unreadable clip", "file:" + locked.string(), "Cannot open " + locked.string() + ": permission denied", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.needsNonRoot && ::geteuid() == 0) continue;  // root reads every file
        // The manager's state is static, so the problem found in one row would otherwise show up
        // in the next.
        WebcamTextureManager::Reset();
        UseSource(row.source);
        log.Clear();
        AddProvider();
        Engine::Node& message = world.CreateNode("Message");
        auto& text = message.AddComponent<Engine::Text>();
        auto& status = message.AddComponent<CameraStatusText>();
        status.text = &text;
        WebcamTextureManager::GetPermissions();
        WebcamTextureDataProvider::StartWebcam();
        // Enough frames for a failing start to be tried many times, which is what gives the "at
        // most once" checks below their meaning.
        Step(30);
        EXPECT_TRUE(status.Shown().starts_with(row.shown)) << status.Shown();
        EXPECT_EQ(text.text, status.Shown());
        const auto errors = log.Texts(Engine::LogLevel::Error);
        // At most one, not exactly one, so that rows in which no device is ever started pass as
        // well.
        EXPECT_LE(std::count_if(errors.begin(), errors.end(), [](const std::string& line) { return line.starts_with("Failed to start webcam"); }), 1)
            << "once, not every frame";
        const auto infos = log.Texts(Engine::LogLevel::Information);
        EXPECT_LE(std::count_if(infos.begin(), infos.end(), [](const std::string& line) { return line.starts_with("Requesting"); }), 1);
        world.DestroyImmediate(message);
        // Each row adds its own provider; one left over would answer the static calls of the next
        // row.
        for (auto* provider : world.FindAll<WebcamTextureDataProvider>()) world.DestroyImmediate(provider->GetNode());
    }

    // A camera that runs clears the reason.
    WebcamTextureManager::Reset();
    UseSource("file:" + Engine::CameraTesting::TestMedia().counterClip.string());
    AddProvider();
    Engine::Node& message = world.CreateNode("Message");
    // No Text is attached here; only what the component itself reports is checked.
    auto& status = message.AddComponent<CameraStatusText>();
    WebcamTextureManager::GetPermissions();
    WebcamTextureDataProvider::StartWebcam();
    Step(5);
    EXPECT_EQ(status.Shown(), "");
    EXPECT_EQ(WebcamTextureManager::cameraProblem, "");
}

}  // namespace
