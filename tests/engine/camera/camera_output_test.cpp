/*
 * Drives CameraOutput from generated clips, stills and a pipe, and checks what reaches its texture
 * and the sinks attached to it. Real-time outputs run against the clock, so those tests poll with
 * a deadline and compare with some slack; stepped outputs advance one image per Update and can be
 * checked exactly. The remaining tests cover the end of an output, whether by Stop, by a source
 * that cannot open or by a stream that ends, and the updating done by a world step.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "support/camera_test_media.h"
#include "support/fifo_media_writer.h"
#include "engine/camera/camera_error.h"
#include "engine/camera/camera_output.h"
#include "engine/log.h"
#include "engine/world.h"

using namespace Engine;
using namespace std::chrono_literals;
using CameraTesting::TestMedia;

namespace {

// Builds the source text from prefix and path, then looks the device up. Find has to return a
// device even for a path that cannot be opened, because the test of failing sources sends such
// paths through here too.
CameraDevice FileDevice(const std::filesystem::path& path, const char* prefix = "file:") {
    const auto device = CameraDevice::Find(CameraSource::Parse(prefix + path.string()));
    return *device;
}

// Updates until a frame arrives (real-time sources), for at most two seconds.
bool UpdateUntilFrame(CameraOutput& output) {
    // The deadline bounds the wait, so a source that never delivers fails the caller's assertion
    // instead of hanging the test run.
    const auto deadline = CameraClock::now() + 2s;
    while (CameraClock::now() < deadline) {
        if (output.Update()) return true;
        std::this_thread::sleep_for(2ms);
    }
    return false;
}

// Keeps the shared frames themselves, so a test can compare them by identity with the texture's
// current frame, and counts the loss calls to show repeated ones.
struct RecordingSink : CameraFrameSink {
    std::vector<SharedCameraFrame> uploads;
    int losses = 0;
    void UploadCameraFrame(const SharedCameraFrame& frame) override { uploads.push_back(frame); }
    void CameraFrameLost() override { ++losses; }
};

TEST(CameraOutputTest, RealTimeFileSignalsItsTextureAndKeepsOneTextureWhileFramesChange) {
    CameraOutput output(FileDevice(TestMedia().fastClip));
    EXPECT_EQ(output.DeviceName(), "fast.mp4");
    EXPECT_EQ(output.Width(), 160);
    EXPECT_EQ(output.Height(), 120);
    EXPECT_TRUE(output.IsRunning());

    ASSERT_TRUE(UpdateUntilFrame(output));
    ASSERT_TRUE(output.HasTexture());
    const auto texture = output.Texture();
    // Holding this shared frame keeps it alive while the output moves on, which the last checks of
    // the test rely on.
    const SharedCameraFrame first = texture->Frame();
    ASSERT_TRUE(first);
    EXPECT_EQ(texture->Width(), 160);
    EXPECT_LE(first->captureTime, CameraClock::now());

    ASSERT_TRUE(UpdateUntilFrame(output));
    // The texture object stays the same and only its frame is replaced, so code that holds the
    // texture sees new images without asking the output again.
    EXPECT_EQ(output.Texture(), texture);
    EXPECT_GT(texture->Frame()->sequence, first->sequence);
    EXPECT_GT(texture->CaptureTime(), first->captureTime);
    EXPECT_GT(texture->Frame()->streamSeconds, first->streamSeconds);
    // The frame handed out earlier is untouched by later captures.
    EXPECT_EQ(first->width, 160);
    // Four bytes per pixel: 160 x 120 x 4 = 76800.
    EXPECT_EQ(first->pixels.size(), 160U * 120U * 4U);
}

TEST(CameraOutputTest, LateMainThreadTakesOnlyTheNewestFrame) {
    CameraOutput output(FileDevice(TestMedia().fastClip));
    ASSERT_TRUE(UpdateUntilFrame(output));
    const auto before = output.Texture()->Frame()->sequence;
    // At 50 fps, ten or so frames are captured meanwhile.
    std::this_thread::sleep_for(250ms);
    // Taken before Update, so that a frame captured after this moment can be told from one that
    // was already waiting.
    const auto beforeTake = CameraClock::now();
    ASSERT_TRUE(output.Update());
    const auto taken = output.Texture()->Frame();
    // 250 ms at 50 fps is about 12 frames; asking for 5 leaves room for a slow machine and still
    // proves that the waiting frames were not handed out one by one.
    EXPECT_GE(taken->sequence, before + 5) << "older frames are skipped";
    // 100 ms is five frame intervals at 50 fps, far less than the 250 ms slept, so the oldest
    // waiting frame would fail here.
    EXPECT_LT(CameraClock::now() - taken->captureTime, 100ms) << "the taken frame is the newest one";
    // Nothing was queued behind it: a frame that comes now was captured after the take.
    if (output.Update()) {
        EXPECT_GT(output.Texture()->Frame()->captureTime, beforeTake);
    }
}

TEST(CameraOutputTest, SteppedFileGivesOneFramePerUpdateAndLoops) {
    CameraOutput output(FileDevice(TestMedia().counterClip), CameraPacing::Stepped);
    std::vector<SharedCameraFrame> frames;
    // Eight steps over six images reach into the second pass: indexes 6 and 7 show images 0 and 1
    // again.
    for (int step = 0; step < 8; ++step) {
        ASSERT_TRUE(output.Update()) << "step " << step;
        frames.push_back(output.Texture()->Frame());
    }
    for (std::size_t index = 0; index < frames.size(); ++index) {
        SCOPED_TRACE(index);
        // The sequence keeps counting across the loop, so a repeated image still counts as a new
        // frame: index 6 has sequence 7.
        EXPECT_EQ(frames[index]->sequence, index + 1);
        // The loop continues the stream time: six images at 10 fps, then the first again at 0.6 s.
        EXPECT_NEAR(frames[index]->streamSeconds, 0.1 * static_cast<double>(index), 1e-6);
    }
    // Neighbouring images must differ, or the two equalities below would also hold for a clip that
    // stands still.
    EXPECT_NE(frames[1]->pixels, frames[0]->pixels);
    EXPECT_EQ(frames[6]->pixels, frames[0]->pixels);
    EXPECT_EQ(frames[7]->pixels, frames[1]->pixels);
}

TEST(CameraOutputTest, StillPublishesOnceAndStaysLive) {
    for (const CameraPacing pacing : {CameraPacing::RealTime, CameraPacing::Stepped}) {
        SCOPED_TRACE(pacing == CameraPacing::Stepped ? "stepped" : "real time");
        CameraOutput output(FileDevice(TestMedia().greenPng, "image:"), pacing);
        ASSERT_TRUE(UpdateUntilFrame(output));
        EXPECT_EQ(output.Width(), 64);
        EXPECT_EQ(output.Height(), 32);
        // Gives a real-time source time to deliver a second frame, if it wrongly had one, before
        // the checks that none comes.
        std::this_thread::sleep_for(20ms);
        EXPECT_FALSE(output.Update());
        EXPECT_FALSE(output.Update());
        // No new frame does not mean a lost camera: a still stays live after its single frame,
        // with the sequence remaining at 1.
        EXPECT_TRUE(output.Texture()->IsLive());
        EXPECT_EQ(output.Texture()->Frame()->sequence, 1U);
    }
}

TEST(CameraOutputTest, SinksReceiveEachNewFrameAndTheLossOnStop) {
    CameraOutput output(FileDevice(TestMedia().counterClip), CameraPacing::Stepped);
    ASSERT_TRUE(output.Update());
    RecordingSink sink;
    output.Texture()->AddSink(sink);
    // One upload comes from attaching and two from the updates below, which makes the three
    // counted afterwards.
    ASSERT_EQ(sink.uploads.size(), 1U) << "the current frame on attaching";
    ASSERT_TRUE(output.Update());
    ASSERT_TRUE(output.Update());
    ASSERT_EQ(sink.uploads.size(), 3U);
    EXPECT_EQ(sink.uploads.back(), output.Texture()->Frame());

    output.Stop();
    // Stopping again must be harmless; the loss count of 1 below shows that the sinks are not told
    // twice.
    output.Stop();
    EXPECT_FALSE(output.IsRunning());
    EXPECT_FALSE(output.Texture()->IsLive());
    EXPECT_EQ(sink.losses, 1);
    EXPECT_FALSE(output.Update());
    // A requested stop is not a failure, unlike a stream that ends by itself.
    EXPECT_FALSE(output.HasFailed());
}

TEST(CameraOutputTest, SourcesThatCannotOpenThrow) {
    const auto& media = TestMedia();
    EXPECT_THROW(CameraOutput(FileDevice(media.folder / "missing.mp4")), CameraError);
    EXPECT_THROW(CameraOutput(FileDevice(media.notAnImage, "image:")), CameraError);
    // Built directly and not through FileDevice, since this source has neither a prefix nor a
    // path.
    EXPECT_THROW(CameraOutput(CameraDevice(CameraSource::Parse("none"), "none")), CameraError);
}

TEST(CameraOutputTest, SourceEndingMidStreamIsReportedOnceAndStopsBeingLive) {
    CameraTesting::TemporaryFolder folder;
    const auto pipe = folder / "camera.pipe";
    // The media comes through a pipe, which cannot be sought back to its start, so the end of the
    // data ends the source where a regular clip would loop.
    KinetraTesting::FifoMediaWriter writer(pipe, TestMedia().nutStream);
    ASSERT_TRUE(writer.Created() && writer.HasMedia());

    // Must exist before the output does, so that the error logged when the stream ends is
    // captured.
    LogCapture log;
    {
        CameraOutput output(FileDevice(pipe), CameraPacing::Stepped);
        int frames = 0;
        while (output.Update()) ++frames;
        EXPECT_EQ(frames, 8);
        EXPECT_TRUE(output.HasFailed());
        EXPECT_FALSE(output.IsRunning());
        EXPECT_FALSE(output.Texture()->IsLive()) << "no stale image shown as live";
        EXPECT_NE(output.FailureText().find("ended"), std::string::npos) << output.FailureText();
        // One more Update after the failure; together with the single error counted below it shows
        // that the failure is not reported again.
        EXPECT_FALSE(output.Update());
    }
    // Called after the inner scope has destroyed the output, so the reader is gone by the time the
    // writer is wound up.
    writer.Finish();
    EXPECT_EQ(log.Texts(LogLevel::Error).size(), 1U);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Camera disconnected: camera.pipe: "));
}

TEST(CameraOutputTest, WorldFrameTakesTheNewestFrame) {
    World world;
    CameraOutput output(FileDevice(TestMedia().counterClip), CameraPacing::Stepped);
    EXPECT_FALSE(output.HasTexture());
    // Update is not called anywhere in this test: the world steps alone take the output from no
    // texture to sequence 1 and then 2.
    world.Step(1.0 / 60.0);
    ASSERT_TRUE(output.HasTexture());
    EXPECT_EQ(output.Texture()->Frame()->sequence, 1U);
    world.Step(1.0 / 60.0);
    EXPECT_EQ(output.Texture()->Frame()->sequence, 2U);
}

}  // namespace
