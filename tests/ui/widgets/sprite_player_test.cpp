/*
 * Tests a player that shows a list of pictures on an Image, advancing either at a frame rate or
 * along curves over a loop duration. Make configures a player on an inactive node and then
 * activates it, which starts playing unless playOnAwake is false. Tests step the scene or set the
 * time directly, then read the picture through Shown and the state through the player. A run that
 * has ended still counts as playing until it is stopped or disabled.
 */
#include "ui/widgets/sprite_player.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/log.h"
#include "support/hands_free_fixture.h"

namespace Kinetra::UI::Utilities {
namespace {

using Orvo::CommonToolkit::Sequencing::AnimationCurves::Linear;

// A player of `frames` pictures on an Image, configured before it is created.
class Sprites : public ::testing::Test {
protected:
    SpritePlayer& Make(int frames, bool loop, bool useCurves = false, bool playOnAwake = true) {
        Engine::Node& node = scene.AddRect("Prompt", {960, 540}, {100, 100});
        // Activation is what reads playOnAwake and shows the first picture, so the pictures and
        // options must be set before it.
        node.SetActive(false);
        image = &node.AddComponent<Engine::Image>();
        player = &node.AddComponent<SpritePlayer>();
        for (int index = 0; index < frames; ++index) player->sprites.push_back("frame" + std::to_string(index) + ".png");
        player->loop = loop;
        player->useCurves = useCurves;
        player->playOnAwake = playOnAwake;
        node.SetActive(true);
        return *player;
    }
    // A cleared player disables its Image, so the sprite name counts only while the Image is
    // enabled.
    std::string Shown() const { return image->Enabled() ? image->sprite : "nothing"; }

