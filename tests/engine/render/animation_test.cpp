/*
 * Checks the Animator's state machine, its JSON controller and its key sampling, then particle
 * bursts, sprite-sheet playback and the loading of a whole scene. Time moves in two ways: Advance
 * and Simulate take seconds directly, while the fixture's Frame steps the world by a sixtieth of a
 * second and also returns the drawn picture. Results are read from what the components change,
 * such as an image's colour, scale, position or sprite rectangle, as well as from their own state.
 */
#include <gtest/gtest.h>

#include "engine/log.h"
#include "engine/node.h"
#include "engine/render/animator.h"
#include "engine/render/effects.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "support/render_fixture.h"

using namespace Engine;
using RenderTest::UiFixture;

namespace {

// Pop gives no length, so it lasts until its last key at 0.5 s, and its exitTime of 1 means one
// whole run of the clip. Idle holds alpha at 1, which undoes the alpha that Pop leaves behind.
const char* const popController = R"({
  "defaultState": "Idle",
  "states": [
    { "name": "Idle", "loop": true, "clip": { "length": 1, "tracks": [
        { "property": "alpha", "keys": [ { "time": 0, "value": 1 }, { "time": 1, "value": 1 } ] } ] } },
    { "name": "Pop", "clip": { "tracks": [
        { "property": "scale", "keys": [ { "time": 0, "value": 1 }, { "time": 0.5, "value": 2 } ] },
        { "property": "alpha", "keys": [ { "time": 0, "value": 0 }, { "time": 0.5, "value": 0.5 } ] },
        { "property": "position", "keys": [ { "time": 0, "value": [0, 0] }, { "time": 0.5, "value": [10, 20] } ] } ] } }
  ],
  "transitions": [
    { "from": "Any", "to": "Pop", "trigger": "Pop" },
    { "from": "Pop", "to": "Idle", "exitTime": 1 }
  ]
})";

// Puts the animator on the image's own node, since the tracks change that node and its image. Both
// pointers are borrowed: the node owns the components. The controller has to be set before Play
// can find the state.
class AnimatorTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        image = &AddImage("Dot", Color::White(), {0, 0}, {10, 10});
        animator = &image->GetNode().AddComponent<Animator>();
        animator->controller = nlohmann::json::parse(popController);
        animator->Play("Idle");
    }
    Image* image = nullptr;
    Animator* animator = nullptr;
};

TEST_F(AnimatorTest, TriggerEntersTheStateWhichRunsItsClipAndLeavesAtExitTime) {
    std::vector<std::string> entered;
    // Subscribed after SetUp has played Idle, so that first entry is not in the list checked at
    // the end.
    animator->StateEntered.Subscribe([&](const std::string& state) { entered.push_back(state); });
    animator->Advance(0.1f);
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
    animator->SetTrigger("Pop");
    // This step takes the transition and enters Pop at time 0; its 0.1 s is not spent in the new
    // state. The first keys are applied at once, hence alpha 0.
    animator->Advance(0.1f);
    EXPECT_EQ(animator->CurrentStateName(), "Pop");
    EXPECT_FALSE(animator->IsTriggerSet("Pop")) << "the transition consumes its trigger";
    EXPECT_FLOAT_EQ(animator->NormalizedTime(), 0);
    EXPECT_FLOAT_EQ(image->color.a, 0);
    // Halfway through the 0.5 s clip: scale 1 to 2 gives 1.5, alpha 0 to 0.5 gives 0.25, position
    // (0, 0) to (10, 20) gives (5, 10).
    animator->Advance(0.25f);
    EXPECT_FLOAT_EQ(image->GetNode().LocalScale().x, 1.5f);
    EXPECT_FLOAT_EQ(image->color.a, 0.25f);
    EXPECT_EQ(image->GetRectTransform()->anchoredPosition, glm::vec2(5, 10));
    animator->Advance(0.2f);
    EXPECT_EQ(animator->CurrentStateName(), "Pop") << "0.45 of 0.5 s";
    // 0.55 s is past the end, so the exit transition fires without a trigger, and Idle's track
    // sets alpha back to 1 in the same step.
    animator->Advance(0.1f);
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
    EXPECT_FLOAT_EQ(image->color.a, 1);
    EXPECT_EQ(entered, (std::vector<std::string>{"Pop", "Idle"}));
}

// A trigger is a flag, not a count. If the second SetTrigger were stored separately, it would
// still be waiting when Pop ends and could start it again from Any.
TEST_F(AnimatorTest, TriggerSetTwiceFiresOnceAndResetCancels) {
    animator->SetTrigger("Pop");
    animator->SetTrigger("Pop");
    animator->Advance(0.01f);
    animator->Advance(0.6f);
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
    animator->SetTrigger("Pop");
    animator->ResetTrigger("Pop");
    animator->Advance(0.01f);
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
}

