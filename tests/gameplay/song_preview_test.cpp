// The song preview on a manual audio clock: the device's blocks are mixed by hand, then the player
// and the world step, as the frame loop does. No sound card, no display.
#include "gameplay/song_preview.h"

#include <gtest/gtest.h>

#include "support/temporary_folder.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/audio/choreography.h"
#include "engine/audio/mixer.h"
#include "engine/audio/music_event_player.h"
#include "engine/event.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/render/register.h"
#include "engine/world.h"
#include "gameplay/data/song_data.h"
#include "core/game_configuration.h"

namespace Kinetra::Gameplay {
namespace {

using Engine::Audio::Choreography;
using Engine::Audio::EventTrack;
using Engine::Audio::TrackEvent;

constexpr int Rate = Engine::Audio::SampleRate;
constexpr Engine::Audio::FrameCount Latency = 512;
// 800 × 60 gives 48000 samples a second; the sample positions written out below, such as 72000 for
// 1.5 seconds, rest on that rate too.
constexpr Engine::Audio::FrameCount FrameStep = 800;  // one display frame at 60 Hz
constexpr int SongSamples = 3 * Rate;
// This puts beats at 24000, 48000, 72000, 96000 and 120000. A sixth would fall on 144000, the
// song's end, which is why BeatsUpTo stops its input at 143999 and never returns more than 5.
constexpr int BeatSpacing = Rate / 2;  // 120 beats a minute

// Beats heard by a sample: one every BeatSpacing from BeatSpacing on, none at the song's end.
std::int64_t BeatsUpTo(std::int64_t sample) { return std::min<std::int64_t>(sample, SongSamples - 1) / BeatSpacing; }

// Silent 16-bit stereo PCM: the preview only needs the song's clock.
void WriteSilentWav(const std::filesystem::path& file, int frames) {
    std::ofstream out(file, std::ios::binary);
    // WAV numbers are stored lowest byte first, so the value is shifted out byte by byte and the
    // result doesn't depend on the machine's own byte order.
    const auto put = [&](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
    };
    // One frame is two channels of two bytes each, so the three-second song has 144000 × 4 =
    // 576000 bytes of data.
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(frames) * 4;
    out.write("RIFF", 4);
    // The RIFF size leaves out the first eight bytes of the file: 36 bytes of remaining header
    // plus the data.
    put(36 + dataBytes, 4);
    out.write("WAVEfmt ", 8);
    // The byte rate and the block size both follow from four bytes a frame; they must change
    // together with the channel count or sample width.
    put(16, 4), put(1, 2), put(2, 2), put(Rate, 4), put(Rate * 4, 4), put(4, 2), put(16, 2);
    out.write("data", 4);
    put(dataBytes, 4);
    for (std::uint32_t i = 0; i < dataBytes; ++i) out.put(0);
}

using KinetraTesting::TemporaryFolder;

// Holds a silent song with known events, and the mixer and player that run it. A test calls
// MakePreview, usually UseSong, and then Frame as often as it needs. Song time moves on only
// through the blocks mixed in Frame, so results don't depend on how fast the machine is.
class SongPreviewTest : public testing::Test {
protected:
    void SetUp() override {
        mixer_.SetOutputTiming(Latency, Engine::Audio::ClockMode::Exact);
        WriteSilentWav(folder_.Path() / "song.wav", SongSamples);
        std::vector<TrackEvent> beats;
        // Each beat starts and ends on the same sample. None lies at 0, so the song opens with a
        // stretch in which the pulse must be at rest.
        for (int start = BeatSpacing; start < SongSamples; start += BeatSpacing) beats.emplace_back(start, start);
        song_.displayName = "Test Song";
        song_.artist = "Test Band";
        song_.folder = folder_.Path();
        // Section ends are inclusive: 47999 is followed by 48000, so each sample of the song
        // belongs to exactly one section. Instructions are single points in time.
        song_.songChoreography = std::make_shared<const Choreography>(
            std::vector<EventTrack>{
                EventTrack("BeatPulse", beats),
                EventTrack("SongSections", {{0, 47999, "Intro"}, {48000, 95999, "Verse"}, {96000, SongSamples - 1, "Chorus"}}),
                EventTrack("GameInstructions", {{10000, 10000, "Start_Recording"},
                                                {30000, 30000, "Start_CashGrab"},
                                                {50000, 50000, "Pause_Recording"},
                                                {70000, 70000, "End_CashGrab"},
                                                {90000, 90000, "Start_Twisted"},
                                                {130000, 130000, "End_Gameplay"}}),
                EventTrack("GameInstructions_HandsOnly", {{20000, 20000, "Start_Twisted"}}),
            },
            Rate, folder_.Path() / "song.wav");
    }

