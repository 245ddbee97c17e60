// Decoding files of every supported format to 48 kHz stereo float, seeking, and the errors of
// missing or damaged files.
#include "engine/audio/audio_decoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_error.h"
#include "engine/log.h"
#include "test_audio_files.h"

namespace Engine::Audio {
namespace {

using Testing::TemporaryFolder;

double LeftRamp(int frame) { return static_cast<double>(frame % 1000) / 1000.0 - 0.5; }
double RightRamp(int frame) { return 0.25 - static_cast<double>(frame % 500) / 1000.0; }

std::vector<float> ReadAll(AudioDecoder& decoder, std::size_t chunkFrames) {
    std::vector<float> all;
    std::vector<float> chunk(chunkFrames * ChannelCount);
    while (const FrameCount frames = decoder.Read(chunk)) all.insert(all.end(), chunk.begin(), chunk.begin() + frames * ChannelCount);
    return all;
}

// Sign changes of the left channel per second: twice the frequency of a pure tone.
double ToneFrequency(const std::vector<float>& samples) {
    int crossings = 0;
    for (std::size_t index = 2; index < samples.size(); index += 2) {
        if ((samples[index - 2] < 0.0F) != (samples[index] < 0.0F)) ++crossings;
    }
    return crossings / 2.0 / (static_cast<double>(samples.size()) / ChannelCount / SampleRate);
}

double RootMeanSquare(const std::vector<float>& samples) {
    double sum = 0.0;
    for (const float sample : samples) sum += static_cast<double>(sample) * sample;
    return std::sqrt(sum / static_cast<double>(samples.size()));
}

TEST(AudioDecoder, WavAtMixerRateDecodesEverySampleExactlyWhateverTheReadSize) {
    const TemporaryFolder folder;
    const auto file = folder / "ramp.wav";
    constexpr int Frames = 9000;
    Testing::WriteWav(file, SampleRate, Frames, [](int frame, int channel) { return channel == 0 ? LeftRamp(frame) : RightRamp(frame); });

    for (const std::size_t chunk : {1U, 333U, 4096U}) {
        AudioDecoder decoder(file);
        EXPECT_EQ(decoder.DurationFrames(), Frames);
        const std::vector<float> samples = ReadAll(decoder, chunk);
        ASSERT_EQ(samples.size(), static_cast<std::size_t>(Frames) * 2) << "chunk " << chunk;
        for (int frame = 0; frame < Frames; frame += 97) {
            ASSERT_FLOAT_EQ(samples[frame * 2], Testing::Quantised(LeftRamp(frame))) << "frame " << frame;
            ASSERT_FLOAT_EQ(samples[frame * 2 + 1], Testing::Quantised(RightRamp(frame))) << "frame " << frame;
        }
    }
}

TEST(AudioDecoder, SeekLandsOnTheExactFrameForwardAndBack) {
    const TemporaryFolder folder;
    const auto file = folder / "ramp.wav";
    Testing::WriteWav(file, SampleRate, 20000, [](int frame, int channel) { return channel == 0 ? LeftRamp(frame) : RightRamp(frame); });
    AudioDecoder decoder(file);
    std::vector<float> frame(2);
    for (const int target : {12345, 17, 0, 19999}) {
        decoder.SeekToFrame(target);
        ASSERT_EQ(decoder.Read(frame), 1);
        EXPECT_FLOAT_EQ(frame[0], Testing::Quantised(LeftRamp(target))) << "target " << target;
        EXPECT_FLOAT_EQ(frame[1], Testing::Quantised(RightRamp(target))) << "target " << target;
    }
    decoder.SeekToFrame(20000);
    EXPECT_EQ(decoder.Read(frame), 0);
}

TEST(AudioDecoder, MonoAtAnotherRateBecomesStereoAt48kHz) {
    const TemporaryFolder folder;
    const auto file = folder / "tone.flac";
    if (!Testing::EncodeTone(file, 1000.0, 1.0, 44100, "-ac 1 -c:a flac")) GTEST_SKIP() << "ffmpeg not available";
    AudioDecoder decoder(file);
    EXPECT_EQ(decoder.SourceSampleRate(), 44100);
    EXPECT_NEAR(static_cast<double>(decoder.DurationFrames()), SampleRate, 2.0);
    const std::vector<float> samples = ReadAll(decoder, 1024);
    EXPECT_NEAR(static_cast<double>(samples.size()) / 2, SampleRate, 64.0);
    EXPECT_NEAR(ToneFrequency(samples), 1000.0, 5.0);
    for (std::size_t index = 0; index < samples.size(); index += 2) ASSERT_EQ(samples[index], samples[index + 1]);
}

struct FormatCase {
    const char* extension;
    const char* codecArguments;
};

class CompressedFormats : public testing::TestWithParam<FormatCase> {};

TEST_P(CompressedFormats, DecodeAToneWithItsPitchLevelAndLength) {
    const TemporaryFolder folder;
    const auto file = folder / (std::string("tone.") + GetParam().extension);
    if (!Testing::EncodeTone(file, 440.0, 1.0, 48000, GetParam().codecArguments)) GTEST_SKIP() << "ffmpeg not available";
    const auto clip = AudioClip::Load(file);
    const std::vector<float> samples(clip->Samples().begin(), clip->Samples().end());
    // Encoders pad a little (MP3 most); a second of tone must stay about a second long.
    EXPECT_NEAR(clip->LengthSeconds(), 1.0, 0.06);
    EXPECT_NEAR(ToneFrequency(samples), 440.0, 440.0 * 0.03);
    // ffmpeg's sine source has amplitude 1/8, spread to both channels at -3 dB.
    EXPECT_NEAR(RootMeanSquare(samples), 0.125 * std::sqrt(0.5) / std::sqrt(2.0), 0.006);
}

INSTANTIATE_TEST_SUITE_P(AudioDecoder, CompressedFormats,
                         testing::Values(FormatCase{"ogg", "-c:a libvorbis"}, FormatCase{"opus", "-c:a libopus"},
                                         FormatCase{"mp3", "-c:a libmp3lame"}, FormatCase{"flac", "-c:a flac"},
                                         FormatCase{"wav", "-c:a pcm_s16le"}),
                         [](const auto& formatCase) { return std::string(formatCase.param.extension); });

TEST(AudioDecoder, MissingOrDamagedFilesFailWithAnErrorNamingTheFile) {
    const TemporaryFolder folder;
    const auto missing = folder / "no-such-song.ogg";
    const auto garbage = folder / "garbage.ogg";
    std::ofstream(garbage, std::ios::binary) << std::string(4096, '\x5A');
    const auto text = folder / "notes.wav";
    std::ofstream(text) << "these are not the samples you are looking for\n";

    struct Case {
        std::filesystem::path file;
        const char* reason;
    };
    for (const Case& failure : {Case{missing, "not found"}, Case{garbage, ""}, Case{text, ""}}) {
        try {
            const AudioDecoder decoder(failure.file);
            ADD_FAILURE() << "opened " << failure.file;
        } catch (const AudioError& error) {
            EXPECT_EQ(error.File(), failure.file);
            EXPECT_NE(std::string(error.what()).find(failure.file.string()), std::string::npos) << error.what();
            EXPECT_NE(std::string(error.what()).find(failure.reason), std::string::npos) << error.what();
        }
    }
    EXPECT_THROW(AudioClip::Load(missing), AudioError);
}

TEST(AudioDecoder, TruncatedFileDecodesWhatIsThereAndEnds) {
    const TemporaryFolder folder;
    const auto file = folder / "tone.ogg";
    // Long enough that half of the file lies past the codec headers.
    if (!Testing::EncodeTone(file, 440.0, 5.0, 48000, "-c:a libvorbis")) GTEST_SKIP() << "ffmpeg not available";
    std::filesystem::resize_file(file, std::filesystem::file_size(file) / 2);
    AudioDecoder decoder(file);
    const std::vector<float> samples = ReadAll(decoder, 4096);
    EXPECT_GT(samples.size(), 0U);
    EXPECT_LT(samples.size() / 2, static_cast<std::size_t>(SampleRate) * 5);
}

// An MP3 file states its length (its Info header); cut in half, what is there plays and the early end is reported with
// how much was decoded (a player would otherwise just hear the song stop).
TEST(AudioDecoder, AFileThatEndsBeforeItsHeaderSaysIsReported) {
    const TemporaryFolder folder;
    const auto file = folder / "short.mp3";
    if (!Testing::EncodeTone(file, 440.0, 4.0, 48000, "-c:a libmp3lame")) GTEST_SKIP() << "ffmpeg not available";
    std::filesystem::resize_file(file, std::filesystem::file_size(file) / 2);
    LogCapture log;
    AudioDecoder decoder(file);
    const std::vector<float> samples = ReadAll(decoder, 4096);
    EXPECT_LT(samples.size() / 2, static_cast<std::size_t>(SampleRate) * 3);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "short.mp3: the audio stops early: ")) << "and names the file";
    EXPECT_TRUE(log.Contains(LogLevel::Warning, " s decoded (")) << "how much, of how long";
    EXPECT_TRUE(log.Contains(LogLevel::Warning, " bytes read)"));
    std::vector<float> more(256);
    EXPECT_EQ(decoder.Read(more), 0);
    int warnings = 0;
    for (const auto& line : log.Texts(LogLevel::Warning)) warnings += line.find("stops early") != std::string::npos;
    EXPECT_EQ(warnings, 1) << "said once";
}

}  // namespace
}  // namespace Engine::Audio
