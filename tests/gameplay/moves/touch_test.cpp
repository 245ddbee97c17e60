// Touch spots through the real hit test: limbs and colours for both mirroring answers, the lifetime,
// holding and leaving, who may take a spot, results reported once and at the right moment.
#include "gameplay/moves/touch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/render/material.h"
#include "move_fixture.h"

namespace Kinetra::Gameplay::Testing {
namespace {

using MoveTypes::Touch;

// Each test places a spot on a cell through MakeTouch, usually brings it to life with MakeAlive,
// puts hands at its centre and steps the world, then reads the spot's state, held point and
// renderers. Scores and misses collect in the fixture's scored and missed lists, which loops clear
// where their counts matter. Frame is 1/64 s, which a float holds exactly, so hold times add up
// without rounding and the boundary tests can ask for an exact frame. MakeTouch needs the grids,
// so they are made in SetUp.
class TouchTest : public MoveFixture {
protected:
    void SetUp() override {
        MoveFixture::SetUp();
        MakeGrids();
    }
};

TEST_F(TouchTest, AChartLimbIsThePlayersOwnWhenShownMirroredAndSwapsWhenShownAsCaptured) {
    struct Case {
        const char* name;
        bool mirrored;
        UIPointType authored;
        UIPointType expected;
    };
    const std::vector<Case> cases{
        {"mirrored, left hand", true, UIPointType::LeftHand, UIPointType::LeftHand},
        {"mirrored, right foot", true, UIPointType::RightFoot, UIPointType::RightFoot},
        {"as captured, left hand", false, UIPointType::LeftHand, UIPointType::RightHand},
        {"as captured, right hand", false, UIPointType::RightHand, UIPointType::LeftHand},
        {"as captured, left foot", false, UIPointType::LeftFoot, UIPointType::RightFoot},
        {"as captured, right foot", false, UIPointType::RightFoot, UIPointType::LeftFoot},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // Set before MakeTouch, because the limb is translated while the move is configured and
        // the result is written into its data.
        WebcamManagement::WebcamTextureManager::mirrorCameraImage = row.mirrored;
        Touch& touch = MakeTouch(0, row.authored, {1, 2});
        EXPECT_EQ(touch.moveRef->limb, row.expected) << "the data is changed in place";
        EXPECT_EQ(touch.LeadInRenderer()->color, Touch::LimbColor(0, row.expected)) << "the band of the limb asked for";
        EXPECT_EQ(touch.dotRenderer->GetMaterial()->GetColor("_Color_A"), Touch::LimbColor(0, row.expected));
        MakeAlive(touch);
        // The wrong limb is added first and at the same point, so neither order nor distance
        // favours the right one. For an expected right hand, MirroredLimb makes this a left hand.
        auto& wrong = AddHand(0, MoveTypes::Touch::MirroredLimb(row.expected), CentreOf(touch));
        auto& right = AddHand(0, row.expected, CentreOf(touch));
        scene->Step(Frame);
        EXPECT_EQ(touch.currentPoint.Get(), &right);
        EXPECT_NE(touch.currentPoint.Get(), &wrong);
        // The rows share one world and one cell, so hands and spot are removed before the next
        // row; a hand left behind could take the next spot.
        scene->world->DestroyImmediate(wrong.GetNode());
        scene->world->DestroyImmediate(right.GetNode());
        scene->world->DestroyImmediate(touch.GetNode());
    }
    EXPECT_EQ(Touch::LimbColor(0, UIPointType::LeftHand), Touch::LimbColor(0, UIPointType::LeftHand));
    // The colour checks above could not notice a swapped limb if both hands shared a band.
    EXPECT_NE(Touch::LimbColor(0, UIPointType::LeftHand), Touch::LimbColor(0, UIPointType::RightHand));
}

TEST_F(TouchTest, ASpotForAPlayerWhoDoesNotExistIsWhiteWithOneError) {
    Engine::LogCapture log;
    // Two lookups for the same missing player, on different limbs, must leave a single error in
    // the log between them.
    EXPECT_EQ(Touch::LimbColor(5, UIPointType::LeftHand), Engine::Color::White());
    EXPECT_EQ(Touch::LimbColor(5, UIPointType::RightHand), Engine::Color::White());
    EXPECT_EQ(log.Texts(Engine::LogLevel::Error).size(), 1u);
    // The player exists this time but index 0, the left hand's, holds no band; the lookup still
    // has to end in white.
    Core::Player::PlayerManager::players[0]->calibratedColorIndexes[0] = -1;
    EXPECT_EQ(Touch::LimbColor(0, UIPointType::LeftHand), Engine::Color::White()) << "no band learned";
}

TEST_F(TouchTest, FailsOnTheFrameItsAliveTimeReachesTheLifespanWithOneMissAtRemoval) {
    Touch& touch = MakeTouch(0, UIPointType::LeftHand, {0, 0}, 1000);
    // These 625 ms of lead-in would push the failure forward by five frames if they counted
    // towards the lifespan.
    for (int frame = 0; frame < 5; ++frame) scene->Step(0.125);
    EXPECT_EQ(touch.GetMoveState(), MoveState::LEADIN) << "no time runs in the lead-in";
    MakeAlive(touch);
    // Seven steps of 125 ms make 875 and leave 125 of the 1000. The eighth step reaches 1000
    // exactly, which already counts as expired.
    for (int frame = 1; frame <= 7; ++frame) scene->Step(0.125);
    EXPECT_EQ(touch.GetMoveState(), MoveState::ALIVE);
    EXPECT_FLOAT_EQ(touch.remainingLifetime, 125);
    scene->Step(0.125);
    EXPECT_EQ(touch.GetMoveState(), MoveState::FAILED) << "at 1000 ms exactly";
    EXPECT_TRUE(missed.empty()) << "the miss comes with the removal";
    // A Live handle turns false when its node is destroyed, so it can still be asked after the
    // removal, when the touch reference no longer may be used.
    Engine::Live<Engine::Node> object(&touch.GetNode());
    // Seven steps reach 0.875 s after the failure, still short of the wait. The two single steps
    // below carry it to 1.125 s, past the removal.
    scene->StepFor(0.875, 0.125);
    EXPECT_TRUE(object) << "removed deletionWaitTime after the failure";
    scene->Step(0.125);
    scene->Step(0.125);
    EXPECT_FALSE(object);
    ASSERT_EQ(missed.size(), 1u);
    EXPECT_EQ(missed[0].player, 0);
    EXPECT_TRUE(scored.empty());
}

TEST_F(TouchTest, AMissIsReportedOnlyInPlayOrFinishedAndExplainedElsewhere) {
    struct Case {
        const char* name;
        GameManager::GameState state;
        bool missed;
    };
    const std::vector<Case> cases{{"play", GameManager::GameState::Play, true},
                                  {"finished", GameManager::GameState::Finished, true},
                                  {"tutorial", GameManager::GameState::Tutorial, false},
                                  {"idle", GameManager::GameState::Idle, false}};
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // Every row starts in play so that its spot fails in the same way; only the state at the
        // removal differs.
        GameManager::SetGameState(GameManager::GameState::Play);
        missed.clear();
        // A lifespan of 10 ms is shorter than one frame of about 15.6 ms, so a single step is
        // enough to fail it.
        Touch& touch = MakeTouch(1, UIPointType::RightFoot, {4, 5}, 10);
        MakeAlive(touch);
        scene->Step(Frame);
        ASSERT_EQ(touch.GetMoveState(), MoveState::FAILED);
        // Changed after the failure and before the removal, since the state at the removal decides
        // whether the miss is reported.
        GameManager::SetGameState(row.state);
        Engine::LogCapture log;
        scene->StepFor(1.1, 0.1);
        EXPECT_EQ(missed.size(), row.missed ? 1u : 0u);
        // Miss and error exclude each other: a state that reports no miss must name itself in the
        // log instead.
        EXPECT_EQ(log.Contains(Engine::LogLevel::Error, std::string("Error: request to destroy move while in ") +
                                                            std::string(Core::ToString(row.state))),
                  !row.missed);
    }
}

TEST_F(TouchTest, HoldingCompletesStrictlyAfterTheActivationTimeAndScoresOnce) {
    Touch& touch = MakeTouch(0, UIPointType::RightHand, {3, 1});
    MakeAlive(touch);
    // Off centre on purpose: the whole spot takes a hand, not just its middle.
    auto& hand = AddHand(0, UIPointType::RightHand, CentreOf(touch) + glm::vec2(20, -20));
    scene->Step(Frame);
    ASSERT_EQ(touch.currentPoint.Get(), &hand) << "the first touching frame enters";
    EXPECT_TRUE(touch.hoverRenderer->Enabled());
    // The entering frame adds no time, so 64 further frames of 1/64 s bring the hold to exactly
    // 1.0. The comparison is strict, and the completion waits for the next frame.
    for (int frame = 0; frame < 64; ++frame) scene->Step(Frame);
    EXPECT_FLOAT_EQ(touch.currentTime, 1.0f);
    EXPECT_EQ(touch.GetMoveState(), MoveState::ALIVE) << "exactly the activation time is not enough";
    scene->Step(Frame);
    EXPECT_EQ(touch.GetMoveState(), MoveState::COMPLETED);
    ASSERT_EQ(scored.size(), 1u);
    EXPECT_EQ(scored[0].player, 0);
    EXPECT_EQ(scored[0].move, &touch);
    EXPECT_FALSE(touch.hoverRenderer->Enabled());
    EXPECT_FALSE(touch.dotRenderer->Enabled());
    EXPECT_TRUE(touch.ringRenderer->Enabled());

    // Three more routes to completion, by direct call, debug call and auto-complete for this
    // player, run against a move that is already completed.
    touch.OnMoveCompleted();
    touch.DebugCompleteMove();
    MoveManager::SetAutoCompleteMoves(0, true);
    scene->StepFor(0.4, Frame);
    EXPECT_EQ(scored.size(), 1u) << "a second completion does nothing";
    // 0.4 s and 0.2 s put this check 0.6 s after the completion: past the ring's half second, but
    // before the spot itself is removed.
    scene->StepFor(0.2, Frame);
    EXPECT_FALSE(touch.ringRenderer->Enabled()) << "the completion ring goes after half a second";
    // Runs on past the removal to show that a completed move is not reported as missed when it
    // goes.
    scene->StepFor(1.0, Frame);
    EXPECT_EQ(scored.size(), 1u);
    EXPECT_TRUE(missed.empty());
}

TEST_F(TouchTest, LeavingResetsTheHoldAndASecondHandCannotTakeItOver) {
    Touch& touch = MakeTouch(0, UIPointType::LeftHand, {1, 2});
    MakeAlive(touch);
    const glm::vec2 centre = CentreOf(touch);
    auto& first = AddHand(0, UIPointType::LeftHand, centre);
    // 32 frames, the first of which just enters, so the hold stands at 31/64, about 0.48 s.
    scene->StepFor(0.5, Frame);
    EXPECT_GT(touch.currentTime, 0.4f);
    auto& second = AddHand(0, UIPointType::LeftHand, centre);
    // Brings the first hand's hold to about 0.73 s, still short of the second it needs, so the
    // spot stays alive for the handover below.
    scene->StepFor(0.25, Frame);
    EXPECT_EQ(touch.currentPoint.Get(), &first) << "no takeover while the first holds";
    first.MoveTo(centre + glm::vec2(400, 0));
    // Leaving and entering happen in one frame: the first hand is let go, the time drops to 0 and
    // the waiting hand is taken.
    scene->Step(Frame);
    EXPECT_EQ(touch.currentTime, 0.0f) << "leaving resets the hold";
    EXPECT_EQ(touch.currentPoint.Get(), &second) << "the other hand, still there, starts afresh";
    second.MoveTo(centre + glm::vec2(-400, 0));
    scene->Step(Frame);
    EXPECT_FALSE(touch.hoverRenderer->Enabled());
    second.MoveTo(centre);
    scene->Step(Frame);
    // With the earlier 0.73 s carried over, the hold would be past one second here and the spot
    // completed. Being alive shows that it started from 0, and the next 0.6 s finish it.
    scene->StepFor(0.5, Frame);
    EXPECT_EQ(touch.GetMoveState(), MoveState::ALIVE);
    scene->StepFor(0.6, Frame);
    EXPECT_EQ(touch.GetMoveState(), MoveState::COMPLETED);
    EXPECT_EQ(scored.size(), 1u);
}

TEST_F(TouchTest, TheOtherPlayersHandIsRejectedUnlessTheMoveCanBeStolen) {
    for (const bool stealable : {false, true}) {
        SCOPED_TRACE(stealable ? "can be stolen" : "cannot be stolen");
        scored.clear();
        Touch& touch = MakeTouch(0, UIPointType::LeftHand, {2, 2});
        touch.moveCanBeStolen = stealable;
        MakeAlive(touch);
        auto& intruder = AddHand(1, UIPointType::LeftHand, CentreOf(touch));
        // Longer than the one second hold, so a spot that accepts the intruder has time to
        // complete and one that rejects it is seen to stay alive.
        scene->StepFor(1.2, Frame);
        EXPECT_EQ(touch.GetMoveState(), stealable ? MoveState::COMPLETED : MoveState::ALIVE);
        EXPECT_EQ(scored.size(), stealable ? 1u : 0u);
        if (stealable) {
            EXPECT_EQ(scored[0].player, 0) << "scored for the move's player";
        }
        scene->world->DestroyImmediate(intruder.GetNode());
        scene->world->DestroyImmediate(touch.GetNode());
    }
}

TEST_F(TouchTest, AHandRestingOnTheSpotBeforeItTurnsAliveHoldsItAndKeepsOthersOut) {
    Touch& touch = MakeTouch(0, UIPointType::LeftHand, {1, 2});
    touch.SetLeadInProgress(0.5f);
    const glm::vec2 centre = CentreOf(touch);
    auto& resting = AddHand(0, UIPointType::LeftHand, centre);
    // Half a second of contact during the lead-in. It neither holds the spot nor counts towards
    // the hold later on.
    scene->StepFor(0.5, Frame);
    EXPECT_FALSE(touch.currentPoint) << "nothing is held in the lead-in";
    MakeAlive(touch);
    // The hand has not moved since the lead-in; being there on the first alive frame is enough,
    // with no fresh entry needed.
    scene->Step(Frame);
    EXPECT_EQ(touch.currentPoint.Get(), &resting);
    EXPECT_TRUE(touch.hoverRenderer->Enabled());
    auto& other = AddHand(0, UIPointType::LeftHand, centre);
    scene->StepFor(0.5, Frame);
    EXPECT_EQ(touch.currentPoint.Get(), &resting);
    (void)other;
    scene->StepFor(0.6, Frame);
    EXPECT_EQ(touch.GetMoveState(), MoveState::COMPLETED);
    EXPECT_EQ(scored.size(), 1u);
}

TEST_F(TouchTest, LeadInShrinksTheRingPopsTheDotAndCashGrabHidesTheRingAtOnce) {
    Touch& touch = MakeTouch(0, UIPointType::LeftHand, {0, 5});
    touch.SetLeadInProgress(0);
    EXPECT_FLOAT_EQ(touch.leadInObject->Size().x, 500);
    EXPECT_FALSE(touch.dotRenderer->Enabled());
    touch.SetLeadInProgress(0.5f);
    // The ring's size runs linearly from 500 down to 100: 500 - 400 * 0.5 = 300.
    EXPECT_FLOAT_EQ(touch.leadInObject->Size().x, 300);
    EXPECT_FALSE(touch.dotRenderer->Enabled());
    touch.SetLeadInProgress(0.8f);
    EXPECT_TRUE(touch.dotRenderer->Enabled()) << "pop-in";
    EXPECT_TRUE(touch.LeadInRenderer()->Enabled());
    touch.SetLeadInProgress(1.0f);
    EXPECT_FLOAT_EQ(touch.leadInObject->Size().x, 100);
    EXPECT_FALSE(touch.LeadInRenderer()->Enabled());

    // Set before the second spot is made. The first one ran without the modifier and showed its
    // ring until the lead-in ended.
    GameplayConfiguration::SetGameplayModifier(GameplayModifier::CashGrab);
    Touch& grab = MakeTouch(0, UIPointType::LeftHand, {5, 0});
    grab.SetLeadInProgress(0);
    EXPECT_FALSE(grab.LeadInRenderer()->Enabled());
}

TEST_F(TouchTest, ArmsOnlyPlayJudgesFromFartherAway) {
    Touch& touch = MakeTouch(0, UIPointType::LeftHand, {2, 2});
    EXPECT_EQ(touch.ValidPointDistance(), 9.0f);
    // The same spot is asked again without being configured anew, so the distance has to follow
    // the current body mode.
    GameManager::SetBodyMode(GameManager::BodyMode::ArmsOnly);
    EXPECT_EQ(touch.ValidPointDistance(), 15.0f);
}

TEST_F(TouchTest, ANewMoveIsTheLastChildOfItsGridSoItDrawsInFront) {
    Touch& older = MakeTouch(0, UIPointType::LeftHand, {2, 2});
    // Same cell as the older spot, so the two overlap and sibling order decides which one is seen
    // on top.
    Touch& newer = MakeTouch(0, UIPointType::RightHand, {2, 2});
    Engine::Node& grid = GridManager::Player1Grid()->GetNode();
    EXPECT_EQ(older.GetNode().Parent(), &grid);
    EXPECT_EQ(newer.GetNode().SiblingIndex(), static_cast<int>(grid.ChildCount()) - 1);
    EXPECT_LT(older.GetNode().SiblingIndex(), newer.GetNode().SiblingIndex());
}

TEST_F(TouchTest, ASpotFollowsItsCellWhenTheGridIsResized) {
    Touch& touch = MakeTouch(0, UIPointType::LeftHand, {4, 1});
    auto* cell = GridManager::GetCellAtPosition(0, {4, 1});
    gridManager->SetGridSizes(0.9f);
    // No frame runs after the resize, so the cell's layout is brought up to date by hand before
    // its centre is read.
    cell->ApplyLayoutUpwards();
    const glm::vec3 cellCentre = cell->WorldPivot();
    const glm::vec2 centre = CentreOf(touch);
    // Within a unit: the spot scales with the grid, the gaps between cells do not.
    EXPECT_NEAR(centre.x, cellCentre.x, 1.0f);
    EXPECT_NEAR(centre.y, cellCentre.y, 1.0f);
}

TEST_F(TouchTest, ACellOffTheGridFailsTheConfiguration) {
    // Columns end at 5. The exception leaves MakeTouch with its type intact, so a caller can catch
    // std::out_of_range.
    EXPECT_THROW(MakeTouch(0, UIPointType::LeftHand, {6, 0}), std::out_of_range);
}

}  // namespace
}  // namespace Kinetra::Gameplay::Testing