    // The screen with every widget it fills, on a fresh scene.
    SongPreview& MakePreview() {
        Engine::Scene& scene = world_.CreateScene("Preview");
        Engine::Node& root = world_.CreateNode("Preview", scene);
        const auto label = [&](const char* name) { return &world_.CreateNode(name, &root).AddComponent<Engine::Text>(); };
        pulse_ = &world_.CreateNode("Pulse", &root).AddComponent<Engine::Image>();
        // Set before the preview is added, so the colour it has to return to between beats is
        // already in place.
        pulse_->color = RestColor;
        progress_ = &world_.CreateNode("Progress", &root).AddComponent<Engine::Image>();
        title_ = label("Title");
        artist_ = label("Artist");
        section_ = label("Section");
        instruction_ = label("Instruction");
        time_ = label("Time");
        SongPreview& preview = root.AddComponent<SongPreview>();
        preview.beatPulse = pulse_;
        preview.progressBar = progress_;
        preview.titleLabel = title_;
        preview.artistLabel = artist_;
        preview.sectionLabel = section_;
        preview.instructionLabel = instruction_;
        preview.timeLabel = time_;
        preview.pulseColor = Engine::Color::White();
        // The preview must use the player that Frame feeds, because the tests compare its widgets
        // with this player's SampleTime.
        preview.UsePlayer(player_);
        return preview;
    }

    // One display frame: the device takes its block, then the frame loop runs.
    void Frame() {
        std::vector<float> output(static_cast<std::size_t>(FrameStep) * Engine::Audio::ChannelCount);
        // Waits for the song's data before taking a block; otherwise the mix could run ahead of
        // the loading and the outcome would vary from run to run.
        player_.WaitUntilBuffered();
        mixer_.Mix(output);
        // The player is updated before the world steps, so the widgets are checked against the
        // song time of this same frame.
        player_.Update();
        world_.Step(1.0 / 60.0);
    }

    // Its green of 0.2 is far from the 1.0 of the white pulse colour, so the green channel alone
    // tells the two apart.
    static constexpr Engine::Color RestColor{0.9f, 0.2f, 0.5f, 1.0f};