    Testing::HandsFreeWorld scene;
    Engine::Image* image = nullptr;
    SpritePlayer* player = nullptr;
};

TEST_F(Sprites, TenFramesAtThirtyWithoutLoopEndOnTheLastAndStillPlay) {
    Make(10, false);
    EXPECT_EQ(Shown(), "frame0.png");
    EXPECT_TRUE(player->IsPlaying());
    double lastAt = -1;
    for (int step = 1; step <= 60; ++step) {
        scene.Step();
        if (lastAt < 0 && player->CurrentFrameIndex() == 9) lastAt = step / 60.0;
    }
    // At 30 pictures per second the tenth begins after nine intervals, 9 / 30 = 0.3 s; the
    // tolerance is one 60 Hz step.
    EXPECT_NEAR(lastAt, 0.3, 1.0 / 60 + 1e-9);
    EXPECT_EQ(Shown(), "frame9.png") << "the last frame stays";
    EXPECT_TRUE(player->IsPlaying());
    EXPECT_TRUE(player->HasEnded());
    // The run has ended, yet Stop still acts.
    player->StopAndClear();
    EXPECT_EQ(Shown(), "nothing");
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(player->CurrentFrameIndex(), 0);
}

TEST_F(Sprites, StopWithoutClearingShowsTheFirstFrameAfterAnEndedRun) {
    Make(4, false);
    // Four pictures at 30 per second last about 0.13 s, so one second is well past the end.
    scene.StepFor(1);
    ASSERT_EQ(Shown(), "frame3.png");
    // Without clearing, the Image stays enabled but goes back to the first picture, and the time
    // returns to 0.
    player->Stop(false);
    EXPECT_EQ(Shown(), "frame0.png");
    EXPECT_EQ(player->InternalTime(), 0);
    player->Play();
    scene.StepFor(1);
    EXPECT_EQ(Shown(), "frame3.png") << "a new run after the stop";
}

TEST_F(Sprites, ALoopShowsEveryFrameAndRestartsFromTheFirst) {
    Make(3, true);
    std::vector<int> runs;
    for (int step = 0; step < 40; ++step) {
        scene.Step();
        // Records an index only when it changes, so the list holds the order of the pictures and
        // not how many steps each one lasted.
        if (runs.empty() || runs.back() != player->CurrentFrameIndex()) runs.push_back(player->CurrentFrameIndex());
    }
    // 30 fps on 60 fps steps: about two steps per frame, the last frame included.
    runs.resize(7);
    EXPECT_EQ(runs, (std::vector<int>{0, 1, 2, 0, 1, 2, 0}));
}

TEST_F(Sprites, CurveTimesRoundHalvesToEvenAndSetTheAlpha) {
    Make(5, true, true, false);
    player->loopDuration = 4;
    player->timeToFrame = Linear(0, 0, 1, 4);
    player->alphaOverTime = Linear(0, 1, 1, 0);
    struct Case {
        const char* name;
        float time;
        int frame;
        float alpha;
    };
    // Time is divided by the duration of 4 before the curves are read: 1.5 gives 0.375, so the
    // frame curve gives 1.5, rounded to the even 2, and alpha is 1 - 0.375 = 0.625. At 4.5 the
    // time wraps to 0.5 and matches the first row.
    const Case cases[] = {
        {"0.5 rounds down to 0", 0.5f, 0, 0.875f},
        {"1.5 rounds up to 2", 1.5f, 2, 0.625f},
        {"2.5 rounds down to 2", 2.5f, 2, 0.375f},
        {"the second pass wraps", 4.5f, 0, 0.875f},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        player->SetTime(row.time);
        EXPECT_EQ(player->CurrentFrameIndex(), row.frame);
        EXPECT_NEAR(image->color.a, row.alpha, 1e-5);
    }
}

TEST_F(Sprites, ACurveRunWithoutLoopEndsOnItsLastFrame) {
    Make(5, false, true);
    player->loopDuration = 0.5f;
    player->timeToFrame = Linear(0, 0, 1, 4);
    // Twice the 0.5 s duration, so the run is over and the curve's end value, 4, must remain.
    scene.StepFor(1);
    EXPECT_TRUE(player->HasEnded());
    EXPECT_EQ(player->CurrentFrameIndex(), 4);
}

TEST_F(Sprites, DegenerateSequencesWaitAFramePerPassAndFinish) {
    struct Case {
        const char* name;
        int frames;
        bool loop;
        bool useCurves;
        float loopDuration;
        int warnings;
    };
    const Case cases[] = {
        {"one picture, frame rate, looping", 1, true, false, 1, 0},
        {"one picture, frame rate, once", 1, false, false, 1, 0},
        {"zero duration, curves, looping", 3, true, true, 0, 1},
        {"negative duration, curves, once", 3, false, true, -1, 1},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // A capture for each row, so warnings from one case are not counted in the next.
        Engine::LogCapture log;
        Testing::HandsFreeWorld world;
        Engine::Node& node = world.AddRect("Prompt", {960, 540}, {100, 100});
        node.SetActive(false);
        auto& picture = node.AddComponent<Engine::Image>();
        auto& sequence = node.AddComponent<SpritePlayer>();
        sequence.sprites.assign(static_cast<std::size_t>(row.frames), "frame.png");
        sequence.loop = row.loop;
        sequence.useCurves = row.useCurves;
        sequence.loopDuration = row.loopDuration;
        // Starts at 1 instead of 0, so a player that read the curve at time 0 can be told from one
        // that merely stayed on its first picture.
        sequence.timeToFrame = Linear(0, 1, 1, 2);
        node.SetActive(true);
        // Each step returns: no pass runs without waiting.
        world.StepFor(0.5);
        // A looping sequence never reports an end, even when each pass has no length.
        EXPECT_EQ(sequence.HasEnded(), !row.loop);
        EXPECT_TRUE(sequence.IsPlaying());
        if (row.useCurves) {
            EXPECT_EQ(sequence.NormalizedTime(), 0.0f);
            EXPECT_EQ(sequence.CurrentFrameIndex(), 1) << "t = 0 shows the curve's start";
        }
        // Only the durations of zero or below warn, and only once, although half a second holds
        // many passes.
        EXPECT_EQ(log.Texts(Engine::LogLevel::Warning).size(), static_cast<std::size_t>(row.warnings));
        EXPECT_TRUE(picture.Enabled());
    }
}

TEST_F(Sprites, CreationShowsTheChosenFrameWithoutPlaying) {
    Engine::Node& node = scene.AddRect("Prompt", {960, 540}, {100, 100});
    node.SetActive(false);
    image = &node.AddComponent<Engine::Image>();
    player = &node.AddComponent<SpritePlayer>();
    player->sprites = {"a.png", "b.png", "c.png"};
    player->playOnAwake = false;
    // Past the three pictures on purpose; it is clamped to index 2.
    player->frameToSetOnAwake = 7;
    node.SetActive(true);
    EXPECT_EQ(Shown(), "c.png") << "clamped to the last frame";
    EXPECT_FALSE(player->IsPlaying());
    node.SetActive(false);
    // Setting a frame works while the node is inactive, and -3 is clamped to the first picture.
    player->SetFrame(-3);
    EXPECT_EQ(image->sprite, "a.png");
}

TEST_F(Sprites, DisablingEndsPlaying) {
    Make(10, true);
    scene.Step();
    // Disables the component only; the node stays active, and playing must end all the same.
    player->SetEnabled(false);
    EXPECT_FALSE(player->IsPlaying());
}

}  // namespace
}  // namespace Kinetra::UI::Utilities
