// The mixer on a manual clock: clips on voices (one-shot, looping, volume, pitch), the buses,
// the music voice and its audible position, and the tap of the final mix.
#include "engine/audio/mixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/audio/music_stream.h"
#include "engine/log.h"
#include "test_audio_files.h"

namespace Engine::Audio {
namespace {

// A clip whose left channel counts frames (0.001 per frame) and whose right channel is constant.
std::shared_ptr<const AudioClip> CountingClip(int frames, float right = 0.25F) {
    std::vector<float> samples;
    // Samples are interleaved, left then right, so frame n sits at indices 2n and 2n + 1. The left
    // sample of frame 0 is 0.0, the same as silence, so checks that must tell sound from silence
    // look at the right channel.
    for (int frame = 0; frame < frames; ++frame) {
        samples.push_back(static_cast<float>(frame) * 0.001F);
        samples.push_back(right);
    }
    return AudioClip::FromSamples(std::move(samples));
}

std::shared_ptr<const AudioClip> ConstantClip(int frames, float value) {
    return AudioClip::FromSamples(std::vector<float>(static_cast<std::size_t>(frames) * ChannelCount, value));
}

std::vector<float> MixFrames(Mixer& mixer, FrameCount frames) {
    // 99.0 lies outside the clipped range of the mix, so a sample that Mix leaves unwritten fails
    // the caller's check instead of passing for silence.
    std::vector<float> output(static_cast<std::size_t>(frames) * ChannelCount, 99.0F);
    mixer.Mix(output);
    return output;
}

TEST(Mixer, OneShotPlaysItsClipOnceAndFreesTheVoice) {
    Mixer mixer;
    const VoiceHandle voice = mixer.Play(CountingClip(100));
    ASSERT_TRUE(voice.IsValid());
    EXPECT_TRUE(mixer.IsPlaying(voice));
    const std::vector<float> output = MixFrames(mixer, 150);
    for (int frame = 0; frame < 100; ++frame) {
        ASSERT_FLOAT_EQ(output[frame * 2], static_cast<float>(frame) * 0.001F) << "frame " << frame;
        ASSERT_FLOAT_EQ(output[frame * 2 + 1], 0.25F) << "frame " << frame;
    }
    for (int frame = 100; frame < 150; ++frame) ASSERT_EQ(output[frame * 2 + 1], 0.0F) << "silence after the clip";
    EXPECT_FALSE(mixer.IsPlaying(voice));
    EXPECT_EQ(mixer.ActiveVoiceCount(), 0U);
    // The count follows the output, not the voices, so the 50 silent frames after the clip are in
    // it.
    EXPECT_EQ(mixer.MixedFrames(), 150);
}

TEST(Mixer, LoopingClipWrapsAroundUntilStopped) {
    Mixer mixer;
    const VoiceHandle voice = mixer.Play(CountingClip(30), {.looping = Looping::Yes});
    const std::vector<float> output = MixFrames(mixer, 100);
    // Output frame 30 reads clip frame 0 again, with no gap between rounds. After 100 frames the
    // voice has made three rounds of 30 and stands at clip frame 10.
    for (int frame = 0; frame < 100; ++frame) ASSERT_FLOAT_EQ(output[frame * 2], static_cast<float>(frame % 30) * 0.001F);
    EXPECT_TRUE(mixer.IsPlaying(voice));
    // A seek moves the voice within its clip; past the end it lands on the last frame.
    mixer.SeekVoice(voice, 7);
    EXPECT_FLOAT_EQ(MixFrames(mixer, 1)[0], 0.007F);
    // The target is clamped to frame 29, so the first output frame reads 0.029 and index 2, the
    // left sample of the second output frame, is already clip frame 0.
    mixer.SeekVoice(voice, 1000);
    EXPECT_FLOAT_EQ(MixFrames(mixer, 2)[2], 0.0F) << "wrapped from the last frame to the first";
    // Stop frees the voice at once, without waiting for the next Mix. The right channel of the
    // clip is a constant 0.25, so any tail left in the next block would fail the silence check.
    mixer.Stop(voice);
    EXPECT_FALSE(mixer.IsPlaying(voice));
    for (const float sample : MixFrames(mixer, 10)) ASSERT_EQ(sample, 0.0F);
}

TEST(Mixer, PitchResamplesTheClip) {
    struct Case {
        float pitch;
        int expectedFrames;  // output frames until a 100-frame clip has played
    };
    // A clip lasts 100 / pitch output frames, rounded up: 100 / 1.5 = 66.7 gives 67, because
    // output frame 66 still reads clip position 99.
    for (const Case& test : {Case{2.0F, 50}, Case{0.5F, 200}, Case{1.5F, 67}}) {
        Mixer mixer;
        const VoiceHandle voice = mixer.Play(CountingClip(100), {.pitch = test.pitch});
        const std::vector<float> output = MixFrames(mixer, 300);
        int sounding = 0;
        while (sounding < 300 && output[sounding * 2 + 1] != 0.0F) ++sounding;
        // The loop that follows leaves out the last sounding frame. At pitch 0.5 output frame 199
        // reads position 99.5, which has no clip frame 100 to interpolate towards, so its value is
        // not on the ramp.
        EXPECT_EQ(sounding, test.expectedFrames) << "pitch " << test.pitch;
        // Linear interpolation between clip frames: the left channel reads the clip position.
        for (int frame = 0; frame + 1 < test.expectedFrames; ++frame)
            ASSERT_NEAR(output[frame * 2], frame * test.pitch * 0.001F, 1e-5F) << "pitch " << test.pitch << " frame " << frame;
        EXPECT_FALSE(mixer.IsPlaying(voice));
    }
}

TEST(Mixer, GainIsVoiceTimesBusTimesMasterAndChangesRampOverOneBlock) {
    Mixer mixer;
    mixer.SetBusVolume(Bus::Effects, 0.5F);
    mixer.SetBusVolume(Bus::Interface, 0.25F);
    mixer.SetMasterVolume(0.8F);
    // The clip is constant, so each output sample is 0.1 times the gain: 0.1 * 0.5 * 0.5 * 0.8 =
    // 0.02. The voice must have this gain from its first frame on; a ramp up from zero at the
    // start would fail the check of output[0].
    const VoiceHandle effect = mixer.Play(ConstantClip(10000, 0.1F), {.bus = Bus::Effects, .volume = 0.5F, .looping = Looping::Yes});
    std::vector<float> output = MixFrames(mixer, 64);
    EXPECT_FLOAT_EQ(output[0], 0.1F * 0.5F * 0.5F * 0.8F);
    // Index 127 is the right sample of the last of the 64 frames, so the gain is checked at both
    // ends of the block and on both channels.
    EXPECT_FLOAT_EQ(output[127], 0.1F * 0.5F * 0.5F * 0.8F);

    // A voice on another bus adds its own gain.
    const VoiceHandle click = mixer.Play(ConstantClip(10000, 0.2F), {.bus = Bus::Interface, .looping = Looping::Yes});
    output = MixFrames(mixer, 64);
    // The two voices add up to 0.02 + 0.2 * 0.25 * 0.8 = 0.06.
    EXPECT_FLOAT_EQ(output[0], 0.1F * 0.5F * 0.5F * 0.8F + 0.2F * 0.25F * 0.8F);
    // The click has to go before the ramp is measured, or its 0.04 would be part of the levels
    // compared below.
    mixer.Stop(click);

    // A volume change ramps across the next block (no click), then holds.
    mixer.SetVolume(effect, 1.0F);
    output = MixFrames(mixer, 100);
    const float before = 0.1F * 0.5F * 0.5F * 0.8F;
    const float after = 0.1F * 1.0F * 0.5F * 0.8F;
    // The gain moves from 0.02 to 0.04. The first sample must have left the old level but stay
    // under 0.021, a twentieth of the way; a linear ramp over 100 frames would put it near 0.0202.
    EXPECT_GT(output[0], before);
    EXPECT_LT(output[0], before + (after - before) * 0.05F);
    for (int frame = 1; frame < 100; ++frame) ASSERT_GE(output[frame * 2], output[(frame - 1) * 2]);
    // The ramp spans whatever block it falls into, here 100 frames, and has to arrive by the last
    // one so that the next block can hold the level without a step.
    EXPECT_NEAR(output[99 * 2], after, 1e-6F);
    output = MixFrames(mixer, 10);
    EXPECT_NEAR(output[0], after, 1e-6F);
    EXPECT_FLOAT_EQ(mixer.BusVolume(Bus::Effects), 0.5F);
}

TEST(Mixer, TheFinalMixIsClippedToFullScale) {
    Mixer mixer;
    for (int voice = 0; voice < 4; ++voice) mixer.Play(ConstantClip(100, 0.5F));
    // The sum is 4 * 0.5 - 0.1 = 1.9, clipped to 1.0. The negative voice tells the two ways of
    // clipping apart: limiting after each added voice could end at 1.0 - 0.1 = 0.9.
    mixer.Play(ConstantClip(100, -0.1F));
    for (const float sample : MixFrames(mixer, 50)) ASSERT_EQ(sample, 1.0F);
}

TEST(Mixer, AllVoicesBusyRefusesWithAWarningAndStaleHandlesDoNothing) {
    Mixer mixer;
    // The capture has to exist before the refused Play, whose warning it is asked for below.
    const LogCapture log;
    const VoiceHandle first = mixer.Play(CountingClip(10));
    // Together with `first` this fills each of the VoiceCount voices, so the next Play finds none
    // free.
    for (std::size_t voice = 1; voice < Mixer::VoiceCount; ++voice) ASSERT_TRUE(mixer.Play(CountingClip(10)).IsValid());
    EXPECT_FALSE(mixer.Play(CountingClip(10)).IsValid());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "voices are busy"));
    EXPECT_FALSE(mixer.Play(nullptr).IsValid());