    // Members are destroyed in reverse order, so the folder with the WAV file outlives the player
    // that reads from it.
    TemporaryFolder folder_;
    SongData song_;
    Engine::Audio::Mixer mixer_;
    // Built on mixer_, so it must stay declared after it.
    Engine::Audio::MusicEventPlayer player_{mixer_};
    // Declared last so that the screen is torn down while the player still exists.
    Engine::World world_;
    // These pointers are borrowed from nodes that world_ owns. MakePreview replaces them on each
    // call, and they dangle once the preview's node is destroyed.
    Engine::Image* pulse_ = nullptr;
    Engine::Image* progress_ = nullptr;
    Engine::Text* title_ = nullptr;
    Engine::Text* artist_ = nullptr;
    Engine::Text* section_ = nullptr;
    Engine::Text* instruction_ = nullptr;
    Engine::Text* time_ = nullptr;
};

TEST_F(SongPreviewTest, PulsesOnEachBeatAndRestsBetweenBeats) {
    SongPreview& preview = MakePreview();
    preview.UseSong(song_);
    Frame();
    ASSERT_TRUE(player_.IsPlaying());
    EXPECT_EQ(title_->text, "Test Song");
    EXPECT_EQ(artist_->text, "Test Band");

    // The position after the starting frame is the reference for spotting the first beat.
    std::int64_t previous = player_.SampleTime();
    int onBeatFrames = 0;
    int restFrames = 0;
    while (true) {
        Frame();
        // The frame that heard the end started the song again.
        if (preview.Loops() > 0) break;
        const std::int64_t now = player_.SampleTime();
        const std::int64_t beatsSoFar = BeatsUpTo(now);
        ASSERT_EQ(preview.BeatCount(), beatsSoFar) << "at sample " << now;
        // Samples since the latest beat: at 48800, two beats have passed and 48800 - 2 × 24000
        // leaves 800.
        const std::int64_t sinceBeat = now - beatsSoFar * BeatSpacing;
        const float scale = pulse_->GetNode().LocalScale().x;
        EXPECT_FLOAT_EQ(scale, preview.CurrentPulse());
        // A frame covers 800 samples and beats are 24000 apart, so the count can rise by one at
        // most. The frame may land shortly after the beat, when the pulse has begun to fade, hence
        // limits a little under the peak.
        if (beatsSoFar != BeatsUpTo(previous)) {
            // The first frame that hears a beat: nearly the full pulse, and the beat's colour.
            ++onBeatFrames;
            EXPECT_GT(scale, 1.3f) << "at sample " << now;
            EXPECT_GT(pulse_->color.g, 0.85f);
        } else if (beatsSoFar == 0 || sinceBeat >= static_cast<std::int64_t>(preview.pulseSeconds * Rate)) {
            ++restFrames;
            EXPECT_FLOAT_EQ(scale, 1.0f) << "at sample " << now;
            EXPECT_EQ(pulse_->color, RestColor);
        } else {
            // Still fading: larger than at rest, but already below the peak.
            EXPECT_GT(scale, 1.0f);
            EXPECT_LT(scale, preview.pulseScale);
        }
        previous = now;
    }
    // 144000 / 24000 - 1 = 5, as no beat falls on the end.
    EXPECT_EQ(onBeatFrames, SongSamples / BeatSpacing - 1);
    // Makes sure the resting branch really ran, and for more frames than the beats took.
    EXPECT_GT(restFrames, onBeatFrames);
}

TEST_F(SongPreviewTest, ShowsSectionsInstructionsAndProgressInOrder) {
    SongPreview& preview = MakePreview();
    preview.UseSong(song_);
    std::vector<std::string> sections;
    std::vector<std::string> instructions;
    float lastProgress = 0;
    Frame();
    while (true) {
        Frame();
        if (preview.Loops() > 0) break;
        // A text is recorded only when it changes, so the lists hold the order of what was shown,
        // and a wrong text lasting a single frame would still turn up in them.
        if (sections.empty() || sections.back() != section_->text) sections.push_back(section_->text);
        // The hands-only track starts its phase at 20000, before the cash grab at 30000, so
        // listening to it would put "Twisted!" first in this list.
        if (instructions.empty() || instructions.back() != instruction_->text) instructions.push_back(instruction_->text);
        EXPECT_EQ(section_->text, preview.CurrentSection());
        // Progress is the share of the song already heard: sample 72000 of 144000 gives 0.5.
        const float expected = static_cast<float>(player_.SampleTime()) / SongSamples;
        EXPECT_NEAR(progress_->fillAmount, expected, 1e-4f);
        EXPECT_GE(progress_->fillAmount, lastProgress);
        lastProgress = progress_->fillAmount;
        // The label shows whole seconds, so it must read 0:01 throughout samples 48000 to 95999.
        if (player_.SampleTime() >= Rate && player_.SampleTime() < 2 * Rate) {
            EXPECT_EQ(time_->text, "0:01 / 0:03");
        }
    }
    EXPECT_EQ(sections, (std::vector<std::string>{"Intro", "Verse", "Chorus"}));
    // Only call-outs reach the screen: an ended phase clears it, recording and the end of play leave
    // it; the hands-only track is not the one shown.
    EXPECT_EQ(instructions, (std::vector<std::string>{"", "Cash grab!", "", "Twisted!"}));
    // The last frame of the song shows it complete before it goes round.
    EXPECT_FLOAT_EQ(progress_->fillAmount, 1.0f);
    // Read after the frame that restarted the song; the label must still show the end and not
    // 0:00.
    EXPECT_EQ(time_->text, "0:03 / 0:03");
}

TEST_F(SongPreviewTest, ASeekLandsInTheRightSectionAtOnce) {
    SongPreview& preview = MakePreview();
    preview.UseSong(song_);
    Frame();
    // 100000 lies in the Chorus, which begins at 96000. The next instruction comes at 130000, so
    // any text in the label could only stem from those that were skipped.
    player_.Seek(100000);
    Frame();
    EXPECT_EQ(section_->text, "Chorus");
    // A seek fires nothing by itself: the instructions passed over are not shown.
    EXPECT_EQ(instruction_->text, "");
}

TEST_F(SongPreviewTest, StartsAtThePreviewPointAndGoesRoundToIt) {
    const struct {
        const char* name;
        double previewStartSeconds;
        // In samples: 1.5 seconds × 48000 = 72000. A start outside the three-second song falls
        // back to 0.
        std::int64_t expectedStart;
    } cases[] = {
        {"from the preview point", 1.5, 72000},
        {"a point past the end previews from the start", 5.0, 0},
        {"a negative point previews from the start", -1.0, 0},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        song_.previewStartSeconds = row.previewStartSeconds;
        SongPreview& preview = MakePreview();
        preview.UseSong(song_);
        Frame();
        Frame();
        ASSERT_TRUE(player_.IsPlaying());
        EXPECT_GE(player_.SampleTime(), row.expectedStart);
        // No more than two blocks of 800 samples have been mixed since the start, so the position
        // must stay below start + 1600.
        EXPECT_LT(player_.SampleTime(), row.expectedStart + 2 * FrameStep);
        EXPECT_EQ(section_->text, row.expectedStart == 0 ? "Intro" : "Verse");
        // A full pass takes about 144000 / 800 = 180 frames. The limit of 600 turns a preview that
        // never loops into a failed check instead of an endless test.
        int frames = 0;
        while (preview.Loops() == 0 && frames++ < 10 * 60) Frame();
        ASSERT_EQ(preview.Loops(), 1);
        EXPECT_EQ(player_.SampleTime(), row.expectedStart) << "back at the preview point";
        const int beatsBefore = preview.BeatCount();
        // 45 frames cover 36000 samples, more than one beat spacing, so a beat must come up from
        // either starting point.
        for (int frame = 0; frame < 45; ++frame) Frame();
        EXPECT_TRUE(player_.IsPlaying());
        EXPECT_GT(preview.BeatCount(), beatsBefore) << "the beats go on after the loop";
        // The rows share player_, so this preview has to be gone, with its handlers, before the
        // next one is made.
        world_.DestroyImmediate(preview.GetNode());
    }
}

TEST(SongPreviewCallOut, ShowsPlayersTheirPhasesAndNothingInternal) {
    const struct {
        const char* instruction;
        const char* expected;
    } cases[] = {
        {"Start_SwitchSides", "Switch sides!"}, {"Start_CashGrab", "Cash grab!"}, {"Start_Twisted", "Twisted!"},
        {"End_Twisted", ""},  {"Start_Recording", ""}, {"Pause_Recording", ""}, {"End_Gameplay", ""}, {"Unknown", ""},
    };
    // An instruction that isn't known gives an empty text and not its own name, so internal names
    // stay off the screen.
    for (const auto& row : cases) EXPECT_EQ(SongPreview::CallOut(row.instruction), row.expected) << row.instruction;
}

TEST_F(SongPreviewTest, LeavingTheScreenPausesTheMusicAndDropsItsHandlers) {
    SongPreview& preview = MakePreview();
    preview.UseSong(song_);
    Frame();
    Frame();
    ASSERT_TRUE(player_.IsPlaying());
    // Destroyed at once and not at a later step, so the check on the next line already sees the
    // effect.
    world_.DestroyImmediate(preview.GetNode());
    EXPECT_FALSE(player_.IsPlaying());
    // A handler left behind would now write into the destroyed screen.
    int beats = 0;
    player_.RegisterHandler("BeatPulse", [&](const TrackEvent&) { ++beats; });
    // Playback had covered at most 1600 samples, short of the first beat at 24000, so all five
    // beats are still to come. The loop below ends because going round is the preview's work:
    // without it the player stops at the song's end.
    player_.Play();
    while (player_.IsPlaying()) Frame();
    EXPECT_EQ(beats, SongSamples / BeatSpacing - 1);
}

TEST_F(SongPreviewTest, ASongWhoseAudioIsMissingIsShownAndNotPlayed) {
    // Must exist before UseSong, so that the error raised on loading is captured.
    const Engine::LogCapture log;
    // The beat at sample 0 makes the final count meaningful: it would be heard as soon as any
    // playback began.
    song_.songChoreography = std::make_shared<const Choreography>(std::vector<EventTrack>{EventTrack("BeatPulse", {{0, 0}})},
                                                                  Rate, folder_.Path() / "missing.ogg");
    SongPreview& preview = MakePreview();
    preview.UseSong(song_);
    Frame();
    Frame();
    EXPECT_FALSE(player_.IsPlaying());
    // The player sees the reason in the title label as well, so the file name must appear both
    // there and in the log.
    EXPECT_NE(title_->text.find("missing.ogg"), std::string::npos) << title_->text;
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "missing.ogg"));
    EXPECT_EQ(preview.BeatCount(), 0);
}

