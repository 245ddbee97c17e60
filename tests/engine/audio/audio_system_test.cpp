// The output path without a sound card: a driver that cannot open falls back to SDL's dummy
// driver with one notice, the device pulls the mix, and the world's frame loop drives the player.
#include "engine/audio/audio_system.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/log.h"
#include "engine/world.h"
#include "test_audio_files.h"

namespace Engine::Audio {
namespace {

// Points SDL at a driver that does not exist, as on a machine without sound.
class NoSoundCard {
public:
    NoSoundCard() { setenv("SDL_AUDIODRIVER", "no-such-driver", 1); }
    ~NoSoundCard() { unsetenv("SDL_AUDIODRIVER"); }
};

template <typename Condition>
bool WaitFor(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

TEST(AudioSystem, WithoutASoundCardRunsOnTheDummyDriverAndDrivesThePlayerEachFrame) {
    const NoSoundCard noSoundCard;
    const LogCapture log;
    World world;
    AudioSystem audio(world);
    EXPECT_TRUE(audio.Device().IsDummy());
    EXPECT_LE(audio.Device().BufferFrames(), 512);
    EXPECT_EQ(audio.GetMixer().OutputClockMode(), ClockMode::Interpolated);
    EXPECT_EQ(audio.GetMixer().OutputLatencyFrames(), audio.Device().LatencyFrames());
    int notices = 0;
    for (const std::string& line : log.Texts(LogLevel::Warning)) notices += line.find("No sound card found") != std::string::npos;
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(&AudioSystem::Current(), &audio);

    // The device's thread pulls the mix by itself.
    EXPECT_TRUE(WaitFor([&] { return audio.GetMixer().MixedFrames() >= 4 * 512; }));

    // The frame loop updates the player: a short song plays to its end in real time.
    const Testing::TemporaryFolder folder;
    Testing::WriteWav(folder / "blip.wav", SampleRate, SampleRate / 5, [](int, int) { return 0.1; });
    std::vector<std::int32_t> beats;
    audio.MusicPlayer().Load(std::make_shared<const Choreography>(
        std::vector<EventTrack>{EventTrack("BeatPulse", {{0, 0}, {4800, 4800}, {9599, 9599}})}, 48000, folder / "blip.wav"));
    audio.MusicPlayer().RegisterHandler("BeatPulse", [&](const TrackEvent& event) { beats.push_back(event.StartSample()); });
    audio.MusicPlayer().Play();
    EXPECT_TRUE(WaitFor([&] {
        world.Step(1.0 / 60.0);
        return !audio.MusicPlayer().IsPlaying();
    }));
    EXPECT_EQ(audio.MusicPlayer().SampleTime(), SampleRate / 5);
    EXPECT_EQ(beats, (std::vector<std::int32_t>{0, 4800, 9599}));
}

// A removed output (a headset unplugged) is reported on the main thread and the default output is
// opened again, so the mix goes on.
TEST(AudioSystem, ReopensTheDefaultOutputWhenTheOpenOneIsRemoved) {
    const NoSoundCard noSoundCard;
    World world;
    AudioSystem audio(world);
    int lost = 0;
    const ScopedSubscription watch(audio.OutputLost, [&] { ++lost; });
    // Another device's removal, and a capture device's, are not ours.
    for (const auto& [which, capture] : {std::pair{audio.Device().Id() + 100, 0}, std::pair{audio.Device().Id(), 1}}) {
        SDL_Event other{};
        other.type = SDL_AUDIODEVICEREMOVED;
        other.adevice.which = which;
        other.adevice.iscapture = static_cast<Uint8>(capture);
        SDL_PushEvent(&other);
    }
    SDL_Event removed{};
    removed.type = SDL_AUDIODEVICEREMOVED;
    removed.adevice.which = audio.Device().Id();
    SDL_PushEvent(&removed);
    world.Step(1.0 / 60.0);
    EXPECT_EQ(lost, 1);
    ASSERT_TRUE(audio.HasDevice());
    const FrameCount mixed = audio.GetMixer().MixedFrames();
    EXPECT_TRUE(WaitFor([&] { return audio.GetMixer().MixedFrames() >= mixed + 4 * 512; }));
}

}  // namespace
}  // namespace Engine::Audio

namespace {

// Headless runs: the frame loop mixes exactly the frames of each step, carrying fractions over.
TEST(AudioSystemSteppedTest, MixesTheFramesOfEachStepWithoutADevice) {
    Engine::World world;
    Engine::Audio::AudioSystem audio(world, Engine::Audio::AudioClock::Stepped);
    EXPECT_FALSE(audio.HasDevice());
    for (int i = 0; i < 120; ++i) world.Step(1.0 / 60);
    EXPECT_EQ(audio.GetMixer().MixedFrames(), 2 * Engine::Audio::SampleRate);
    for (int i = 0; i < 7; ++i) world.Step(1.0 / 144);
    EXPECT_NEAR(static_cast<double>(audio.GetMixer().MixedFrames()), 2.0 * 48000 + 7.0 * 48000 / 144, 1.0);
}

}  // namespace