    // 20 frames run past the end of the 10-frame clips, which frees the voices without any Stop.
    MixFrames(mixer, 20);
    EXPECT_EQ(mixer.ActiveVoiceCount(), 0U);
    // The slot of `first` is reused; the old handle must not reach the new voice.
    const VoiceHandle reused = mixer.Play(ConstantClip(1000, 0.5F));
    // The rest proves something only if the new voice sits in the old slot, hence an assertion
    // that ends the test. With equal slots, the handle must carry something more than the slot to
    // be told apart as stale.
    ASSERT_EQ(reused.slot, first.slot);
    mixer.Stop(first);
    mixer.SetVolume(first, 0.0F);
    EXPECT_TRUE(mixer.IsPlaying(reused));
    // Had the stale SetVolume reached the voice, a ramp towards zero would already have pulled the
    // first sample below 0.5.
    EXPECT_FLOAT_EQ(MixFrames(mixer, 4)[0], 0.5F);
    mixer.StopAll();
    EXPECT_EQ(mixer.ActiveVoiceCount(), 0U);
}

TEST(Mixer, TapReceivesEveryBlockOfTheFinalMixWithItsPosition) {
    Mixer mixer;
    auto tap = std::make_shared<MixTap>(4);
    // The tap holds up to four blocks until they are popped, so the mixing side does not depend on
    // how fast the consumer is.
    mixer.AddTap(tap);
    // The left channel passes 1.0 after frame 1000, so the 1500 frames compared below include
    // clipped ones: the tap has to see the mix after clipping, not before.
    mixer.Play(CountingClip(5000));
    // 1500 frames arrive as blocks of at most MixBlock::MaxFrames.
    const std::vector<float> output = MixFrames(mixer, 1500);
    MixBlock block;
    FrameCount position = 0;
    while (tap->TryPop(block)) {
        ASSERT_EQ(block.firstSamplePosition, position);
        for (FrameCount frame = 0; frame < block.frameCount; ++frame)
            ASSERT_EQ(block.samples[frame * 2], output[(position + frame) * 2]);
        position += block.frameCount;
    }
    EXPECT_EQ(position, 1500);

    // A consumer that falls behind loses whole blocks, and is told so.
    for (int round = 0; round < 6; ++round) MixFrames(mixer, 100);
    // Six blocks of 100 frames meet room for four. The new blocks are the ones dropped: the first
    // one popped still starts at 1500, where the earlier popping left off.
    EXPECT_EQ(tap->DroppedBlocks(), 2U);
    ASSERT_TRUE(tap->TryPop(block));
    EXPECT_EQ(block.firstSamplePosition, 1500);
    // Removing the tap stops new blocks but keeps those already queued. Of the four held, one was
    // popped above, so three remain and the 100 frames mixed next add none.
    mixer.RemoveTap(tap);
    MixFrames(mixer, 100);
    int waiting = 0;
    while (tap->TryPop(block)) ++waiting;
    EXPECT_EQ(waiting, 3);
}

