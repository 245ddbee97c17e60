// Claps through the real hit test: which hands a chart limb asks for under both mirroring answers,
// completion at the second hand's arrival (never from hands resting as it turns alive), the reach,
// the colours, and a hand that leaves during a pause.
#include "gameplay/moves/clap.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/render/material.h"
#include "move_fixture.h"

namespace Kinetra::Gameplay::Testing {
namespace {

using MoveTypes::Clap;
using MoveTypes::Touch;

class ClapTest : public MoveFixture {
protected:
    void SetUp() override {
        MoveFixture::SetUp();
        MakeGrids();
    }

    // Builds a clap as MakeTouch() builds a touch: a copy of the template under the player's grid,
    // with the player index set before Configure(). The world owns the object, so the returned
    // reference ends with DestroyImmediate() or with the scene.
    Clap& MakeClap(int player, UIPointType limb, Data::GridPosition cell, float lifespan = 5000) {
        const Engine::Node* original = scene->world->Template("ClapMove");
        EXPECT_NE(original, nullptr);
        auto* grid = player == 0 ? GridManager::Player1Grid() : GridManager::Player2Grid();
        Engine::Node& object = scene->world->Instantiate(*original, &grid->GetNode());
        auto& clap = *object.GetComponent<Clap>();
        clap.targetPlayerIndex = player;
        clap.Configure(std::make_shared<Data::MoveData>(limb, MoveType::CLAP, cell, lifespan, ""));
        return clap;
    }