TEST_F(AnimatorTest, RunsEveryFrameWithTheWorld) {
    animator->SetTrigger("Pop");
    for (int frame = 0; frame < 15; ++frame) Frame();  // 0.25 s
    EXPECT_EQ(animator->CurrentStateName(), "Pop");
    // 45 frames make 0.75 s in all, beyond the 0.5 s clip.
    for (int frame = 0; frame < 30; ++frame) Frame();
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
}

// The rows are a track on an unknown property, a transition to a state that does not exist, and a
// default state that does not exist. FromJson has to refuse them while loading instead of failing
// later in play.
TEST(AnimatorControllerTest, RejectsBadData) {
    const char* const bad[] = {
        R"({"states": [{"name": "A", "clip": {"tracks": [{"property": "wobble", "keys": []}]}}]})",
        R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "B", "trigger": "Go"}]})",
        R"({"defaultState": "Missing", "states": [{"name": "A"}]})",
    };
    for (const char* text : bad) EXPECT_THROW(AnimatorController::FromJson(nlohmann::json::parse(text)), std::invalid_argument) << text;
}

TEST(AnimationTrackTest, SamplesHoldOutsideAndInterpolateBetweenKeys) {
    AnimationTrack track;
    // Time 1 is halfway between the keys at 0.5 and 1.5, so the value is halfway from 2 to 4.
    // Times 0 and 9 lie outside and take the nearest key.
    track.keys = {{0.5f, glm::vec4(2)}, {1.5f, glm::vec4(4)}};
    EXPECT_EQ(track.Sample(0).x, 2);
    EXPECT_EQ(track.Sample(1).x, 3);
    EXPECT_EQ(track.Sample(9).x, 4);
}

TEST_F(UiFixture, ParticleBurstEmitsFallsAndDies) {
    RectTransform& rect = AddRect("Burst", {0, 0}, {10, 10});
    // The node is inactive while the burst is set up, because activating it is what emits the
    // particles; by then count, lifetimes and speed have to be in place.
    rect.GetNode().SetActive(false);
    auto& burst = rect.GetNode().AddComponent<ParticleBurst>();
    burst.count = 25;
    burst.lifetimeMin = 0.8f;
    burst.lifetimeMax = 1.0f;
    burst.speedMin = burst.speedMax = 0;
    burst.gravity = {0, -100};
    burst.startColorMin = burst.startColorMax = Color{1, 0, 0, 1};
    burst.size = 8;
    rect.GetNode().SetActive(true);
    EXPECT_EQ(burst.AliveCount(), 25);
    auto frame = Frame();
    EXPECT_GT(RenderTest::PixelAt(frame, 100, 50).r, 0.5f) << "drawn at the pivot";
    // Still below the shortest lifetime of 0.8 s, even with the drawn frames added, so none may
    // have died.
    burst.Simulate(0.4f);
    EXPECT_EQ(burst.AliveCount(), 25);
    frame = Frame();
    // Fallen by about 100 * 0.4^2 / 2 = 8 px.
    EXPECT_GT(RenderTest::PixelAt(frame, 100, 42).r, 0.2f);
    // 0.4 + 0.7 = 1.1 s, past the longest lifetime of 1 s.
    burst.Simulate(0.7f);
    EXPECT_EQ(burst.AliveCount(), 0);
}

// Cells run along a row first: in a 2 by 2 sheet frame 1 is the second column and frame 2 starts
// the second row, at (0, 0.5). Ten more steps would reach frame 6 at 30 frames a second, but
// without looping the player stops on the last of its three frames.
TEST_F(UiFixture, FrameSequenceStepsThroughSheetCells) {
    Image& image = AddImage("Sheet", Color::White(), {0, 0}, {10, 10});
    auto& player = image.GetNode().AddComponent<FrameSequencePlayer>();
    player.columns = 2;
    player.rows = 2;
    player.frameCount = 3;
    player.framesPerSecond = 30;
    player.loop = false;
    player.Play();
    EXPECT_EQ(image.spriteRect, (Rect{0, 0, 0.5f, 0.5f}));
    for (int frame = 0; frame < 3; ++frame) Frame();  // 0.05 s: frame 1
    EXPECT_EQ(player.CurrentFrame(), 1);
    EXPECT_EQ(image.spriteRect, (Rect{0.5f, 0, 0.5f, 0.5f}));
    for (int frame = 0; frame < 10; ++frame) Frame();
    EXPECT_EQ(player.CurrentFrame(), 2);
    EXPECT_EQ(image.spriteRect, (Rect{0, 0.5f, 0.5f, 0.5f}));
    EXPECT_FALSE(player.IsPlaying());
}

TEST_F(UiFixture, ShowcaseSceneLoadsAndDrawsWithoutErrors) {
    LogCapture log;
    world->LoadSceneAsync("Showcase");
    for (int frame = 0; frame < 5; ++frame) Frame();
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(log.Texts(LogLevel::Error).empty()) << log.Texts(LogLevel::Error).front();
    EXPECT_EQ(world->ActiveScene().Name(), "Showcase");
    int texts = 0;
    for (Text* text : world->FindAll<Text>()) texts += text->text.empty() ? 0 : 1;
    EXPECT_GE(texts, 8);
}

}  // namespace
