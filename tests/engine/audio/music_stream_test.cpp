// The ring-buffered song stream: whole songs arrive intact through a small ring, seeking drops
// what was buffered, and the end of the file is reported once everything was read.
#include "engine/audio/music_stream.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "engine/audio/audio_error.h"
#include "test_audio_files.h"

namespace Engine::Audio {
namespace {

// The period of 4001 does not divide the ring size: 8192 is two periods and 190 frames. A ring's
// worth of audio lost or repeated would therefore shift the values and be noticed.
double Ramp(int frame, int channel) { return (static_cast<double>(frame % 4001) / 4001.0 - 0.5) * (channel == 0 ? 1.0 : -1.0); }

class MusicStreamTest : public testing::Test {
protected:
    // The song is more than 17 times as long as the ring, so the ring has to be refilled and
    // wrapped many times. The extra 123 frames keep the length from being a multiple of the
    // 512-frame block.
    static constexpr int SongFrames = 3 * SampleRate + 123;
    static constexpr FrameCount RingFrames = 8192;

    void SetUp() override { Testing::WriteWav(song_, SampleRate, SongFrames, Ramp); }

    Testing::TemporaryFolder folder_;
    std::filesystem::path song_ = folder_ / "song.wav";
};

TEST_F(MusicStreamTest, StreamsTheWholeSongThroughASmallRingAndReachesTheEnd) {
    MusicStream stream(song_, RingFrames);
    EXPECT_EQ(stream.DurationFrames(), SongFrames);
    std::vector<float> block(512 * ChannelCount);
    int frame = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!stream.HasEnded()) {
        // BufferedFrames is checked on each round, because the decoder fills the ring while this
        // loop empties it.
        ASSERT_LE(stream.BufferedFrames(), RingFrames) << "the ring must not grow";
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the stream never ended";
        const FrameCount read = stream.Read(block);
        for (FrameCount index = 0; index < read; ++index, ++frame) {
            ASSERT_FLOAT_EQ(block[index * 2], Testing::Quantised(Ramp(frame, 0))) << "frame " << frame;
            ASSERT_FLOAT_EQ(block[index * 2 + 1], Testing::Quantised(Ramp(frame, 1))) << "frame " << frame;
        }
        // Read does not wait for data: 0 can mean that the decoder is behind, not that the song is
        // over. Only HasEnded tells the two apart, and the short sleep gives the decoder time.
        if (read == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(frame, SongFrames);
    EXPECT_FALSE(stream.Failure().has_value());
    EXPECT_EQ(stream.Read(block), 0);
}

TEST_F(MusicStreamTest, SeekDropsTheBufferedAudioAndContinuesFromTheTarget) {
    MusicStream stream(song_, RingFrames);
    stream.WaitUntilBuffered();
    std::vector<float> block(64 * ChannelCount);
    ASSERT_EQ(stream.Read(block), 64);
    // The targets lie far beyond what the ring holds, back near the start, and 10 frames before
    // the end, where the read comes back short with min(64, 10) = 10 frames.
    for (const int target : {100000, 5, SongFrames - 10}) {
        stream.Seek(target);
        stream.WaitUntilBuffered();
        const FrameCount read = stream.Read(block);
        ASSERT_EQ(read, std::min<FrameCount>(64, SongFrames - target));
        EXPECT_FLOAT_EQ(block[0], Testing::Quantised(Ramp(target, 0))) << "target " << target;
        EXPECT_FLOAT_EQ(block[(read - 1) * 2], Testing::Quantised(Ramp(target + static_cast<int>(read) - 1, 0)));
    }
    EXPECT_TRUE(stream.HasEnded());
    // The seek has to clear the end state at once, before the decoder has delivered anything from
    // the new position.
    stream.Seek(0);
    EXPECT_FALSE(stream.HasEnded());
}

TEST_F(MusicStreamTest, MissingSongFailsAtOnceNamingTheFile) {
    const auto missing = folder_ / "missing.opus";
    try {
        MusicStream stream(missing);
        // Reached only if the constructor did not throw; the error has to come from opening, not
        // from a later Read.
        FAIL() << "opened a missing file";
    } catch (const AudioError& error) {
        EXPECT_NE(std::string(error.what()).find("missing.opus"), std::string::npos) << error.what();
    }
}

}  // namespace
}  // namespace Engine::Audio
