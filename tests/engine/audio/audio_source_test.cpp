// Audio sources on a hand-mixed mixer: the sound really reaches the mix, Play restarts while one-shots
// add voices, the set time seeks or sets where Play starts, and a source holds one fade at a time.
#include "engine/audio/audio_source.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "engine/log.h"
#include "engine/reflection.h"
#include "engine/world.h"

namespace Engine::Audio {
namespace {

constexpr FrameCount ClipFrames = SampleRate;  // one second

// A one-second clip whose every sample is its own position in the clip (0 .. 1), so the first mixed
// sample tells where playback started.
std::shared_ptr<const AudioClip> RampClip() {
    std::vector<float> samples(static_cast<std::size_t>(ClipFrames) * ChannelCount);
    for (FrameCount frame = 0; frame < ClipFrames; ++frame)
        for (std::size_t channel = 0; channel < ChannelCount; ++channel)
            samples[static_cast<std::size_t>(frame) * ChannelCount + channel] = static_cast<float>(frame) / ClipFrames;
    return AudioClip::FromSamples(std::move(samples));
}

class AudioSourceTest : public testing::Test {
protected:
    void SetUp() override { AudioSource::SetDefaultMixer(&mixer); }
    void TearDown() override { AudioSource::SetDefaultMixer(nullptr); }

    AudioSource& MakeSource() {
        auto& source = world.CreateNode("Sound").AddComponent<AudioSource>();
        source.SetClip(RampClip());
        return source;
    }
    // The first frame of the next mixed block (left channel).
    float MixFirstSample() {
        std::vector<float> block(64 * ChannelCount);
        mixer.Mix(block);
        return block[0];
    }

    Mixer mixer;
    World world;
};

TEST_F(AudioSourceTest, ThePlayedClipIsInTheMix) {
    AudioSource& source = MakeSource();
    auto tap = std::make_shared<MixTap>();
    mixer.AddTap(tap);
    source.SetTime(0.5);
    source.Play();
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_NEAR(MixFirstSample(), 0.5f, 0.01f);
    MixBlock block;
    ASSERT_TRUE(tap->TryPop(block));
    EXPECT_GT(std::fabs(block.samples[0]), 0.4f);
    mixer.RemoveTap(tap);
}

TEST_F(AudioSourceTest, PlayRestartsAndOneShotsAddVoices) {
    AudioSource& source = MakeSource();
    source.Play();
    source.Play();
    EXPECT_EQ(mixer.ActiveVoiceCount(), 1u);
    source.PlayOneShot();
    source.PlayOneShot();
    EXPECT_EQ(mixer.ActiveVoiceCount(), 3u);
    source.Stop();
    EXPECT_EQ(mixer.ActiveVoiceCount(), 0u);
    EXPECT_FALSE(source.IsPlaying());
}

TEST_F(AudioSourceTest, TheTimeSeeksAPlayingVoiceOrSetsWherePlayStarts) {
    AudioSource& source = MakeSource();
    source.SetTime(0.25);
    EXPECT_DOUBLE_EQ(source.Time(), 0.25);
    source.Play();
    EXPECT_NEAR(MixFirstSample(), 0.25f, 0.01f);
    source.SetTime(0.75);
    EXPECT_NEAR(source.Time(), 0.75, 1e-3);
    EXPECT_NEAR(MixFirstSample(), 0.75f, 0.01f);
    source.Stop();
    source.Play();  // from the set time again
    EXPECT_NEAR(MixFirstSample(), 0.75f, 0.01f);
}

TEST_F(AudioSourceTest, OneFadePerSourceAndPlayCancelsIt) {
    AudioSource& source = MakeSource();
    source.loop = true;
    source.volume = 0.8f;
    source.Play();
    source.FadeOut(1.0);
    for (int frame = 0; frame < 30; ++frame) world.Step(1.0 / 60.0);
    EXPECT_NEAR(source.volume, 0.4f, 0.02f);
    // A second fade starts from the resting volume, not the lowered one.
    source.FadeOut(1.0);
    EXPECT_FLOAT_EQ(source.volume, 0.8f);
    for (int frame = 0; frame < 70; ++frame) world.Step(1.0 / 60.0);
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_FLOAT_EQ(source.volume, 0.8f) << "a finished fade restores the resting volume";

    // Played again during a fade-out: the fade is gone and the sound keeps playing.
    source.Play();
    source.FadeOut(0.5);
    for (int frame = 0; frame < 10; ++frame) world.Step(1.0 / 60.0);
    source.Play();
    EXPECT_FALSE(source.IsFading());
    EXPECT_FLOAT_EQ(source.volume, 0.8f);
    for (int frame = 0; frame < 60; ++frame) world.Step(1.0 / 60.0);
    EXPECT_TRUE(source.IsPlaying());
}

TEST_F(AudioSourceTest, AClipThatDoesNotDecodeIsAnErrorAndSilence) {
    LogCapture log;
    auto& source = world.CreateNode("Broken").AddComponent<AudioSource>();
    source.clip = "sounds/no-such-sound.ogg";
    world.Step(1.0 / 60.0);
    source.Play();
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Broken"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no-such-sound.ogg"));
}

TEST_F(AudioSourceTest, AnUnknownBusFailsTheFieldsNamingIt) {
    RegisterAudioComponents();
    auto& source = world.CreateNode("Sound").AddComponent<AudioSource>();
    try {
        ReadFields(source, {{"bus", "Loud"}});
        FAIL() << "an unknown bus was accepted";
    } catch (const std::exception& error) {
        EXPECT_NE(std::string(error.what()).find("bus"), std::string::npos) << error.what();
        EXPECT_NE(std::string(error.what()).find("Loud"), std::string::npos) << error.what();
    }
    ReadFields(source, {{"bus", "Interface"}});
    EXPECT_EQ(source.bus, Bus::Interface);
}

}  // namespace
}  // namespace Engine::Audio
