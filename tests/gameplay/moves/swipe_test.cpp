// Swipes through the real hit test and frame loop: colours, picking up and following the limb,
// dropping and picking up again, completion and its sounds, the cells it refuses, and the container
// leaving the active list whatever the game state.
#include "gameplay/moves/swipe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/node.h"
#include "engine/render/material.h"
#include "gameplay/display/chevron_orientation_controller.h"
#include "move_fixture.h"

namespace Kinetra::Gameplay::Testing {
namespace {

using MoveTypes::Swipe;
using MoveTypes::Touch;

// Each test builds a real swipe from a JSON payload under a player's grid, brings it to life with
// MakeAlive where the limb matters, then moves fake hands and steps the world. The tests think in
// path units and Screen converts to the screen points that hands use, so a hand's new place counts
// from the next Step on. Results are read back from the swipe's own progress, tracked point and
// state, and from two recorders: sounds, filled by an event subscription, and scored, which comes
// from the fixture. Tests that build several swipes destroy the hand and the container between
// rounds.
std::string SwipePayloadText(Data::GridPosition end, bool curved, bool counterClockwise) {
    // End (4, 2), curved and clockwise gives
    // {"endPosition":{"x":4,"y":2},"isCurvedSwipe":true,"isCounterClockwise":false}. Coordinates
    // go in unchecked, so a test can also write a cell such as (2, -1) and leave the refusal to
    // Configure.
    return R"({"endPosition":{"x":)" + std::to_string(end.x) + R"(,"y":)" + std::to_string(end.y) +
           R"(},"isCurvedSwipe":)" + (curved ? "true" : "false") + R"(,"isCounterClockwise":)" +
           (counterClockwise ? "true" : "false") + "}";
}

class SwipeTest : public MoveFixture {
protected:
    void SetUp() override {
        MoveFixture::SetUp();
        MakeGrids();
        // The handler captures this, so the token has to be kept and given back before the fixture
        // object goes away; otherwise a later sound event would write into a dead vector.
        soundToken_ = MoveSounds::OnSwipeProgress.Subscribe([this](int index) { sounds.push_back(index); });
    }
    // Undoes SetUp in reverse order. The sound count is static and one test sets it to 4, so it is
    // put back to 0 here to keep that value out of the next test.
    void TearDown() override {
        MoveSounds::OnSwipeProgress.Unsubscribe(soundToken_);
        MoveSounds::swipeHoverSoundCount = 0;
        MoveFixture::TearDown();
    }

    // Clones the template under the chosen player's grid and configures it in code. The player
    // index is set before Configure, so the whole configuration runs with the right player. An
    // exception from Configure passes through to the caller, which the refusal test relies on. The
    // default lifespan is 20000 ms, long enough that no test here runs out of time.
    Swipe& MakeSwipe(int player, UIPointType limb, Data::GridPosition from, Data::GridPosition to, bool curved,
                     bool counterClockwise = false, float lifespan = 20000) {
        const Engine::Node* original = scene->world->Template("SwipeMove");
        EXPECT_NE(original, nullptr);
        auto* grid = player == 0 ? GridManager::Player1Grid() : GridManager::Player2Grid();
        Engine::Node& object = scene->world->Instantiate(*original, &grid->GetNode());
        auto& swipe = *object.GetComponent<Swipe>();
        swipe.targetPlayerIndex = player;
        swipe.Configure(std::make_shared<Data::MoveData>(limb, MoveType::SWIPE, from, lifespan,
                                                         SwipePayloadText(to, curved, counterClockwise)));
        return swipe;
    }

    // Screen point of a place on the path (path units).
    static glm::vec2 Screen(const Swipe& swipe, glm::vec2 units) { return glm::vec2(swipe.FromPathUnits(units)); }

