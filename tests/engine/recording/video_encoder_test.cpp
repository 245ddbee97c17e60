// The clip encoder: a real MP4 that ffprobe reads as the settings say, sound gaps filled, a file that
// fails part way reported with its cause, and a stalled encoder that drops frames instead of blocking.
#include "engine/recording/video_encoder.h"

#include <cmath>
#include <cstdio>
#include <future>
#include <string>

#include <gtest/gtest.h>

#include "support/temporary_folder.h"

namespace Engine::Recording {
namespace {

// Runs ffprobe through the shell and returns what it prints, one key=value per line without
// section headers. The entries text goes into the command unquoted, so a caller can append further
// options to it, as the tests do with -select_streams. If the pipe cannot be opened the result is
// empty, and the callers' searches then fail.
std::string Probe(const std::filesystem::path& file, const std::string& entries) {
    const std::string command = std::string(KINETRA_FFPROBE_EXECUTABLE) + " -v error -show_entries " + entries +
                                " -of default=noprint_wrappers=1 '" + file.string() + "'";
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
        ::pclose(pipe);
    }
    return output;
}

// Turns the encoder's completion callback into a blocking call. The callback holds a reference to
// the local promise, which stays valid because get() does not return before the value is set. The
// callback has to come exactly once: without it this waits for good, and a second set_value would
// throw.
EncoderResult FinishAndWait(VideoEncoder& encoder) {
    std::promise<EncoderResult> promise;
    auto future = promise.get_future();
    encoder.Finish([&promise](EncoderResult result) { promise.set_value(std::move(result)); });
    return future.get();
}

// Frames of a grey ramp and a 440 Hz tone through a tap, with a hole in the sound.
void FeedSecond(VideoEncoder& encoder, Audio::MixTap& tap, bool holeInSound) {
    // Two floats per sample frame, left and right interleaved.
    std::vector<float> block(Audio::MixBlock::MaxFrames * 2);
    Audio::FrameCount position = 0;
    for (int frame = 0; frame < 30; ++frame) {
        FrameBuffer* buffer = encoder.AcquireFrame();
        // A fatal assertion leaves this helper only, not the test that called it. It holds when
        // the settings make AcquireFrame wait for a buffer instead of returning null.
        ASSERT_NE(buffer, nullptr);
        // The last frame gets 29 * 8 = 232, so the ramp stays within a byte.
        std::fill(buffer->pixels.begin(), buffer->pixels.end(), static_cast<std::uint8_t>(frame * 8));
        encoder.SubmitFrame(buffer, frame);
        // At 48000 samples and 30 pictures a second, one picture lasts 1600 samples. Blocks are
        // pushed until the sound has reached the end of this picture; the last one may run past
        // it, and the next picture then needs less.
        while (position < static_cast<Audio::FrameCount>((frame + 1) * 1600)) {
            for (std::size_t i = 0; i < block.size() / 2; ++i)
                block[i * 2] = block[i * 2 + 1] = 0.3F * std::sin(static_cast<float>(position + i) * 0.0576F);
            // The hole covers blocks that start from 0.25 s up to 0.5 s. The position still
            // advances over them, so later blocks carry their true place and the encoder can tell
            // how much is missing.
            const bool skipped = holeInSound && position >= 12000 && position < 24000;
            if (!skipped) tap.Push(position, block.data(), Audio::MixBlock::MaxFrames);
            position += Audio::MixBlock::MaxFrames;
        }
    }
}

// Encodes one second and checks it twice, by the encoder's own counts and by what ffprobe finds in
// the file. The sound may fall short by 1024 samples, the length of one AAC frame.
TEST(VideoEncoderTest, WritesAnMp4AsSetUp) {
    KinetraTesting::TemporaryFolder folder("encoder");
    const auto path = folder / "clip.mp4";
    EncoderSettings settings;
    settings.width = 320;
    settings.height = 180;
    // Makes AcquireFrame wait when the pool is empty, so that the 30 written and 0 dropped below
    // do not depend on how fast the machine encodes.
    settings.waitForFreeFrame = true;
    VideoEncoder encoder(path, settings);
    auto tap = std::make_shared<Audio::MixTap>();
    encoder.AnchorAudio(tap, 0, 0);
    FeedSecond(encoder, *tap, true);
    const EncoderResult result = FinishAndWait(encoder);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.framesWritten, 30U);
    EXPECT_EQ(result.framesDropped, 0U);
    // The hole was filled with silence: the sound runs the whole second.
    EXPECT_GE(result.audioSamplesWritten, 30 * 1600 - 1024);

