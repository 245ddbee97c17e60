// The video modal from its shipped template, on a clip made with ffmpeg: the controls after the first
// frame, ten seconds back and forward at the edges, the controls fading and a hidden control's press
// only bringing them back, the close button and Escape with and without skipping, a file that fails,
// the menu music faded once while the video plays, and the panel covering what lies beneath.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../../media/sfx/sfx_test_support.h"
#include "core/game_manager.h"
#include "engine/log.h"
#include "engine/media/media_player.h"
#include "engine/render/canvas.h"
#include "engine/render/event_system.h"
#include "engine/render/rect_transform.h"
#include "engine/render/register.h"
#include "engine/render/screen.h"
#include "engine/render/text.h"
#include "engine/world.h"
#include "media/sfx/ui_sfx_manager.h"
#include "support/camera_test_media.h"
#include "ui/pointrendering/render_tracked_players.h"
#include "ui/ui_components.h"
#include "ui/video/video_modal.h"

namespace {

using Kinetra::UI::General::VideoModal;
using Engine::Media::MediaPlayer;

// Simulated seconds per frame. The clip has 5 pictures a second, so one picture lasts four steps.
constexpr double Step = 1.0 / 20;

// 12 s, 5 fps, 32 × 18, with a tone: long enough for ten-second jumps from both ends.
const std::filesystem::path& Clip() {
    // The lambda runs on the first call only, so ffmpeg is started once and later cases reuse the
    // file.
    static const std::filesystem::path clip = [] {
        const auto path = Engine::CameraTesting::TestMedia().folder / "modal-clip.mp4";
        Engine::CameraTesting::MakeMediaFile("-f lavfi -i testsrc=size=32x18:rate=5:duration=12 -f lavfi -i sine=duration=12 "
                                             "-c:v libx264 -pix_fmt yuv420p -c:a aac -shortest", path);
        return path;
    }();
    return clip;
}

// Each case gets a canvas with a button, the modal from its template above it, and a sound manager
// with menu music. The cases open the modal with Open, move time with StepFor and read the result
// from the labels, the player and the two callback counters.
class VideoModalTest : public testing::Test {
protected:
    void SetUp() override {
        Engine::RegisterRenderComponents();
        Kinetra::UI::RegisterUIComponents();
        // A static setting that outlives the case, which is why TearDown turns it back.
        MediaPlayer::SetFrameWait(Engine::Media::FrameWait::Yes);
        Engine::Screen::SetSize(1280, 720);
        // The default mixer is a pointer to this fixture's member. TearDown clears it before the
        // mixer is destroyed, so later audio sources are not left pointing at freed memory.
        Engine::Audio::AudioSource::SetDefaultMixer(&mixer);
        // The tone lasts 2 s but loops, so silence in a case comes from a fade or a stop and not
        // from the end of the clip. The fade takes 0.2 s, which the cases outlast by stepping 0.5
        // s.
        nlohmann::json set = {{"sounds", {{"menuMusic", {{"clip", Kinetra::SFX::Testing::Tone(folder, "menu", 2.0)}, {"loop", true}, {"bus", "Music"}}}}},
                              {"timings", {{"fadeOutTime", 0.2}}}};
        sounds = &Kinetra::SFX::Testing::MakeManager<Kinetra::SFX::UiSfxManager>(world, Kinetra::SFX::Testing::WriteSet(folder, "ui.json", set));

        Engine::Node& canvas = world.CreateNode("Canvas");
        canvas.AddComponent<Engine::RectTransform>();
        canvas.AddComponent<Engine::Canvas>();
        canvas.AddComponent<Engine::CanvasScaler>().referenceResolution = {1280, 720};
        // A button beneath the modal, where its picture lies.
        Engine::Node& beneath = world.CreateNode("Beneath", &canvas);
        auto& rect = beneath.AddComponent<Engine::RectTransform>();
        rect.sizeDelta = {300, 100};
        beneath.AddComponent<Engine::Image>().raycastTarget = true;
        button = &beneath.AddComponent<Engine::Button>();
        // Instantiated after the button and under the same canvas, so the modal is the later
        // sibling and lies on top.
        const Engine::Node* original = world.Template("VideoModal");
        ASSERT_NE(original, nullptr);
        modal = world.Instantiate(*original, &canvas).GetComponent<VideoModal>();
        ASSERT_NE(modal, nullptr);
        // The owner's callbacks are replaced by counters, so a case can tell one report from
        // several.
        modal->OnCloseClicked = [this] { ++closes; };
        modal->OnFinishedPlaying = [this] { ++finishes; };
        world.Step(Step);
    }
    void TearDown() override {
        MediaPlayer::SetFrameWait(Engine::Media::FrameWait::No);
        Engine::Audio::AudioSource::SetDefaultMixer(nullptr);
    }

