// The music event-track player on a manual clock: loading, the audible sample time, play, pause,
// seek, replacing the choreography and the end of the song.
#include "engine/audio/music_event_player.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/audio/audio_error.h"
#include "engine/audio/mixer.h"
#include "test_audio_files.h"

namespace Engine::Audio {
namespace {

using nlohmann::json;

constexpr FrameCount Latency = 512;
constexpr FrameCount FrameStep = 800;  // one display frame at 60 Hz

// A sawtooth with a period of 3000 frames and the right channel negated, so that a position can be
// read back from the sound. Frame 9088 is 88 frames into its period: 88 / 3000 - 0.5 = -0.47 on
// the left.
double Ramp(int frame, int channel) { return (static_cast<double>(frame % 3000) / 3000.0 - 0.5) * (channel == 0 ? 1.0 : -1.0); }

class MusicEventPlayerTest : public testing::Test {
protected:
    static constexpr int SongFrames = 2 * SampleRate;

    void SetUp() override {
        Testing::WriteWav(folder_ / "song.wav", SampleRate, SongFrames, Ramp);
        // With the latency fixed, the audible time is the rendered frames less 512, which lets the
        // tests below expect exact sample numbers.
        mixer_.SetOutputTiming(Latency, ClockMode::Exact);
    }

    // The audio name is written as it stands, without a folder; the song lies in the same folder
    // as the choreography file.
    std::filesystem::path WriteChoreography(const std::string& name, json tracks, int sampleRate = 48000,
                                            const std::string& audio = "song.wav") {
        const json document = {{"format", "kinetra-choreography"}, {"version", 1}, {"sampleRate", sampleRate},
                               {"audio", audio},                    {"tracks", std::move(tracks)}};
        const auto file = folder_ / (name + ".choreography.json");
        // The temporary stream is closed at the end of this statement, so the file is complete on
        // disk before a test loads it.
        std::ofstream(file) << document.dump();
        return file;
    }

    // Beats every 12000 samples from 0, and two move spans.
    std::filesystem::path WriteDemo() {
        json beats = json::array();
        // Start and end are equal, which makes each beat a single point in time. The song of 96000
        // samples gets eight of them, the last at 84000.
        for (int start = 0; start < SongFrames; start += 12000) beats.push_back({{"start", start}, {"end", start}});
        // Span "a" lies in the middle of the song, while "b" ends at 96000, exactly the song's
        // length, for the test of how the song ends.
        return WriteChoreography(
            "demo", {{{"name", "BeatPulse"}, {"events", beats}},
                     {{"name", "P1_Solo_Easy"},
                      {"events", {{{"start", 6000}, {"end", 30000}, {"text", "a"}}, {{"start", 90000}, {"end", 96000}, {"text", "b"}}}}}});
    }

    // One display frame: the device takes its blocks, then the game updates. Each block waits for
    // the decoder so that the test never races it.
    std::vector<float> Frame(FrameCount frames = FrameStep) {
        std::vector<float> output(static_cast<std::size_t>(frames) * ChannelCount);
        for (FrameCount done = 0; done < frames;) {
            // Long requests are cut up so that there is a wait for the decoder before each piece.
            // A single wait covers only what is buffered by then, and a request for 48511 frames,
            // as in the rate test, could outrun it.
            const FrameCount block = std::min<FrameCount>(frames - done, 4096);
            player_.WaitUntilBuffered();
            mixer_.Mix(std::span(output).subspan(static_cast<std::size_t>(done) * ChannelCount,
                                                 static_cast<std::size_t>(block) * ChannelCount));
            done += block;
        }
        // Update comes once, after all blocks, so the handlers see the whole stretch as one step,
        // however many blocks it took.
        player_.Update();
        return output;
    }

