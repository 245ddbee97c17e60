/*
 * Tests video playback against small clips whose colour tells which image is shown. A test opens a
 * clip on a player in a world, moves the clock by hand with Advance, and compares the image, the
 * time, the events and the mixer's voices. Whether Advance waits for the decoder is a setting
 * shared by all players: the fixture turns waiting on so that each step gives an exact image, and
 * off again afterwards. One test plays without waiting, as a running game would.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "engine/audio/mixer.h"
#include "engine/media/media_player.h"
#include "engine/render/texture.h"
#include "engine/world.h"
#include "support/camera_test_media.h"

using namespace Engine;
using namespace Engine::Media;

namespace {

// Clips made once per test binary: 64 × 48, 10 fps, 2 s; image N has red = 12 × N, so the picture
// tells which image is up. One with a 440 Hz tone, one silent, and two broken files.
struct Clips {
    std::filesystem::path withSound, silent, notAVideo, truncated;
};

const Clips& TestClips() {
    // Built on the first call and kept until the program ends, so the encoding is paid for once.
    // The tests share these files and must not change them.
    static const Clips clips = [] {
        const auto& folder = CameraTesting::TestMedia().folder;
        Clips made{folder / "counter-sound.mp4", folder / "counter-silent.mp4", folder / "not-a-video.mp4", folder / "truncated.mp4"};
        const std::string picture = "-f lavfi -i \"color=black:s=64x48:r=10:d=2,format=rgb24,geq=r='12*N':g=128:b=0\" ";
        // A key frame comes at least every 5 images, so a seek to image 12 has to decode forward
        // from an earlier one. These options belong to the output and must follow both inputs,
        // which is why the tone is inserted before them.
        const std::string encode = "-c:v libx264 -pix_fmt yuv420p -g 5 -crf 10 ";
        CameraTesting::MakeMediaFile(picture + "-f lavfi -i sine=frequency=440:duration=2:sample_rate=48000 " + encode + "-c:a aac -shortest",
                                     made.withSound);
        CameraTesting::MakeMediaFile(picture + encode, made.silent);
        CameraTesting::WriteMediaFile("this is not a video", made.notAVideo);
        // The first third of the file: its index (written last) is missing.
        std::ifstream whole(made.withSound, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(whole)), std::istreambuf_iterator<char>());
        CameraTesting::WriteMediaFile(bytes.substr(0, bytes.size() / 3), made.truncated);
        return made;
    }();
    return clips;
}

// The image number the picture shows (red = 12 × N, give or take the codec).
int ShownImage(const MediaPlayer& player) {
    const auto texture = player.GetTexture();
    // No image number is negative, so -1 fails a comparison with any expected image.
    if (!texture) return -1;
    // Takes the red value at the centre. Images are 12 steps apart, so rounding forgives an error
    // of up to 5: a red of 41 still gives image 3. The last image, 19, has red 228 and stays
    // within a byte.
    const std::uint8_t red = texture->Pixels().Pixel(texture->Width() / 2, texture->Height() / 2)[0];
    return static_cast<int>(std::lround(red / 12.0));
}

class MediaPlayerTest : public ::testing::Test {
protected:
    void SetUp() override { MediaPlayer::SetFrameWait(FrameWait::Yes); }
    void TearDown() override { MediaPlayer::SetFrameWait(FrameWait::No); }

    // A player on a node of the world, counting its events.
    MediaPlayer& MakePlayer() {
        // Each call adds another node and player, and the earlier ones stay in the world. All of
        // them report to the same counters, so a test with several players resets the counters it
        // compares.
        Node& node = world.CreateNode("Video");
        MediaPlayer& player = node.AddComponent<MediaPlayer>();
        player.SetMixer(&mixer);
        player.FirstFrameReady.Subscribe([this] { ++firstFrames; });
        player.Finished.Subscribe([this] { ++finishes; });
        player.ErrorOccurred.Subscribe([this](const std::string& error) { errors.push_back(error); });
        return player;
    }

    World world;
    Audio::Mixer mixer;
    int firstFrames = 0;
    int finishes = 0;
    std::vector<std::string> errors;
};

TEST_F(MediaPlayerTest, PlaysEachImageAtItsTimeThenFinishesOnce) {
    const struct {
        const char* what;
        std::filesystem::path file;
        bool sound;
    } cases[] = {{"with sound", TestClips().withSound, true}, {"silent", TestClips().silent, false}};
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.what);
        firstFrames = finishes = 0;
        MediaPlayer& player = MakePlayer();
        // Open returns before there is a picture. The Advance(0) that follows brings up the first
        // image without moving the clock.
        player.Open(entry.file, Autoplay::Yes);
        EXPECT_EQ(player.GetTexture(), nullptr);
        player.Advance(0);
        ASSERT_TRUE(player.IsReady()) << player.Error();
        EXPECT_EQ(firstFrames, 1);
        EXPECT_EQ(player.HasSound(), entry.sound);
        EXPECT_NEAR(player.Duration(), 2.0, 0.05);
        ASSERT_NE(player.GetTexture(), nullptr);
        EXPECT_EQ(player.GetTexture()->Width(), 64);
        EXPECT_EQ(ShownImage(player), 0);
        // Steps of 50 ms: each image is up for two steps, in order, none skipped.
        for (int step = 1; step < 40; ++step) {
            player.Advance(0.05);
            // At 10 images a second, step 1 (0.05 s) still shows image 0, step 2 (0.10 s) shows
            // image 1, and step 39 (1.95 s) shows image 19, the last.
            ASSERT_EQ(ShownImage(player), step / 2) << "step " << step;
            EXPECT_EQ(player.Frame(), step / 2);
        }
        EXPECT_EQ(finishes, 0);
        // The first of these steps reaches the end at 2.0 s. The second allows for rounding in the
        // summed steps and shows that the end is not reported twice.
        player.Advance(0.05);
        player.Advance(0.05);
        EXPECT_EQ(finishes, 1);
        EXPECT_TRUE(player.HasFinished());
        EXPECT_FALSE(player.IsPlaying());
        EXPECT_EQ(ShownImage(player), 19);
        EXPECT_EQ(firstFrames, 1);
        EXPECT_TRUE(errors.empty());
    }
}

TEST_F(MediaPlayerTest, PausesSeeksAndPlaysAgainFromTheStart) {
    MediaPlayer& player = MakePlayer();
    player.Open(TestClips().silent, Autoplay::No);
    // Without autoplay the first image is still shown, but the half second is not added to the
    // clock.
    player.Advance(0.5);
    EXPECT_EQ(ShownImage(player), 0);
    EXPECT_EQ(player.Time(), 0.0) << "a paused player's clock stands";
    player.Play();
    player.Advance(0.3);
    EXPECT_EQ(ShownImage(player), 3);
    player.Pause();
    player.Advance(1.0);
    EXPECT_EQ(ShownImage(player), 3);
    EXPECT_NEAR(player.Time(), 0.3, 1e-9);

    // Targets outside the clip are moved to its nearest end: -3 becomes 0, and 9 becomes the
    // length of 2.0 s with the last image still up.
    const struct {
        const char* what;
        double target;
        double time;
        int image;
    } seeks[] = {
        {"forward between key frames", 1.25, 1.25, 12},
        {"back", 0.4, 0.4, 4},
        {"before the start", -3, 0, 0},
        {"past the end", 9, 2.0, 19},
    };
    for (const auto& seek : seeks) {
        SCOPED_TRACE(seek.what);
        // The player is paused throughout this loop, so a seek has to change the picture without
        // playing; Advance(0) fetches the new image.
        player.Seek(seek.target);
        player.Advance(0);
        EXPECT_NEAR(player.Time(), seek.time, 0.05);
        EXPECT_EQ(ShownImage(player), seek.image);
    }
    // The last seek left the clock at the end, so there is nothing left to play and the next step
    // finishes. A Play after that finish goes back to image 0.
    player.Play();
    player.Advance(0.05);
    EXPECT_EQ(finishes, 1) << "playing from the end finishes at once";
    player.Play();
    player.Advance(0);
    EXPECT_EQ(ShownImage(player), 0) << "play after the end starts again";
    player.Advance(0.5);
    EXPECT_EQ(ShownImage(player), 5);
    // Ready is reported once for an opened file; seeking and starting again do not repeat it.
    EXPECT_EQ(firstFrames, 1);
}

TEST_F(MediaPlayerTest, SoundPlaysWithThePictureAndStopsWithIt) {
    MediaPlayer& player = MakePlayer();
    player.Open(TestClips().withSound, Autoplay::Yes);
    EXPECT_EQ(mixer.ActiveVoiceCount(), 0u);
    player.Advance(0);
    ASSERT_TRUE(player.HasSound());
    EXPECT_EQ(mixer.ActiveVoiceCount(), 1u) << "the sound starts with the first image";
    // Room for 4800 frames of two samples each.
    std::vector<float> block(4800 * 2);
    float loudest = 0;
    // The stream decodes ahead on its own thread; mix until the tone arrives (the deadline only bounds
    // a broken run: a loaded machine may take seconds).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (loudest < 0.1f && std::chrono::steady_clock::now() < deadline) {
        mixer.Mix(block);
        for (const float sample : block) loudest = std::max(loudest, std::abs(sample));
        // Gives the decoding thread time to run; mixing without a pause would mostly produce
        // silence.
        if (loudest < 0.1f) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_GT(loudest, 0.1f);
    // Pausing takes the voice out of the mixer rather than muting it, and Play puts one back.
    player.Pause();
    EXPECT_EQ(mixer.ActiveVoiceCount(), 0u);
    player.Play();
    EXPECT_EQ(mixer.ActiveVoiceCount(), 1u);
    player.Close();
    EXPECT_EQ(mixer.ActiveVoiceCount(), 0u);
    EXPECT_EQ(player.GetTexture(), nullptr);
}

TEST_F(MediaPlayerTest, WithSoundThePictureWaitsForTheOutputLatency) {
    // 0.2 s between mixing and hearing: the image shown is the one of the sound heard, 0.2 s behind
    // the clock; a silent clip has nothing to wait for.
    mixer.SetOutputTiming(Audio::SampleRate / 5, Audio::ClockMode::Exact);
    const struct {
        const char* what;
        std::filesystem::path file;
        // With sound, the clock at 1.0 s less 0.2 s of latency gives 0.8 s, which is image 8. The
        // silent clip shows image 10.
        int imageAtOneSecond;
    } cases[] = {{"with sound", TestClips().withSound, 8}, {"silent", TestClips().silent, 10}};
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.what);
        MediaPlayer& player = MakePlayer();
        player.Open(entry.file, Autoplay::Yes);
        player.Advance(0);
        for (int step = 0; step < 10; ++step) player.Advance(0.1);
        EXPECT_NEAR(player.Time(), 1.0, 1e-9);
        EXPECT_EQ(ShownImage(player), entry.imageAtOneSecond);
        // The clip with sound needs 2.0 s plus the 0.2 s of latency, so 12 steps beyond the first
        // ten, and the silent one needs 10. The limit of 14 leaves a little room and stops a
        // player that never finishes.
        for (int step = 0; step < 14 && !player.HasFinished(); ++step) player.Advance(0.1);
        EXPECT_TRUE(player.HasFinished()) << "the end comes once the last image is up for its time";
        EXPECT_EQ(ShownImage(player), 19);
        player.Close();
    }
}

TEST_F(MediaPlayerTest, BrokenFilesReportAnErrorNamingTheFile) {
    const struct {
        const char* what;
        std::filesystem::path file;
    } cases[] = {
        {"missing", TestClips().silent.parent_path() / "no-such-video.mp4"},
        {"not a video", TestClips().notAVideo},
        {"truncated", TestClips().truncated},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.what);
        errors.clear();
        MediaPlayer& player = MakePlayer();
        player.Open(entry.file, Autoplay::Yes);
        player.Advance(0.1);
        // A second step after the failure must not report it again, which the count of one error
        // checks.
        player.Advance(0.1);
        ASSERT_EQ(errors.size(), 1u) << "reported once";
        EXPECT_NE(errors[0].find(entry.file.filename().string()), std::string::npos) << errors[0];
        EXPECT_TRUE(player.HasError());
        EXPECT_FALSE(player.IsReady());
        EXPECT_EQ(player.GetTexture(), nullptr);
        // After an error these calls must do nothing: no playing, no first image and no voice in
        // the mixer.
        player.Play();
        player.Seek(1);
        player.Advance(0.1);
        EXPECT_FALSE(player.IsPlaying());
        EXPECT_EQ(firstFrames, 0);
        EXPECT_EQ(mixer.ActiveVoiceCount(), 0u);
        // The same player opens a good file afterwards.
        player.Open(TestClips().silent, Autoplay::Yes);
        player.Advance(0);
        EXPECT_TRUE(player.IsReady());
        // The good file has just raised the counter, and the next row expects it to be 0 while its
        // own file fails.
        firstFrames = 0;
        player.Close();
    }
}

TEST_F(MediaPlayerTest, RealTimePlayNeverWaitsForTheDecoder) {
    MediaPlayer::SetFrameWait(FrameWait::No);
    MediaPlayer& player = MakePlayer();
    player.Open(TestClips().silent, Autoplay::Yes);
    // The first call returns while the worker is still opening; the picture comes a few frames later
    // (seconds on a loaded machine: the deadline is generous, the loop ends with the first image).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // An error ends the loop as well, so a failed open shows its message at once instead of using
    // up the deadline.
    while (!player.IsReady() && !player.HasError() && std::chrono::steady_clock::now() < deadline) {
        player.Advance(1.0 / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(player.IsReady()) << player.Error();
    EXPECT_EQ(firstFrames, 1);
}

}  // namespace