TEST_F(SongPreviewTest, AnUnknownConfiguredSongIsShownAndNotPlayed) {
    const Engine::LogCapture log;
    // UseSong is not called here, so the preview has to look up the configured ID by itself during
    // its first frame.
    GameplayConfiguration::currentSongID = "no-such-song";
    MakePreview();
    Frame();
    // The setting is shared by the whole process; left in place it would also steer previews in
    // later tests, such as the shipped scene's, which expects the first song.
    GameplayConfiguration::currentSongID.clear();
    EXPECT_EQ(title_->text, "No song 'no-such-song'");
    // Unlike a song with missing audio, an unknown ID gives the player nothing to load.
    EXPECT_EQ(player_.LoadedChoreography(), nullptr);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "no-such-song"));
}

TEST(SongPreviewChoice, FollowsTheConfiguredIdOrTakesTheFirstSong) {
    SongDataCollection songs;
    for (const auto* folder : {"first-song", "second-song"}) {
        auto song = std::make_shared<SongData>();
        song->guid = SongData::NewGUID();
        // An ID may also be a folder name. Only the last part of the path is compared, so
        // "second-song" finds "songs/second-song".
        song->folder = std::filesystem::path("songs") / folder;
        songs.songList.push_back(song);
    }
    // Plain pointers into objects that the list owns, valid as long as songs lives.
    const SongData* first = songs.songList[0].get();
    const SongData* second = songs.songList[1].get();
    const struct {
        std::string id;
        const SongData* expected;
    } cases[] = {
        {"", first}, {second->guid, second}, {"second-song", second}, {"first-song", first}, {"third-song", nullptr},
    };
    // Only an empty ID falls back to the first song; one that matches nothing gives null, so a
    // mistyped ID doesn't quietly play something else.
    for (const auto& item : cases) EXPECT_EQ(SongPreview::ChooseSong(songs, item.id), item.expected) << "id '" << item.id << "'";
    EXPECT_EQ(SongPreview::ChooseSong(SongDataCollection{}, ""), nullptr);
}