    Testing::TemporaryFolder folder_;
    Mixer mixer_;
    // The player is given mixer_, so it has to be declared after it: it is then built later and
    // destroyed earlier.
    MusicEventPlayer player_{mixer_};
};

TEST_F(MusicEventPlayerTest, LoadsTheSongStoppedAtSampleZero) {
    EXPECT_EQ(player_.LoadedChoreography(), nullptr);
    player_.LoadFile(WriteDemo());
    ASSERT_NE(player_.LoadedChoreography(0), nullptr);
    EXPECT_EQ(player_.LoadedChoreography(1), nullptr);
    EXPECT_NE(player_.FindTrack("P1_Solo_Easy"), nullptr);
    EXPECT_EQ(player_.FindTrack("P2_Versus_Easy"), nullptr);
    EXPECT_FALSE(player_.IsPlaying());
    EXPECT_EQ(player_.SampleTime(), 0);
    EXPECT_EQ(player_.SampleRate(), 48000);
    EXPECT_DOUBLE_EQ(player_.LengthSeconds(), 2.0);

    int beats = 0;
    player_.RegisterHandler("BeatPulse", [&](const TrackEvent&) { ++beats; });
    // The beat at sample 0 must not fire although the time already stands at 0: a stopped player
    // runs no handlers.
    for (int frame = 0; frame < 5; ++frame) {
        for (const float sample : Frame()) ASSERT_EQ(sample, 0.0F);
    }
    EXPECT_EQ(player_.SampleTime(), 0);
    EXPECT_EQ(beats, 0);
}

TEST_F(MusicEventPlayerTest, SampleTimeIsTheAudiblePositionAndDrivesTheHandlers) {
    player_.LoadFile(WriteDemo());
    std::vector<std::int64_t> beatFrames;
    std::vector<std::int64_t> spanTimes;
    // Starting at -1 lets the beat at sample 0 pass the strict comparison in the handler. A step
    // covers the samples after the previous time up to and including the current one, so no beat
    // can fire twice.
    std::int64_t previous = -1;
    player_.RegisterHandler("BeatPulse", [&](const TrackEvent& event) {
        EXPECT_GT(event.StartSample(), previous);
        EXPECT_LE(event.StartSample(), player_.SampleTime());
        beatFrames.push_back(event.StartSample());
    });
    player_.RegisterTimedHandler("P1_Solo_Easy", [&](const TrackEvent& event, std::int64_t time, std::int64_t delta, float slice) {
        // Only span "a" is recorded. The time passed in is the player's own and is not cut to the
        // span, and the slice is the delta in seconds, at 48000 samples each.
        if (event.Text() == "a") spanTimes.push_back(time);
        EXPECT_EQ(time, player_.SampleTime());
        EXPECT_FLOAT_EQ(slice, static_cast<float>(delta) / 48000.0F);
    });
    player_.Play();
    EXPECT_TRUE(player_.IsPlaying());
    FrameCount rendered = 0;
    for (int frame = 0; frame < 60; ++frame) {
        // This has to be read before Frame, since the handlers run inside it and compare against
        // the time of the step before.
        previous = frame == 0 ? -1 : player_.SampleTime();
        Frame();
        rendered += FrameStep;
        ASSERT_EQ(player_.SampleTime(), std::max<FrameCount>(0, rendered - Latency)) << "frame " << frame;
    }
    // 60 frames of 800 samples, less the latency: beats at 0, 12000, 24000, 36000.
    EXPECT_EQ(beatFrames, (std::vector<std::int64_t>{0, 12000, 24000, 36000}));
    // The times are 800n - 512. The span is entered at 6688, the first of them past 6000, and its
    // last two calls come at 29888 and 30688: exactly one call at or after the end closes the
    // span, and none follows.
    ASSERT_FALSE(spanTimes.empty());
    EXPECT_GE(spanTimes.back(), 30000);
    EXPECT_LT(spanTimes[spanTimes.size() - 2], 30000);
    EXPECT_GE(spanTimes.front(), 6000);
    EXPECT_LT(spanTimes.front(), 6000 + FrameStep);
}

TEST_F(MusicEventPlayerTest, PauseFreezesTimeAndHandlersAndPlayResumesTheSoundThere) {
    player_.LoadFile(WriteDemo());
    int calls = 0;
    player_.RegisterHandler("BeatPulse", [&](const TrackEvent&) { ++calls; });
    player_.RegisterTimedHandler("P1_Solo_Easy", [&](const TrackEvent&, std::int64_t, std::int64_t, float) { ++calls; });
    player_.Play();
    // 12 * 800 - 512 = 9088 samples are audible by now, which is inside span "a", so the timed
    // handler is running when the pause comes.
    for (int frame = 0; frame < 12; ++frame) Frame();
    const std::int64_t frozen = player_.SampleTime();
    ASSERT_GT(frozen, 6000);

    player_.Pause();
    EXPECT_FALSE(player_.IsPlaying());
    const int callsAtPause = calls;
    for (int frame = 0; frame < 30; ++frame) {
        for (const float sample : Frame()) ASSERT_EQ(sample, 0.0F);
    }
    EXPECT_EQ(player_.SampleTime(), frozen);
    EXPECT_EQ(calls, callsAtPause);

    player_.Play();
    const std::vector<float> output = Frame();
    // At the pause 9600 samples were rendered but only 9088 heard. Playing goes on from 9088, so
    // the 512 samples that were cut off are rendered again and the sound matches the time shown.
    EXPECT_FLOAT_EQ(output[0], Testing::Quantised(Ramp(static_cast<int>(frozen), 0))) << "the sound resumes at the frozen time";
    EXPECT_FLOAT_EQ(output[2 * 100], Testing::Quantised(Ramp(static_cast<int>(frozen) + 100, 0)));
    // The latency has to be filled anew: 9088 + 800 - 512 = 9376.
    EXPECT_EQ(player_.SampleTime(), frozen + FrameStep - Latency);
    // The next beat is not due before 12000, so the new calls come from the timed handler of span
    // "a".
    EXPECT_GT(calls, callsAtPause);
}

TEST_F(MusicEventPlayerTest, SeekFiresNothingAndTheNextFrameStartsAtTheTarget) {
    player_.LoadFile(WriteDemo());
    std::vector<std::int32_t> beats;
    player_.RegisterHandler("BeatPulse", [&](const TrackEvent& event) { beats.push_back(event.StartSample()); });
    // 48000 is itself the start of a beat, which tests the edge: it belongs to the step after the
    // seek, not to the seek.
    player_.Seek(48000);
    player_.Update();
    EXPECT_EQ(player_.SampleTime(), 48000);
    EXPECT_FALSE(player_.IsPlaying()) << "a seek keeps a stopped song stopped";
    EXPECT_TRUE(beats.empty());

    player_.Play();
    Frame();
    EXPECT_EQ(beats, (std::vector<std::int32_t>{48000})) << "an event exactly at the target fires on the next frame";
    EXPECT_EQ(player_.SampleTime(), 48000 + FrameStep - Latency);

    // Backwards while playing: the events after the target fire again as the song passes them.
    player_.Seek(11000);
    EXPECT_TRUE(player_.IsPlaying());
    // Three frames lead to 11000 + 2400 - 512 = 12888, past the beat at 12000 but short of the one
    // at 24000.
    for (int frame = 0; frame < 3; ++frame) Frame();
    EXPECT_EQ(beats, (std::vector<std::int32_t>{48000, 12000}));

    // Targets outside the song are clamped to its two ends and are not treated as errors.
    player_.Seek(-5);
    EXPECT_EQ(player_.SampleTime(), 0);
    player_.Seek(10'000'000);
    EXPECT_EQ(player_.SampleTime(), SongFrames);
}

TEST_F(MusicEventPlayerTest, LoadReplacesThePreviousChoreographyAndKeepsTheHandlers) {
    player_.LoadFile(WriteDemo());
    const auto second = WriteChoreography("second", {{{"name", "BeatPulse"}, {"events", {{{"start", 100}, {"end", 100}}}}},
                                                     {{"name", "SongSections"}, {"events", {{{"start", 0}, {"end", 9000}, {"text", "Intro"}}}}}});
    std::vector<std::int32_t> beats;
    player_.RegisterHandler("BeatPulse", [&](const TrackEvent& event) { beats.push_back(event.StartSample()); });
    player_.Play();
    // 20 * 800 - 512 = 15488 samples, which covers the beats at 0 and 12000.
    for (int frame = 0; frame < 20; ++frame) Frame();
    ASSERT_EQ(beats.size(), 2U);

    player_.LoadFile(second);
    EXPECT_FALSE(player_.IsPlaying());
    EXPECT_EQ(player_.SampleTime(), 0);
    EXPECT_EQ(player_.FindTrack("P1_Solo_Easy"), nullptr);
    EXPECT_NE(player_.FindTrack("SongSections"), nullptr);
    player_.Play();
    for (int frame = 0; frame < 3; ++frame) Frame();
    // The handler was registered once, before the load, and is matched by track name again: it now
    // gets the beat at 100 of the new choreography, and none of the old one.
    EXPECT_EQ(beats, (std::vector<std::int32_t>{0, 12000, 100}));

    // A song whose audio is missing is refused; what played before stays loaded and playing.
    const auto broken = WriteChoreography("broken", json::array(), 48000, "missing.ogg");
    EXPECT_THROW(player_.LoadFile(broken), AudioError);
    EXPECT_NE(player_.FindTrack("SongSections"), nullptr);
    EXPECT_TRUE(player_.IsPlaying());
    const std::int64_t before = player_.SampleTime();
    Frame();
    // The full 800 samples with no latency taken off show that the failed load neither stopped nor
    // repositioned the music.
    EXPECT_EQ(player_.SampleTime(), before + FrameStep);
}

TEST_F(MusicEventPlayerTest, TheSongEndsWithItsLastSampleAudibleAndTheLastSpanClosed) {
    player_.LoadFile(WriteDemo());
    std::vector<std::int64_t> lastSpanTimes;
    player_.RegisterTimedHandler("P1_Solo_Easy", [&](const TrackEvent& event, std::int64_t time, std::int64_t, float) {
        if (event.Text() == "b") lastSpanTimes.push_back(time);
    });
    player_.Seek(SongFrames - 10000);
    player_.Play();
    int frames = 0;
    // Hearing the last 10000 samples takes 10000 + 512 rendered ones, or 14 frames of 800. The
    // limit of 100 is there so that a song that fails to end fails the test instead of hanging it.
    while (player_.IsPlaying() && frames < 100) {
        Frame();
        ++frames;
    }
    EXPECT_FALSE(player_.IsPlaying());
    EXPECT_EQ(player_.SampleTime(), SongFrames);
    ASSERT_FALSE(lastSpanTimes.empty());
    // Span "b" ends with the song, so no later time exists to close it; its last call has to come
    // at the song's length exactly.
    EXPECT_EQ(lastSpanTimes.back(), SongFrames);
    Frame();
    EXPECT_EQ(player_.SampleTime(), SongFrames);
}

TEST_F(MusicEventPlayerTest, ChoreographyCountedAtAnotherRateIsConverted) {
    player_.LoadFile(WriteChoreography("cd", {{{"name", "BeatPulse"}, {"events", {{{"start", 44100}, {"end", 44100}}}}}}, 44100));
    EXPECT_EQ(player_.SampleRate(), 44100);
    int beats = 0;
    player_.RegisterHandler("BeatPulse", [&](const TrackEvent&) { ++beats; });
    player_.Play();
    // The choreography counts 44100 samples to the second and the mixer 48000. One frame short of
    // a second is audible here, 47999 * 44100 / 48000 = 44099.08, so the beat at 44100 is not due
    // until the next frame.
    Frame(SampleRate + Latency - 1);
    EXPECT_EQ(beats, 0);
    Frame(1);
    EXPECT_EQ(player_.SampleTime(), 44100);
    EXPECT_EQ(beats, 1);
    player_.Seek(22050);
    // Sample 22050 is mixer frame 24000. Mixing exactly the latency after the seek brings the
    // audible position back to the target and no further.
    Frame(Latency);
    EXPECT_EQ(player_.SampleTime(), 22050);
}

}  // namespace
}  // namespace Engine::Audio