class MixerMusicTest : public testing::Test {
protected:
    static constexpr int SongFrames = SampleRate;
    // A sawtooth from -0.5 up to just below 0.5 every 2000 frames, at half height on the right, so
    // swapped channels or a shifted position change the values. Frame 600 gives 0.3 - 0.5 = -0.2
    // on the left and -0.1 on the right.
    static double Ramp(int frame, int channel) { return (static_cast<double>(frame % 2000) / 2000.0 - 0.5) * (channel == 0 ? 1 : 0.5); }

    void SetUp() override {
        // The file must be written before the stream is made, because MusicStream opens it in its
        // constructor and throws if it is missing.
        Testing::WriteWav(song_, SampleRate, SongFrames, Ramp);
        stream_ = std::make_shared<MusicStream>(song_);
        mixer_.SetMusic(stream_);
    }

    // Mixes one block once the stream has caught up, so that the test does not race the decoder.
    std::vector<float> MixBuffered(FrameCount frames) {
        stream_->WaitUntilBuffered();
        return MixFrames(mixer_, frames);
    }

    // The order of the members matters: song_ is built from folder_, and destruction runs
    // backwards, so the mixer and the stream let go before the folder does.
    Testing::TemporaryFolder folder_;
    std::filesystem::path song_ = folder_ / "song.wav";
    std::shared_ptr<MusicStream> stream_;
    Mixer mixer_;
};