// The shipped scene: its references reach the widgets, and it plays the first shipped song.
TEST(SongPreviewScene, LoadsAndPlaysTheFirstShippedSong) {
    // Component types are registered before the scene that uses them is loaded.
    Engine::RegisterRenderComponents();
    RegisterGameplayComponents();
    const auto& shipped = SongDataCollection::Shipped();
    // Has to stop the test here, because front() on an empty list is undefined.
    ASSERT_FALSE(shipped.songList.empty());
    Engine::Audio::Mixer mixer;
    mixer.SetOutputTiming(Latency, Engine::Audio::ClockMode::Exact);
    Engine::Audio::MusicEventPlayer player(mixer);
    Engine::World world;
    SongPreview* preview = nullptr;
    // Subscribed before the load begins, so the event can't be missed and the preview gets the
    // hand-driven player as soon as its scene is there. The subscription is declared after world
    // and therefore ends before it.
    Engine::ScopedSubscription loaded(world.SceneLoaded, [&](Engine::Scene&) {
        preview = world.FindFirst<SongPreview>();
        if (preview) preview->UsePlayer(player);
    });
    const auto load = world.LoadSceneAsync("SongPreview");
    std::vector<float> output(static_cast<std::size_t>(FrameStep) * Engine::Audio::ChannelCount);
    int beatFrames = 0;
    // 90 frames are 1.5 seconds. Loading takes an unknown part of them, so the checks below ask
    // only for more than zero beats and some progress, not for exact counts.
    for (int frame = 0; frame < 90; ++frame) {
        player.WaitUntilBuffered();
        mixer.Mix(output);
        player.Update();
        world.Step(1.0 / 60.0);
        // The pointer stays null until the scene has loaded.
        if (preview && preview->CurrentPulse() > 1.0f) ++beatFrames;
    }
    // Checked first because its message names the cause, where a null preview would only show the
    // result.
    ASSERT_FALSE(load->failed) << load->error;
    ASSERT_NE(preview, nullptr);
    // Stops the test on a reference the scene failed to connect, since the lines below read
    // through several of them.
    ASSERT_TRUE(preview->beatPulse && preview->titleLabel && preview->artistLabel && preview->sectionLabel &&
                preview->instructionLabel && preview->progressBar && preview->timeLabel);
    // Compares addresses, so the preview must hold the shipped list's own entry and not a copy of
    // it.
    EXPECT_EQ(preview->CurrentSong(), shipped.songList.front().get());
    EXPECT_EQ(preview->titleLabel->text, shipped.songList.front()->displayName);
    EXPECT_TRUE(player.IsPlaying());
    EXPECT_FALSE(preview->sectionLabel->text.empty());
    EXPECT_GT(preview->BeatCount(), 0);
    EXPECT_GT(beatFrames, 0);
    EXPECT_GT(preview->progressBar->fillAmount, 0.0f);
}

}  // namespace
}  // namespace Kinetra::Gameplay
