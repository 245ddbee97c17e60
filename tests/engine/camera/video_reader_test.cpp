/*
 * Checks VideoReader on small generated files: colours after conversion to RGBA, timing and
 * rewinding of a clip, and errors on opening. A reader opens its file in the constructor, then
 * fills a CameraFrame on each read until the end of the stream. The expected sizes and colours
 * have to match what the shared test media were made with.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/camera_test_media.h"
#include "engine/camera/camera_error.h"
#include "engine/camera/video_reader.h"

using namespace Engine;
using CameraTesting::TestMedia;

namespace {

// Each file is one flat colour, so a single expected value serves for whichever pixel is looked
// at.
struct ColourCase {
    const char* what;
    std::filesystem::path file;
    int width, height;
    int red, green, blue;
};

TEST(VideoReaderTest, DecodesCameraCodecsAndStillsToRgba) {
    const auto& media = TestMedia();
    const ColourCase cases[] = {
        {"MJPEG (full-range YUV)", media.redMjpeg, 160, 120, 255, 0, 0},
        {"YUYV", media.blueYuyv, 160, 120, 0, 0, 255},
        {"PNG", media.greenPng, 64, 32, 0, 255, 0},
        {"JPEG", media.greenJpeg, 64, 32, 0, 255, 0},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.what);
        VideoReader reader(entry.file.string());
        EXPECT_EQ(reader.Width(), entry.width);
        EXPECT_EQ(reader.Height(), entry.height);
        CameraFrame frame;
        ASSERT_EQ(reader.ReadFrame(frame), VideoReader::ReadResult::Frame);
        ASSERT_EQ(frame.width, entry.width);
        ASSERT_EQ(frame.height, entry.height);
        ASSERT_EQ(frame.pixels.size(), static_cast<std::size_t>(entry.width * entry.height * 4));
        // Centre pixel and last pixel: the whole image is converted, not just its first rows.
        for (const std::size_t pixel : {static_cast<std::size_t>(entry.width * entry.height / 2 + entry.width / 2),
                                        static_cast<std::size_t>(entry.width * entry.height - 1)}) {
            // For 160 x 120 the centre is pixel 9600 + 80 = 9680, row 60 and column 80, with its
            // bytes starting at 38720. The last pixel is 19199.
            const std::uint8_t* rgba = &frame.pixels[pixel * 4];
            // The margin allows for the rounding of YUV conversion and lossy coding; alpha is not
            // coded in that way and must be exactly 255.
            EXPECT_NEAR(rgba[0], entry.red, 12);
            EXPECT_NEAR(rgba[1], entry.green, 12);
            EXPECT_NEAR(rgba[2], entry.blue, 12);
            EXPECT_EQ(rgba[3], 255);
        }
    }
}

TEST(VideoReaderTest, PlaysToTheEndAndRewindsToTheSameFirstImage) {
    VideoReader reader(TestMedia().counterClip.string());
    EXPECT_NEAR(reader.FrameInterval(), 0.1, 1e-6);
    // Kept apart from the frame used in the loop, which is overwritten by each read, so the first
    // image is still there to compare after the rewind.
    CameraFrame first;
    ASSERT_EQ(reader.ReadFrame(first), VideoReader::ReadResult::Frame);
    EXPECT_DOUBLE_EQ(first.streamSeconds, 0.0);
    CameraFrame frame;
    // Starts at 1 because the first image was read above; the second then has to be at 0.1 s.
    int count = 1;
    while (reader.ReadFrame(frame) == VideoReader::ReadResult::Frame) {
        EXPECT_NEAR(frame.streamSeconds, 0.1 * count, 1e-6);
        EXPECT_NE(frame.pixels, first.pixels) << "the test pattern moves every image";
        ++count;
    }
    EXPECT_EQ(count, 6);
    // Reading past the end is allowed and gives the same answer again.
    EXPECT_EQ(reader.ReadFrame(frame), VideoReader::ReadResult::EndOfStream);

    ASSERT_TRUE(reader.Rewind());
    ASSERT_EQ(reader.ReadFrame(frame), VideoReader::ReadResult::Frame);
    // The reader's own time goes back to zero on a rewind; a stream time that runs on across loops
    // is the work of CameraOutput.
    EXPECT_DOUBLE_EQ(frame.streamSeconds, 0.0);
    EXPECT_EQ(frame.pixels, first.pixels);
}

TEST(VideoReaderTest, UnreadableInputsThrowWithThePath) {
    const auto& media = TestMedia();
    for (const auto& path : {media.folder / "missing.mp4", media.notAnImage}) {
        SCOPED_TRACE(path.string());
        try {
            VideoReader reader(path.string());
            ADD_FAILURE() << "opened";
        } catch (const CameraError& error) {
            // The path has to be in the message, so that a user can tell which of several sources
            // failed.
            EXPECT_NE(std::string(error.what()).find(path.string()), std::string::npos) << error.what();
        }
    }
}

}  // namespace