    void StepFor(double seconds) {
        // Takes whole steps and rounds up: 0.5 s is 10 steps, 0.12 s is 3. Repeated adding of 0.05
        // can land a hair below the target, and the 1e-9 keeps that from costing an extra step.
        for (double elapsed = 0; elapsed + 1e-9 < seconds; elapsed += Step) world.Step(Step);
    }
    void Open(const std::filesystem::path& file) {
        // The modal is made active before it is asked to play. The step at the end brings the
        // first picture, and its 0.05 s already counts towards the time until the controls hide.
        modal->SetActive(true);
        modal->PlayVideo(file.string(), true);
        world.Step(Step);
    }
    MediaPlayer& Player() { return *modal->mediaPlayer.Get(); }
    // An empty reference counts as not shown, and so does a node that is on itself but lies under
    // a hidden parent.
    bool Shows(const Engine::Live<Engine::Node>& node) const { return node && node->ActiveInHierarchy(); }
    template <typename T> bool Shows(const Engine::Live<T>& component) const { return component && component->GetNode().ActiveInHierarchy(); }
    std::string Played() const { return modal->playedTimeText->text; }
    std::string Remaining() const { return modal->remainingTimeText->text; }

    KinetraTesting::TemporaryFolder folder{"video-modal"};
    Engine::Audio::Mixer mixer;
    Engine::World world;
    Kinetra::SFX::UiSfxManager* sounds = nullptr;
    Engine::Button* button = nullptr;
    VideoModal* modal = nullptr;
    int closes = 0;
    int finishes = 0;
};

TEST_F(VideoModalTest, FirstFrameShowsTheControlsAndTheTimesFollowThePicture) {
    EXPECT_FALSE(modal->GetNode().ActiveSelf()) << "the template starts hidden";
    Open(Clip());
    ASSERT_TRUE(modal->VideoIsAvailable());
    EXPECT_TRUE(Shows(modal->controls));
    EXPECT_FALSE(modal->IsError());
    EXPECT_TRUE(Shows(modal->pauseImage));
    EXPECT_FALSE(Shows(modal->playImage));
    EXPECT_NE(modal->picture->GetTexture(), nullptr);
    EXPECT_EQ(Played(), "00:00");
    EXPECT_EQ(Remaining(), "-00:12");
    EXPECT_FLOAT_EQ(modal->TimelineFraction(), 0.0f);
    // After 5 s of the 12 s clip the labels read 5 played and 7 left.
    StepFor(5.0);
    EXPECT_EQ(Played(), "00:05");
    EXPECT_EQ(Remaining(), "-00:07");
    // 5 / 12 is about 0.417. The tolerance of 0.02 is 0.24 s of this clip, slightly more than one
    // picture.
    EXPECT_NEAR(modal->TimelineFraction(), 5.0 / 12, 0.02);
    // 5.0 + 7.2 s passes the 12 s end by a few steps, so a finish reported again on a later frame
    // would make the count exceed 1.
    StepFor(7.2);
    EXPECT_EQ(finishes, 1);
    EXPECT_EQ(Played(), "00:12");
    EXPECT_TRUE(Shows(modal->playImage)) << "a finished video shows the play image";
}

// Each row seeks to a time, calls one of the two jump methods through a member pointer and
// compares the position. The results are held within the clip: 4 - 10 gives 0 and 7 + 10 gives 12,
// while 11 - 10 and 1 + 10 are plain jumps.
TEST_F(VideoModalTest, TenSecondsBackAndForwardStopAtTheEnds) {
    const struct {
        const char* what;
        double at;
        void (VideoModal::*press)();
        double expected;
    } cases[] = {
        {"back at 4 s goes to the start", 4.0, &VideoModal::Back10Pressed, 0.0},
        {"back at 11 s goes to 1 s", 11.0, &VideoModal::Back10Pressed, 1.0},
        {"forward 5 s before the end goes to the end", 7.0, &VideoModal::Forward10Pressed, 12.0},
        {"forward at 1 s goes to 11 s", 1.0, &VideoModal::Forward10Pressed, 11.0},
    };
    Open(Clip());
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.what);
        Player().Seek(entry.at);
        Player().Play();
        // A step of no length lets the seek be taken up without moving the video on, so the jump
        // starts exactly at the row's time.
        world.Step(0);
        (modal->*entry.press)();
        EXPECT_NEAR(Player().Time(), entry.expected, 1e-6);
    }
    // The last row left the player at 11 s. The earlier stop at 12 s is not counted either,
    // because the next row seeks away before time moves on.
    world.Step(Step);
    EXPECT_EQ(finishes, 0) << "11 s is not the end";
    // From just past 11 s this jump is cut off at 12 s, and the next frame reports the end once.
    modal->Forward10Pressed();
    world.Step(Step);
    EXPECT_EQ(finishes, 1);
}