TEST_F(MixerMusicTest, MusicStartsStoppedThenPlaysTheSongOnTheMusicBus) {
    EXPECT_FALSE(mixer_.Music().playing);
    EXPECT_EQ(mixer_.Music().durationFrames, SongFrames);
    for (const float sample : MixBuffered(256)) ASSERT_EQ(sample, 0.0F);

    mixer_.SetMusicPlaying(true);
    std::vector<float> output = MixBuffered(300);
    for (int frame = 0; frame < 300; ++frame) {
        ASSERT_FLOAT_EQ(output[frame * 2], Testing::Quantised(Ramp(frame, 0))) << frame;
        ASSERT_FLOAT_EQ(output[frame * 2 + 1], Testing::Quantised(Ramp(frame, 1))) << frame;
    }
    // The 256 frames mixed while stopped do not count: the song position moves only while the
    // music plays.
    EXPECT_EQ(mixer_.Music().renderedFrame, 300);

    mixer_.SetBusVolume(Bus::Music, 0.5F);
    // These are song frames 300 to 599, so the next block starts at frame 600, where -0.2 * 0.5 =
    // -0.1 is expected.
    MixBuffered(300);  // the ramp to the new gain
    output = MixBuffered(10);
    EXPECT_FLOAT_EQ(output[0], Testing::Quantised(Ramp(600, 0)) * 0.5F);
}

TEST_F(MixerMusicTest, AudiblePositionIsTheRenderedOneLessTheLatency) {
    mixer_.SetOutputTiming(512, ClockMode::Exact);
    MixBuffered(1000);  // before the song starts
    mixer_.SetMusicPlaying(true);
    MixBuffered(200);
    // 200 rendered frames less 512 of latency would be negative; the audible position is held at 0
    // instead.
    EXPECT_EQ(mixer_.AudibleMusicFrame(), 0) << "nothing of the song heard yet";
    MixBuffered(400);
    EXPECT_EQ(mixer_.AudibleMusicFrame(), 600 - 512);
    MixBuffered(2000);
    EXPECT_EQ(mixer_.AudibleMusicFrame(), 2600 - 512);
    // The output position also counts the 1000 frames mixed before the song started: 1000 + 2600 =
    // 3600 rendered.
    EXPECT_EQ(mixer_.AudibleOutputFrame(), 3600 - 512);

    // After a seek the position starts at the target, not behind it.
    mixer_.SeekMusic(30000);
    EXPECT_EQ(mixer_.AudibleMusicFrame(), 30000);
    MixBuffered(700);
    // The latency applies again after the seek, but the result is held at the target until it is
    // covered: 700 - 512 = 188 frames past 30000.
    EXPECT_EQ(mixer_.AudibleMusicFrame(), 30000 + 700 - 512);
}