    const std::string video = Probe(path, "stream=codec_name,width,height,r_frame_rate,color_space,color_primaries,color_transfer,nb_frames -select_streams v");
    EXPECT_NE(video.find("codec_name=h264"), std::string::npos) << video;
    EXPECT_NE(video.find("width=320\nheight=180"), std::string::npos) << video;
    EXPECT_NE(video.find("r_frame_rate=30/1"), std::string::npos) << video;
    EXPECT_NE(video.find("color_space=bt709"), std::string::npos) << video;
    EXPECT_NE(video.find("color_primaries=bt709"), std::string::npos) << video;
    EXPECT_NE(video.find("nb_frames=30"), std::string::npos) << video;
    const std::string audio = Probe(path, "stream=codec_name,sample_rate,channels,duration -select_streams a");
    EXPECT_NE(audio.find("codec_name=aac\nsample_rate=48000\nchannels=2"), std::string::npos) << audio;
    // The value starts 9 characters on, after "duration="; stod stops at the line end. The find is
    // asserted first because npos + 9 would be a meaningless offset.
    const auto at = audio.find("duration=");
    ASSERT_NE(at, std::string::npos);
    EXPECT_NEAR(std::stod(audio.substr(at + 9)), 1.0, 0.05) << audio;
}

// A failure has two ways out, depending on when it happens: while the file is opened the
// constructor throws EncoderError, and later the cause arrives in the result given to Finish. Both
// have to carry the path and the system's message.
TEST(VideoEncoderTest, AFileThatFailsPartWaySaysWhyAndNamesTheFile) {
    struct Row {
        const char* name;
        std::int64_t failAfterBytes;
        bool failsAtOpen;
    };
    // With 0 bytes allowed not even the header fits, so opening fails. With 1000 the constructor
    // still succeeds and the limit is met later.
    const Row rows[] = {
        {"the header cannot be written", 0, true},
        {"the disk fills while frames are written", 1000, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        KinetraTesting::TemporaryFolder folder("encoder-fail");
        const auto path = folder / "clip.mp4";
        EncoderSettings settings;
        settings.width = 320;
        settings.height = 180;
        settings.waitForFreeFrame = true;
        settings.failAfterBytes = row.failAfterBytes;
        if (row.failsAtOpen) {
            try {
                VideoEncoder encoder(path, settings);
                // Reached only if the constructor did not throw.
                ADD_FAILURE() << "no error";
            } catch (const EncoderError& error) {
                EXPECT_NE(std::string(error.what()).find(path.string()), std::string::npos) << error.what();
                EXPECT_NE(std::string(error.what()).find("No space left on device"), std::string::npos) << error.what();
            }
            EXPECT_FALSE(std::filesystem::exists(path)) << "nothing is left behind";
            continue;
        }
        VideoEncoder encoder(path, settings);
        auto tap = std::make_shared<Audio::MixTap>();
        encoder.AnchorAudio(tap, 0, 0);
        // The file may fail while frames are still being fed. AcquireFrame has to go on returning
        // buffers after that, or the assertion in FeedSecond would fail.
        FeedSecond(encoder, *tap, false);
        const EncoderResult result = FinishAndWait(encoder);
        EXPECT_FALSE(result.ok);
        // rfind with position 0 can match only at the start, so this checks that the message
        // begins with the path.
        EXPECT_EQ(result.error.rfind(path.string() + ": ", 0), 0U) << result.error;
        EXPECT_NE(result.error.find("No space left on device"), std::string::npos) << result.error;
    }
}

TEST(VideoEncoderTest, NoSuchEncoderIsOneErrorNamingTheFile) {
    KinetraTesting::TemporaryFolder folder("encoder-codec");
    EncoderSettings settings;
    settings.videoCodec = "no-such-encoder";
    try {
        VideoEncoder encoder(folder / "clip.mp4", settings);
        ADD_FAILURE() << "no error";
    } catch (const EncoderError& error) {
        EXPECT_EQ(std::string(error.what()), (folder / "clip.mp4").string() + ": no no-such-encoder encoder in this FFmpeg");
    }
}

// With two buffers and an encoder held up for 300 ms, the loop takes both buffers and finds the
// pool empty for the other eight frames. The counts rely on the loop ending before the first
// buffer comes back, which is why the stall is long next to ten quick calls. waitForFreeFrame is
// left unset, since waiting would hide the drops.
TEST(VideoEncoderTest, AStalledEncoderDropsFramesAndNeverBlocks) {
    KinetraTesting::TemporaryFolder folder("encoder-stall");
    EncoderSettings settings;
    settings.width = 160;
    settings.height = 90;
    settings.pooledFrames = 2;
    settings.stallMillisecondsForTesting = 300;
    VideoEncoder encoder(folder / "clip.mp4", settings);
    int handed = 0;
    int refused = 0;
    for (int frame = 0; frame < 10; ++frame) {
        if (FrameBuffer* buffer = encoder.AcquireFrame()) {
            encoder.SubmitFrame(buffer, frame);
            ++handed;
        } else {
            ++refused;
        }
    }
    EXPECT_EQ(handed, 2) << "only the pooled buffers go out";
    EXPECT_EQ(refused, 8);
    EXPECT_EQ(encoder.DroppedFrames(), 8U);
    EXPECT_EQ(encoder.AllocatedFrames(), 2U) << "the pool never grows";
    const EncoderResult result = FinishAndWait(encoder);
    EXPECT_TRUE(result.ok) << result.error;
    // The two frames already handed over are still written after the stall; dropping concerns only
    // frames that found no buffer.
    EXPECT_EQ(result.framesWritten, 2U);
    EXPECT_EQ(result.framesDropped, 8U);
}

}  // namespace
}  // namespace Engine::Recording