TEST_F(VideoModalTest, IdleControlsFadeAndAHiddenPressOnlyBringsThemBack) {
    Open(Clip());
    // Together with the step in Open this ends one step short of the limit: for 3 s, 2.9 + 0.05 =
    // 2.95 s, so the controls must still be fully visible.
    StepFor(VideoModal::SecondsToHideControls - 2 * Step);  // Open stepped once already
    EXPECT_FLOAT_EQ(modal->ControlsAlpha(), 1.0f);
    // One step reaches the limit and the rest covers the whole fade.
    StepFor(VideoModal::ControlsFadeDuration + Step);
    EXPECT_FLOAT_EQ(modal->ControlsAlpha(), 0.0f) << "faded within a quarter of a second";
    // The controls are at zero alpha here, so this press is spent on showing them and playback
    // goes on.
    modal->PlayPausePressed();
    EXPECT_TRUE(Player().IsPlaying()) << "the press only brought the controls back";
    StepFor(VideoModal::ControlsFadeDuration + Step);
    EXPECT_FLOAT_EQ(modal->ControlsAlpha(), 1.0f);
    // With the controls visible again, the same call now pauses.
    modal->PlayPausePressed();
    EXPECT_FALSE(Player().IsPlaying());
    EXPECT_TRUE(Shows(modal->playImage));
    const double pausedAt = Player().Time();
    StepFor(1.0);
    // Compared exactly, since a paused player must not move at all during these 20 steps.
    EXPECT_DOUBLE_EQ(Player().Time(), pausedAt);
    modal->PlayPausePressed();
    EXPECT_TRUE(Player().IsPlaying());
    // Passing true starts the hiding at once, so the fade time alone is enough to reach zero
    // without waiting out the idle time.
    modal->ResetTimeToHideControls(true);
    StepFor(VideoModal::ControlsFadeDuration + Step);
    EXPECT_FLOAT_EQ(modal->ControlsAlpha(), 0.0f) << "hide counts the last action as 3 s ago";
}

TEST_F(VideoModalTest, CloseAndEscapeOnlyWhenSkippingIsAllowed) {
    const struct {
        const char* what;
        bool allowSkip;
        int closes;
    } cases[] = {{"skippable", true, 1}, {"not skippable", false, 0}};
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.what);
        closes = 0;
        // Set before opening, as the close button is checked on the first frame. Both values run
        // on the same modal, so the second row also shows that the first leaves nothing behind.
        modal->SetAllowSkip(entry.allowSkip);
        Open(Clip());
        EXPECT_EQ(Shows(modal->closeButton), entry.allowSkip);
        EXPECT_EQ(VideoModal::OpenModal(), modal);
        // The result tells the caller whether the modal took the key. With skipping off it returns
        // false and no close is reported.
        EXPECT_EQ(VideoModal::HandleBack(), entry.allowSkip);
        EXPECT_EQ(closes, entry.closes);
        // The callback here merely counts, so the case hides the modal itself. The step after it
        // lets the hiding take effect before the static queries and the player are checked.
        modal->SetActive(false);
        world.Step(Step);
        EXPECT_EQ(VideoModal::OpenModal(), nullptr);
        EXPECT_FALSE(VideoModal::HandleBack());
        EXPECT_FALSE(Player().IsOpen()) << "hiding the modal closes the media";
    }
}