    std::vector<int> sounds;

private:
    Engine::EventToken soundToken_ = 0;
};

TEST_F(SwipeTest, EveryPartTakesTheBandColourOfTheLimbAndTheChevronsSitOnTheArc) {
    Swipe& swipe = MakeSwipe(0, UIPointType::RightHand, {0, 2}, {4, 2}, true);
    const Engine::Color red = Touch::LimbColor(0, UIPointType::RightHand);
    // White is what LimbColor returns when it finds no band, so without this check the comparisons
    // below could pass with nothing coloured at all.
    ASSERT_NE(red, Engine::Color::White());
    EXPECT_EQ(swipe.handleRenderer->GetMaterial()->GetColor("_Color_A"), red);
    EXPECT_EQ(swipe.LeadInRenderer()->color, red);
    // Fatal on purpose: the loop below indexes chevrons up to chevronCount.
    ASSERT_EQ(static_cast<int>(swipe.chevrons.size()), swipe.chevronCount);
    ASSERT_GE(swipe.chevronCount, 4);
    const glm::vec2 centre = swipe.Center();
    const float radius = glm::length(swipe.radiusVector());
    for (int index = 0; index < swipe.chevronCount; ++index) {
        SCOPED_TRACE(index);
        Engine::Node& chevron = *swipe.chevrons[static_cast<std::size_t>(index)];
        // Inactive images are included because the swipe is still before its pop-in here and parts
        // of it may be switched off.
        const auto images = chevron.GetComponentsInChildren<Engine::Image>(Engine::IncludeInactive::Yes);
        ASSERT_GE(images.size(), 2u);
        EXPECT_EQ(images[0]->EffectiveColor(), red.WithAlpha(Swipe::EndChevronAlpha)) << "what the dot draws";
        EXPECT_EQ(images[1]->EffectiveColor(), red) << "what the arrow draws: never white for a red band";
        auto* rect = chevron.GetComponent<Engine::RectTransform>();
        // No frame has run in this test, so the layout is applied by hand before the world
        // position is read.
        rect->ApplyLayoutUpwards();
        EXPECT_NEAR(glm::length(swipe.ToPathUnits(rect->WorldPivot()) - centre), radius, 0.01f) << "on the arc";
    }
    ASSERT_TRUE(swipe.pathRenderer);
    // One channel is compared instead of the whole colour, since the path carries a much lower
    // alpha than the band.
    EXPECT_EQ(swipe.pathRenderer->color.r, red.r);
    EXPECT_LT(swipe.pathRenderer->color.a, 0.5f) << "the drawn path is faint";
    EXPECT_FALSE(swipe.pathRenderer->Enabled()) << "hidden until pop-in";
    EXPECT_EQ(swipe.pathRenderer->GetNode().SiblingIndex(), 0) << "drawn under the chevrons";
    swipe.SetLeadInProgress(0.8f);
    EXPECT_TRUE(swipe.pathRenderer->Enabled());
    EXPECT_TRUE(swipe.handleRenderer->Enabled());
}

TEST_F(SwipeTest, FollowsTheLimbAlongTheArcFrameByFrameToTheEnd) {
    for (const bool counterClockwise : {false, true}) {
        SCOPED_TRACE(counterClockwise ? "counter-clockwise" : "clockwise");
        Swipe& swipe = MakeSwipe(0, UIPointType::LeftHand, {1, 1}, {4, 1}, true, counterClockwise);
        MakeAlive(swipe);
        const glm::vec2 centre = swipe.Center();
        const glm::vec2 radius = swipe.radiusVector();
        auto& hand = AddHand(0, UIPointType::LeftHand, Screen(swipe, centre + radius));
        scene->Step(Frame);
        ASSERT_EQ(swipe.currentTrackedPoint.Get(), &hand) << "picked up at the start";
        float last = 0;
        // Positive angles turn counter-clockwise in the rotation below, so the sign alone selects
        // the direction of travel.
        const float turn = counterClockwise ? 1.0f : -1.0f;
        // Forty steps of 4.5 degrees cover the half circle. The loop also stops once the swipe is
        // no longer alive, which comes before the last step because completion needs little more
        // than 90 percent.
        for (int step = 1; step <= 40 && swipe.GetMoveState() == MoveState::ALIVE; ++step) {
            const float angle = turn * 3.14159265f * static_cast<float>(step) / 40.0f;
            // The start radius turned by the angle. With a radius of (-r, 0), step 20 clockwise is
            // -90 degrees and gives (0, r), a quarter turn from the start.
            const glm::vec2 along{radius.x * std::cos(angle) - radius.y * std::sin(angle),
                                  radius.x * std::sin(angle) + radius.y * std::cos(angle)};
            // Ten percent outside the arc shows that the handle is projected back onto it and does
            // not simply copy the hand.
            hand.MoveTo(Screen(swipe, centre + along * 1.1f));  // a little outside the arc
            scene->Step(Frame);
            EXPECT_GE(swipe.progress, last) << "step " << step;
            last = swipe.progress;
            EXPECT_NEAR(glm::length(swipe.HandlePosition() - centre), glm::length(radius), 0.01f) << "the handle stays on the arc";
        }
        EXPECT_EQ(swipe.GetMoveState(), MoveState::COMPLETED);
        ASSERT_EQ(scored.size(), 1u);
        // Both directions share one world, so the score list, the hand and the container are
        // cleared before the second round; a leftover hand could otherwise pick up the next swipe.
        scored.clear();
        scene->world->DestroyImmediate(hand.GetNode());
        scene->world->DestroyImmediate(*swipe.container);
    }
}

TEST_F(SwipeTest, StrayingDropsTheHandleWhichIsPickedUpAgainWhereItRests) {
    Swipe& swipe = MakeSwipe(0, UIPointType::LeftHand, {0, 2}, {5, 2}, false);
    MakeAlive(swipe);
    const glm::vec2 start = swipe.Path().Chevron(0);
    const glm::vec2 across = glm::normalize(swipe.Path().Chevron(swipe.chevronCount - 1) - start);
    // The unit normal of the path: a quarter turn maps (x, y) to (-y, x), so (1, 0) becomes (0,
    // 1). Multiplied by a length it moves the hand off the path without moving it along.
    const glm::vec2 up{-across.y, across.x};
    auto& hand = AddHand(0, UIPointType::LeftHand, Screen(swipe, start));
    scene->Step(Frame);
    ASSERT_TRUE(swipe.currentTrackedPoint);
    // Halfway between chevrons 1 and 2, well inside segment 1, so the expected start index does
    // not hang on rounding at a chevron.
    const glm::vec2 onSecond = swipe.Path().Chevron(1) + (swipe.Path().Chevron(2) - swipe.Path().Chevron(1)) * 0.5f;
    hand.MoveTo(Screen(swipe, onSecond + up * 34.9f));
    scene->Step(Frame);
    EXPECT_TRUE(swipe.currentTrackedPoint) << "34.9 units off the path still holds";
    EXPECT_EQ(swipe.currentSegmentChevronStartIndex, 1);
    hand.MoveTo(Screen(swipe, onSecond + up * 35.5f));
    scene->Step(Frame);
    EXPECT_FALSE(swipe.currentTrackedPoint) << "35 units off drops it";
    // A dropped handle does not stop at once but goes on to a resting place. Sixty frames, just
    // under a second, let it settle before its position is read.
    for (int frame = 0; frame < 60; ++frame) scene->Step(Frame);
    const glm::vec2 resting = swipe.HandlePosition();
    const int n = swipe.chevronCount;
    // Written in terms of the chevron count so that it holds for other counts too: with n = 6 it
    // is 5 / (6 * 4), about 0.208.
    const float expected = static_cast<float>(n - 1) / static_cast<float>(n * (n - 2));
    EXPECT_NEAR(swipe.progress, expected, 1e-3f) << "settled by the creep of segment 1";
    hand.MoveTo(Screen(swipe, resting));
    scene->Step(Frame);
    EXPECT_EQ(swipe.currentTrackedPoint.Get(), &hand) << "picked up again where it rests";
}

TEST_F(SwipeTest, OnlyTheTargetPlayersMatchingLimbPicksItUpAndOnlyOne) {
    Swipe& swipe = MakeSwipe(0, UIPointType::LeftHand, {0, 2}, {5, 2}, false);
    // Stealing is switched on to show that a swipe ignores it, unlike a touch spot, which then
    // accepts the other player's hand.
    swipe.moveCanBeStolen = true;
    MakeAlive(swipe);
    // All four hands share this exact point, so distance cannot decide between them; only player,
    // limb and order of arrival can.
    const glm::vec2 at = Screen(swipe, swipe.Path().Chevron(0));
    auto& otherPlayer = AddHand(1, UIPointType::LeftHand, at);
    auto& wrongLimb = AddHand(0, UIPointType::RightHand, at);
    // The two wrong hands get a frame to themselves first. Had the right one been there already,
    // their refusal could not be told from losing to it.
    scene->Step(Frame);
    EXPECT_FALSE(swipe.currentTrackedPoint) << "not the other player's, even when it may be stolen";
    auto& right = AddHand(0, UIPointType::LeftHand, at);
    scene->Step(Frame);
    EXPECT_EQ(swipe.currentTrackedPoint.Get(), &right);
    auto& second = AddHand(0, UIPointType::LeftHand, at);
    scene->Step(Frame);
    EXPECT_EQ(swipe.currentTrackedPoint.Get(), &right) << "no second point while held";
    (void)otherPlayer;
    (void)wrongLimb;
    (void)second;
}

TEST_F(SwipeTest, CompletesPastNinetyPercentAndStepsItsSoundsOncePerBand) {
    MoveSounds::swipeHoverSoundCount = 4;
    struct Case {
        const char* name;
        float progress;
        bool completes;
    };
    // One value on each side of 0.9, so a shifted threshold fails one of the two rows.
    const std::vector<Case> cases{{"0.89 holds", 0.89f, false}, {"0.91 completes", 0.91f, true}};
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        Swipe& swipe = MakeSwipe(0, UIPointType::LeftHand, {0, 2}, {5, 2}, false);
        MakeAlive(swipe);
        const glm::vec2 start = swipe.Path().Chevron(0);
        const glm::vec2 end = swipe.Path().Chevron(swipe.chevronCount - 1);
        auto& hand = AddHand(0, UIPointType::LeftHand, Screen(swipe, start));
        scene->Step(Frame);
        // The hand jumps straight to its target, and a single frame is enough for progress to
        // catch up with it.
        hand.MoveTo(Screen(swipe, start + (end - start) * row.progress));
        scene->Step(Frame);
        EXPECT_NEAR(swipe.progress, row.progress, 1e-3f);
        EXPECT_EQ(swipe.GetMoveState() == MoveState::COMPLETED, row.completes);
        scene->world->DestroyImmediate(hand.GetNode());
        scene->world->DestroyImmediate(*swipe.container);
    }
    // The swipes in the loop above may have played sounds too; from here on the list holds just
    // those of the direct calls below.
    sounds.clear();
    Swipe& swipe = MakeSwipe(0, UIPointType::LeftHand, {0, 2}, {5, 2}, false);
    // 0.35, 0.6 and 0.95 stay in the band of the value before them and add nothing. The jump from
    // 0.6 to 0.92 reports 3 alone, without making up for the skipped 2.
    for (const float value : {0.30f, 0.35f, 0.55f, 0.6f, 0.92f, 0.95f}) swipe.TriggerSfxProgress(value);
    EXPECT_EQ(sounds, (std::vector<int>{0, 1, 3})) << "0.30 -> 0, 0.55 -> 1, 0.92 -> 3, none repeated within a band";
}

TEST_F(SwipeTest, RefusesAnEndOffTheGridOrOnItsStartNamingTheFieldAndCell) {
    struct Case {
        const char* name;
        Data::GridPosition end;
        const char* says;
    };
    // Columns run from 0 to 5, so 6 is the first one past the edge. The last row lies on the grid
    // and is refused because it equals the start used below.
    const std::vector<Case> cases{
        {"column 6", {6, 0}, "endPosition (6, 0)"},
        {"row -1", {2, -1}, "endPosition (2, -1)"},
        {"its own start", {1, 1}, "endPosition (1, 1)"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const std::size_t before = GridManager::Player1Grid()->GetNode().Children().size();
        try {
            MakeSwipe(0, UIPointType::LeftHand, {1, 1}, row.end, false);
            // Reached only when Configure accepted the bad cell.
            ADD_FAILURE() << "configured";
        } catch (const std::exception& error) {
            EXPECT_NE(std::string(error.what()).find(row.says), std::string::npos) << error.what();
        }
        // The half-built move is the creator's to remove; no container may stay behind.
        for (Engine::Node* child : GridManager::Player1Grid()->GetNode().Children())
            EXPECT_NE(child->Name(), "Swipe Container");
        (void)before;
    }
}

TEST_F(SwipeTest, ACompletedSwipeLeavesTheActiveListEvenWhenTheGamePausesInThatFrame) {
    auto& manager = scene->world->CreateNode("Moves").AddComponent<MoveManager>();
    // The manager gets one frame to start before a move is put on its list.
    scene->Step(Frame);
    Swipe& swipe = MakeSwipe(0, UIPointType::LeftHand, {0, 2}, {5, 2}, false);
    // The list holds the container, not the swipe's own node, so the container is what has to
    // leave it.
    manager.activeMoves.emplace_back(swipe.container.Get());
    MakeAlive(swipe);
    Engine::Live<Engine::Node> container = swipe.container.Get();
    swipe.OnMoveCompleted();
    // The pause falls between the completion and the frame that schedules the removal, the moment
    // at which a state check could strand the container on the list.
    GameManager::SetGameState(GameManager::GameState::Paused);
    MoveManager::SetActiveMovesPaused(true);
    scene->Step(Frame);  // the removal is scheduled at the end of this frame, while paused
    EXPECT_TRUE(manager.activeMoves.empty()) << "off the list in every state";
    for (int frame = 0; frame < 80; ++frame) scene->Step(Frame);
    EXPECT_FALSE(container) << "removed with the swipe in it";
    GameManager::SetGameState(GameManager::GameState::Play);
    MoveManager::SetActiveMovesPaused(false);
    // Back in play, completing whatever is active must find nothing left: the one score is from
    // OnMoveCompleted above.
    MoveManager::CompleteActiveMoves(-1);
    EXPECT_EQ(scored.size(), 1u);
}

}  // namespace
}  // namespace Kinetra::Gameplay::Testing