TEST_F(MixerMusicTest, SongEndsByItselfAndSeekingRevivesIt) {
    mixer_.SetMusicPlaying(true);
    mixer_.SeekMusic(SongFrames - 100);
    const std::vector<float> output = MixBuffered(300);
    EXPECT_FLOAT_EQ(output[0], Testing::Quantised(Ramp(SongFrames - 100, 0)));
    // Only 100 frames of the song were left, so frame 150 of the block lies behind its end. The
    // rendered position stops at the song's length and does not count the silence.
    EXPECT_EQ(output[150 * 2], 0.0F);
    const MusicStatus status = mixer_.Music();
    EXPECT_TRUE(status.ended);
    EXPECT_FALSE(status.playing);
    EXPECT_EQ(status.renderedFrame, SongFrames);

    mixer_.SeekMusic(0);
    // Reaching the end cleared the playing state, so the seek alone is not enough and the music
    // has to be started again.
    mixer_.SetMusicPlaying(true);
    EXPECT_TRUE(mixer_.Music().playing);
    EXPECT_FLOAT_EQ(MixBuffered(4)[2], Testing::Quantised(Ramp(1, 0)));
}

}  // namespace
}  // namespace Engine::Audio

namespace Engine::Audio {
namespace {

TEST(Mixer, StreamedVoicesPlayOnTheirBusAndLoopFromTheStart) {
    const Testing::TemporaryFolder folder;
    constexpr int Frames = 1000;
    const auto ramp = [](int frame, int) { return frame / 2000.0; };
    Testing::WriteWav(folder / "menu.wav", SampleRate, Frames, ramp);
    Mixer mixer;
    mixer.SetBusVolume(Bus::Music, 0.5F);
    // A stream keeps its own read position, so each voice gets a stream of its own, although both
    // read the same file.
    auto looping = std::make_shared<MusicStream>(folder / "menu.wav");
    auto once = std::make_shared<MusicStream>(folder / "menu.wav");
    const VoiceHandle loop = mixer.PlayStream(looping, {.bus = Bus::Music, .looping = Looping::Yes});
    const VoiceHandle single = mixer.PlayStream(once, {.bus = Bus::Interface});
    const auto mixBuffered = [&](FrameCount frames) {
        looping->WaitUntilBuffered();
        once->WaitUntilBuffered();
        return MixFrames(mixer, frames);
    };
    std::vector<float> output = mixBuffered(Frames);
    // The Music bus adds 0.5 and the Interface bus 1.0, hence 1.5 times the ramp. The peak of
    // 0.4995 * 1.5 = 0.75 stays below clipping.
    for (int frame = 0; frame < Frames; frame += 37)
        ASSERT_FLOAT_EQ(output[frame * 2], Testing::Quantised(ramp(frame, 0)) * 1.5F) << frame;

    // Both run out in the next block: one starts over, the other ends and frees its voice.
    mixBuffered(16);
    EXPECT_TRUE(mixer.IsPlaying(loop));
    EXPECT_FALSE(mixer.IsPlaying(single));
    // The loop starts with ramp frame 0 here, not frame 16: the short block before was spent on
    // finding the end and rewinding.
    output = mixBuffered(100);
    for (int frame = 0; frame < 100; ++frame)
        ASSERT_FLOAT_EQ(output[frame * 2], Testing::Quantised(ramp(frame, 0)) * 0.5F) << "loop frame " << frame;

    mixer.SeekVoice(loop, 900);
    EXPECT_FLOAT_EQ(mixBuffered(1)[0], Testing::Quantised(ramp(900, 0)) * 0.5F);
    mixer.Stop(loop);
    EXPECT_FALSE(mixer.IsPlaying(loop));
    EXPECT_FALSE(mixer.PlayStream(nullptr).IsValid());
}

}  // namespace
}  // namespace Engine::Audio