    // A point `units` play-canvas units to the right of the clap's centre.
    glm::vec2 Beside(const Clap& clap, float units) {
        // The offset runs along x alone, so the distance from the centre is exactly `units`. The
        // factor turns play-canvas units into the canvas pixels that CentreOf() returns.
        return CentreOf(clap) + glm::vec2(units * UI::PointTracking::UITrackedPointInteractable::PixelsPerPlayCanvasUnit(clap.GetNode()), 0);
    }
};

TEST_F(ClapTest, TheChartLimbGivesTheFirstHandAndTheOtherHandIsTheSecond) {
    struct Case {
        const char* name;
        bool mirrored;
        UIPointType authored, first, second;
    };
    // With mirroring on, the authored limb is the first one as it stands. With it off, left and
    // right are swapped, so an authored LeftHand gives RightHand first. A first hand is paired
    // with the opposite hand, while a foot on either side is paired with RightHand.
    const std::vector<Case> cases{
        {"as captured, left hand", false, UIPointType::LeftHand, UIPointType::RightHand, UIPointType::LeftHand},
        {"as captured, right hand", false, UIPointType::RightHand, UIPointType::LeftHand, UIPointType::RightHand},
        {"as captured, left foot", false, UIPointType::LeftFoot, UIPointType::RightFoot, UIPointType::RightHand},
        {"as captured, right foot", false, UIPointType::RightFoot, UIPointType::LeftFoot, UIPointType::RightHand},
        {"mirrored, left hand", true, UIPointType::LeftHand, UIPointType::LeftHand, UIPointType::RightHand},
        {"mirrored, right hand", true, UIPointType::RightHand, UIPointType::RightHand, UIPointType::LeftHand},
        {"mirrored, left foot", true, UIPointType::LeftFoot, UIPointType::LeftFoot, UIPointType::RightHand},
        {"mirrored, right foot", true, UIPointType::RightFoot, UIPointType::RightFoot, UIPointType::RightHand},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // Set before MakeClap(), because configuring settles the limbs from this flag. The
        // fixture's TearDown() turns it back on.
        WebcamManagement::WebcamTextureManager::mirrorCameraImage = row.mirrored;
        Clap& clap = MakeClap(0, row.authored, {2, 2});
        EXPECT_EQ(clap.FirstHand(), row.first);
        EXPECT_EQ(clap.SecondHand(), row.second);
        const Engine::Color a = Touch::LimbColor(0, row.first);
        const Engine::Color b = Touch::LimbColor(0, row.second);
        // With equal colours the checks below could not tell a swapped pair from a correct one, so
        // the row stops here.
        ASSERT_NE(a, b);
        EXPECT_EQ(clap.clapRenderer->GetMaterial()->GetColor("_Color_A"), a);
        EXPECT_EQ(clap.clapRenderer->GetMaterial()->GetColor("_Color_B"), b);
        EXPECT_EQ(clap.LeadInRenderer()->gradientFrom, a) << "the lead-in ring runs from one hand's colour";
        EXPECT_EQ(clap.LeadInRenderer()->gradientTo, b) << "to the other's";
        EXPECT_EQ(clap.dotArrayRing->startColorMin, a);
        EXPECT_EQ(clap.dotArrayRing->startColorMax, b);
        MakeAlive(clap);
        // The hands come one at a time, each with its own frame and after the clap is alive, so
        // each is a fresh arrival and the state can be checked in between.
        auto& first = AddHand(0, row.first, CentreOf(clap));
        scene->Step(Frame);
        EXPECT_EQ(clap.GetMoveState(), MoveState::ALIVE) << "one hand is not a clap";
        auto& second = AddHand(0, row.second, CentreOf(clap));
        scene->Step(Frame);
        EXPECT_EQ(clap.GetMoveState(), MoveState::COMPLETED) << "at the second hand's arrival";
        // Each row uses the same cell. Markers left behind would already be resting on the next
        // row's clap.
        scene->world->DestroyImmediate(first.GetNode());
        scene->world->DestroyImmediate(second.GetNode());
        scene->world->DestroyImmediate(clap.GetNode());
    }
}

TEST_F(ClapTest, HandsRestingOnItAsItTurnsAliveCompleteItOnlyOnceOneLeavesAndReturns) {
    Clap& clap = MakeClap(0, UIPointType::LeftHand, {2, 2});
    auto& left = AddHand(0, UIPointType::LeftHand, CentreOf(clap));
    AddHand(0, UIPointType::RightHand, CentreOf(clap));
    // This frame lets both hands settle on the clap before it turns alive.
    scene->Step(Frame);
    MakeAlive(clap);
    for (int frame = 0; frame < 10; ++frame) scene->Step(Frame);
    EXPECT_EQ(clap.GetMoveState(), MoveState::ALIVE);
    // The left hand alone goes off and comes back. The right hand never moves, so its resting
    // presence is enough once the other one arrives anew.
    left.MoveTo(CentreOf(clap) + glm::vec2(400, 0));
    scene->Step(Frame);
    EXPECT_EQ(clap.GetMoveState(), MoveState::ALIVE);
    left.MoveTo(CentreOf(clap));
    scene->Step(Frame);
    EXPECT_EQ(clap.GetMoveState(), MoveState::COMPLETED);
    EXPECT_EQ(scored.size(), 1u);
}

TEST_F(ClapTest, ReachesNineUnitsOrFifteenArmsOnly) {
    struct Case {
        const char* name;
        GameManager::BodyMode mode;
        float units;
        bool reaches;
    };
    // Each mode is tried half a unit inside and half a unit outside its reach of 9 or 15 units.
    const std::vector<Case> cases{
        {"full body, 8.5", GameManager::BodyMode::FullBody, 8.5f, true},
        {"full body, 9.5", GameManager::BodyMode::FullBody, 9.5f, false},
        {"arms only, 14.5", GameManager::BodyMode::ArmsOnly, 14.5f, true},
        {"arms only, 15.5", GameManager::BodyMode::ArmsOnly, 15.5f, false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        GameManager::SetBodyMode(row.mode);
        // The fixture leaves mirroring on, so the authored left hand is also the first hand and
        // `firstHandInPoint` is the flag that shows the reach.
        Clap& clap = MakeClap(0, UIPointType::LeftHand, {2, 2});
        MakeAlive(clap);
        auto& left = AddHand(0, UIPointType::LeftHand, Beside(clap, row.units));
        scene->Step(Frame);
        EXPECT_EQ(clap.firstHandInPoint, row.reaches);
        scene->world->DestroyImmediate(left.GetNode());
        scene->world->DestroyImmediate(clap.GetNode());
    }
}

TEST_F(ClapTest, AHandThatLeavesDuringAPauseIsNotOnTheClapAfterIt) {
    Clap& clap = MakeClap(0, UIPointType::LeftHand, {2, 2});
    MakeAlive(clap);
    auto& left = AddHand(0, UIPointType::LeftHand, CentreOf(clap));
    scene->Step(Frame);
    // Without this, the check during the pause could pass merely because the hand had never been
    // noticed.
    ASSERT_TRUE(clap.firstHandInPoint);
    // This test has no move manager, so the game's state and the clap's own state are both
    // switched by hand.
    GameManager::SetGameState(GameManager::GameState::Paused);
    clap.SetMoveState(MoveState::PAUSED);
    left.MoveTo(CentreOf(clap) + glm::vec2(400, 0));
    scene->Step(Frame);
    EXPECT_FALSE(clap.firstHandInPoint) << "the exit counts while paused";
    GameManager::SetGameState(GameManager::GameState::Play);
    clap.SetMoveState(MoveState::ALIVE);
    // The second hand arrives while the first is gone. Had the exit been lost in the pause, this
    // arrival would complete the clap.
    AddHand(0, UIPointType::RightHand, CentreOf(clap));
    scene->Step(Frame);
    EXPECT_EQ(clap.GetMoveState(), MoveState::ALIVE) << "one hand alone never claps";
    EXPECT_TRUE(scored.empty());
}

}  // namespace
}  // namespace Kinetra::Gameplay::Testing