TEST_F(VideoModalTest, AFileThatFailsShowsTheErrorAndAlwaysTheCloseButton) {
    Engine::LogCapture log;
    // Skipping is off on purpose: the close button and Escape must work here because of the error,
    // not because of the setting.
    modal->SetAllowSkip(false);
    // This name does not exist in the case's fresh folder, so loading must fail.
    Open(folder / "no-such-video.mp4");
    world.Step(Step);
    EXPECT_TRUE(modal->IsError());
    EXPECT_FALSE(modal->VideoIsAvailable());
    EXPECT_FALSE(Shows(modal->controls));
    EXPECT_TRUE(Shows(modal->closeButton)) << "the player can always leave";
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "Error loading calibration video: "));
    EXPECT_TRUE(VideoModal::HandleBack());
    EXPECT_EQ(closes, 1);
    // There is no playable video at this point. The two presses have no expectation of their own
    // and just have to pass without harm.
    modal->PlayPausePressed();
    modal->Forward10Pressed();
    // A good file afterwards clears the error.
    Open(Clip());
    EXPECT_FALSE(modal->IsError());
    EXPECT_TRUE(modal->VideoIsAvailable());
}

TEST_F(VideoModalTest, MenuMusicFadesOnceWhileTheVideoPlaysAndComesBack) {
    sounds->StartMenuMusic();
    world.Step(Step);
    ASSERT_TRUE(sounds->IsMenuMusicPlaying());
    Open(Clip());
    // Longer than the 0.2 s fade, so the music must be fully out by now.
    StepFor(0.5);
    EXPECT_FALSE(sounds->IsMenuMusicPlaying()) << "faded out while the video plays";
    sounds->StartMenuMusic();  // something else starts it: the modal does not fade it a second time
    StepFor(0.5);
    EXPECT_TRUE(sounds->IsMenuMusicPlaying());
    // Stopped by hand, so that the music heard after the pause can only have been started by the
    // modal.
    sounds->StopMenuMusic();
    StepFor(0.5);
    // About 1.55 s have passed since opening, too little for the controls to hide, so this press
    // pauses at once instead of being spent on showing them.
    modal->PlayPausePressed();  // pause: the music comes back
    world.Step(Step);
    EXPECT_TRUE(sounds->IsMenuMusicPlaying());
    // Playing again fades the music again: the fade happens once for each stretch of playing, not
    // once for each opening.
    modal->PlayPausePressed();
    StepFor(0.5);
    EXPECT_FALSE(sounds->IsMenuMusicPlaying());
    modal->CloseClicked();
    world.Step(Step);
    EXPECT_TRUE(sounds->IsMenuMusicPlaying()) << "closing starts the menu music again";
}

TEST_F(VideoModalTest, NothingBeneathTheOpenModalIsReachable) {
    // The button does not move during the case, so one point serves all three checks. The first
    // proves that the hidden modal lets it through, the last that closing gives it back.
    const glm::vec2 centre = button->GetNode().GetComponent<Engine::RectTransform>()->WorldRect().Center();
    EXPECT_TRUE(Engine::EventSystem::IsReachable(world, button->GetNode(), centre));
    Open(Clip());
    EXPECT_FALSE(Engine::EventSystem::IsReachable(world, button->GetNode(), centre));
    modal->SetActive(false);
    world.Step(Step);
    EXPECT_TRUE(Engine::EventSystem::IsReachable(world, button->GetNode(), centre));
}

// Opening the modal changes player one's rendering mode during calibration and leaves it alone
// when the game is idle. In both rows the mode must be AllPoints again after closing.
TEST_F(VideoModalTest, OverALiveCameraTheHandsSelectWhileOpenAndGetTheirLookBack) {
    using Kinetra::Core::GameManager;
    using Kinetra::UI::PointRendering::PlayerRenderingMode;
    using Kinetra::UI::PointRendering::RenderTrackedPlayers;
    const struct {
        const char* what;
        GameManager::GameState state;
        PlayerRenderingMode whileOpen;
    } cases[] = {
        {"calibration: hand selectors", GameManager::GameState::Calibration, PlayerRenderingMode::HandSelection},
        {"menu (camera idle): left alone", GameManager::GameState::Idle, PlayerRenderingMode::AllPoints},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.what);
        GameManager::SetGameState(entry.state);
        // The mode is static, so it is set to a known value before each opening to make both the
        // change and the return visible.
        RenderTrackedPlayers::P1CurrentRenderingMode = PlayerRenderingMode::AllPoints;
        Open(Clip());
        EXPECT_EQ(RenderTrackedPlayers::P1CurrentRenderingMode, entry.whileOpen);
        modal->SetActive(false);
        world.Step(Step);
        EXPECT_EQ(RenderTrackedPlayers::P1CurrentRenderingMode, PlayerRenderingMode::AllPoints);
    }
    // The game state is static too and TearDown does not touch it, so it is put back here for the
    // cases that follow.
    GameManager::SetGameState(GameManager::GameState::Idle);
}

}  // namespace
