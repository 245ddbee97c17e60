// Poses through the real hit test: hold patterns on three sub-spots, which limb and player count,
// mirroring of sub-spot limbs, the colour lines, early holds, the cells refused, and the container
// and the pose list after failure in Finished and after a clear.
#include "gameplay/moves/pose.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/render/material.h"
#include "move_fixture.h"

namespace Kinetra::Gameplay::Testing {
namespace {

using Display::SubspotController;
using MoveTypes::Pose;
using MoveTypes::Touch;

struct Spot {
    UIPointType limb;
    Data::GridPosition cell;
};

// One spot at cell (0, 1) gives {"subSpots":[{"limb":N,"position":{"x":0,"y":1}}]}, with N the
// limb's enum value. The comma goes before each spot but the first, and an empty list gives a
// valid empty array, which the pose without spots uses.
std::string PosePayloadText(const std::vector<Spot>& spots) {
    std::string text = R"({"subSpots":[)";
    for (std::size_t index = 0; index < spots.size(); ++index) {
        if (index) text += ",";
        text += R"({"limb":)" + std::to_string(static_cast<int>(spots[index].limb)) + R"(,"position":{"x":)" +
                std::to_string(spots[index].cell.x) + R"(,"y":)" + std::to_string(spots[index].cell.y) + "}}";
    }
    return text + "]}";
}

class PoseTest : public MoveFixture {
protected:
    void SetUp() override {
        MoveFixture::SetUp();
        MakeGrids();
    }

    // Builds a pose from the template under the player's own grid, without going through the move
    // manager, so a test that needs it in activeMoves has to add it. An exception from Configure
    // passes straight to the caller. The default lifespan outlasts the longest hold sequence here,
    // about five seconds.
    Pose& MakePose(int player, const std::vector<Spot>& spots, float lifespan = 10000) {
        const Engine::Node* original = scene->world->Template("PoseMove");
        EXPECT_NE(original, nullptr);
        auto* grid = player == 0 ? GridManager::Player1Grid() : GridManager::Player2Grid();
        Engine::Node& object = scene->world->Instantiate(*original, &grid->GetNode());
        auto& pose = *object.GetComponent<Pose>();
        // Set ahead of Configure so the player is already known while the payload is laid out.
        pose.targetPlayerIndex = player;
        pose.Configure(std::make_shared<Data::MoveData>(UIPointType::LeftHand, MoveType::POSE, Data::GridPosition{2, 2},
                                                        lifespan, PosePayloadText(spots)));
        return pose;
    }

    // Applies the layout up the chain before reading the pivot, so the centre can be used right
    // after Configure, with no frame stepped yet.
    static glm::vec2 CentreOfSpot(const SubspotController& spot) {
        auto* rect = spot.GetNode().GetComponent<Engine::RectTransform>();
        rect->ApplyLayoutUpwards();
        return glm::vec2(rect->WorldPivot());
    }

    // Frames until the pose completes (at most `limit`), stepping 1/64 s.
    int FramesToComplete(Pose& pose, int limit = 200) {
        // Counts from 1 and steps before it looks, so a pose that completes on the next step gives
        // 1. A pose that fails or stays alive gives -1 after the limit.
        for (int frame = 1; frame <= limit; ++frame) {
            scene->Step(Frame);
            if (pose.GetMoveState() == MoveState::COMPLETED) return frame;
        }
        return -1;
    }

    // Spot order matters: tests address the controllers by these indices, and lines run between
    // neighbours in this list.
    const std::vector<Spot> three{{UIPointType::LeftHand, {0, 1}}, {UIPointType::RightHand, {5, 1}}, {UIPointType::LeftFoot, {2, 5}}};
};

TEST_F(PoseTest, CompletesOnTheFirstFrameEverySpotIsHeldLongEnoughByItsOwnLimbs) {
    struct Case {
        const char* name;
        GameManager::BodyMode mode;
        std::vector<Spot> spots;
        int frames;  // the enter frame, then stays until the hold passes the activation time
    };
    // One second is 64 frames, and the hold must pass it, not just reach it: 1 enter frame + 65
    // stays = 66. Half a second gives 1 + 33 = 34. The middle row asks the left hand to be in two
    // cells at once, so it runs out the limit and gives -1.
    const std::vector<Case> cases{
        {"full body, 1 s", GameManager::BodyMode::FullBody, three, 66},
        {"arms only, 0.5 s", GameManager::BodyMode::ArmsOnly,
         {{UIPointType::LeftHand, {0, 1}}, {UIPointType::RightHand, {5, 1}}, {UIPointType::LeftHand, {0, 4}}}, -1},
        {"arms only, two hands, 0.5 s", GameManager::BodyMode::ArmsOnly,
         {{UIPointType::LeftHand, {0, 1}}, {UIPointType::RightHand, {5, 1}}}, 34},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // Set before the pose is made, so the row's mode applies from Configure onwards.
        GameManager::SetBodyMode(row.mode);
        Pose& pose = MakePose(0, row.spots);
        MakeAlive(pose);
        // One marker per limb, as tracking gives: two spots for one limb can never both be held.
        std::vector<Kinetra::Testing::TestMarker*> hands;
        std::vector<UIPointType> placed;
        for (std::size_t index = 0; index < row.spots.size(); ++index) {
            // In the middle row spot 2 repeats LeftHand, so the one left hand stays on spot 0 and
            // spot 2 is left unheld.
            if (std::find(placed.begin(), placed.end(), row.spots[index].limb) != placed.end()) continue;
            placed.push_back(row.spots[index].limb);
            hands.push_back(&AddHand(0, row.spots[index].limb, CentreOfSpot(*pose.subSpotControllers[index])));
        }
        // The limit of 150 lies well above 66, so -1 means the pose was not going to complete, not
        // that it was cut short.
        EXPECT_EQ(FramesToComplete(pose, 150), row.frames);
        // Markers left behind would sit on the same cells and start holding the next row's spots.
        for (auto* hand : hands) scene->world->DestroyImmediate(hand->GetNode());
        scene->world->DestroyImmediate(*pose.container);
        scored.clear();
    }
}

TEST_F(PoseTest, LettingGoRestartsOnlyThatSpotAndAWrongLimbOrPlayerBlocks) {
    Pose& pose = MakePose(0, three);
    MakeAlive(pose);
    auto& left = AddHand(0, UIPointType::LeftHand, CentreOfSpot(*pose.subSpotControllers[0]));
    auto& right = AddHand(0, UIPointType::RightHand, CentreOfSpot(*pose.subSpotControllers[1]));
    auto& wrong = AddHand(0, UIPointType::RightFoot, CentreOfSpot(*pose.subSpotControllers[2]));
    // 40 frames is 0.625 s, short of the full second, so no spot is complete when the right hand
    // lets go.
    for (int frame = 0; frame < 40; ++frame) scene->Step(Frame);
    right.MoveTo({10, 10});
    scene->Step(Frame);
    right.MoveTo(CentreOfSpot(*pose.subSpotControllers[1]));
    // The left hand has now held for 40 + 1 + 40 = 81 frames, past the 66 it needs. The right hand
    // has only the 40 since its return.
    for (int frame = 0; frame < 40; ++frame) scene->Step(Frame);
    EXPECT_TRUE(pose.subSpotControllers[0]->IsComplete()) << "the held spot kept its time";
    EXPECT_FALSE(pose.subSpotControllers[1]->IsComplete()) << "the released spot started again";
    EXPECT_EQ(pose.subSpotControllers[2]->CurrentPoint(), &wrong) << "the wrong limb holds the spot";
    // The right foot got there first and stays the current point, so the correct foot arriving on
    // the same spot changes nothing.
    auto& foot = AddHand(0, UIPointType::LeftFoot, CentreOfSpot(*pose.subSpotControllers[2]));
    for (int frame = 0; frame < 80; ++frame) scene->Step(Frame);
    EXPECT_EQ(pose.GetMoveState(), MoveState::ALIVE) << "the wrong limb blocks the right one";
    // No frame may be stepped between removing the wrong foot and moving the right one away, or
    // that foot would take the spot before the other player's does.
    scene->world->DestroyImmediate(wrong.GetNode());
    auto& other = AddHand(1, UIPointType::LeftFoot, CentreOfSpot(*pose.subSpotControllers[2]));
    foot.MoveTo({10, 10});
    for (int frame = 0; frame < 80; ++frame) scene->Step(Frame);
    EXPECT_EQ(pose.subSpotControllers[2]->CurrentPoint(), &other);
    EXPECT_EQ(pose.GetMoveState(), MoveState::ALIVE) << "the other player never counts";
    scene->world->DestroyImmediate(other.GetNode());
    foot.MoveTo(CentreOfSpot(*pose.subSpotControllers[2]));
    // The time gathered by the other player's foot must not carry over. If it did, the pose would
    // complete almost at once instead of needing a new hold of a full second.
    EXPECT_GT(FramesToComplete(pose), 60);
    (void)left;
}

TEST_F(PoseTest, HeldInTheLeadInItCompletesOnItsFirstAliveFrameAndWithoutSpotsAtOnce) {
    Pose& pose = MakePose(0, three);
    // Keeps the pose in its lead-in, far enough along for its spots to gather hold time.
    pose.SetLeadInProgress(0.85f);
    for (std::size_t index = 0; index < three.size(); ++index)
        AddHand(0, three[index].limb, CentreOfSpot(*pose.subSpotControllers[index]));
    // 80 frames is more than the 66 a full hold takes, so only the lead-in state can be holding
    // completion back.
    for (int frame = 0; frame < 80; ++frame) scene->Step(Frame);
    EXPECT_EQ(pose.GetMoveState(), MoveState::LEADIN) << "no completion before it is alive";
    MakeAlive(pose);
    scene->Step(Frame);
    EXPECT_EQ(pose.GetMoveState(), MoveState::COMPLETED) << "the hold gathered in the lead-in counts";
    // With no spots there is nothing left to wait for, so a single alive frame is enough.
    Pose& empty = MakePose(0, {});
    MakeAlive(empty);
    scene->Step(Frame);
    EXPECT_EQ(empty.GetMoveState(), MoveState::COMPLETED);
}

TEST_F(PoseTest, SubSpotLimbsAreMirroredOnceAndLinesRunBetweenTheirColours) {
    for (const bool mirrored : {false, true}) {
        SCOPED_TRACE(mirrored ? "mirrored (the game)" : "as captured");
        // Set before MakePose, because the limbs are already mapped when Configure returns. The
        // flag is static and outlives the pose; this order of values leaves it true.
        WebcamManagement::WebcamTextureManager::mirrorCameraImage = mirrored;
        Pose& pose = MakePose(0, {{UIPointType::LeftFoot, {1, 4}}, {UIPointType::LeftHand, {1, 1}}});
        // With the flag on, payload limbs stay as written; with it off, left and right swap. A
        // second swap would bring back LeftFoot in the unmirrored case, and that is how mirroring
        // twice would show up.
        const UIPointType foot = mirrored ? UIPointType::LeftFoot : UIPointType::RightFoot;
        const UIPointType hand = mirrored ? UIPointType::LeftHand : UIPointType::RightHand;
        EXPECT_EQ(pose.subSpotLimbs, (std::vector<UIPointType>{foot, hand}));
        EXPECT_EQ(pose.subSpotControllers[0]->limbAssignment, foot);
        // Lines join neighbouring spots, so n spots make n - 1 lines: one here, two for the
        // three-spot pose.
        ASSERT_EQ(pose.connectionLines.size(), 1u);
        EXPECT_EQ(pose.connectionLines[0]->startColor, Touch::LimbColor(0, hand)) << "the newer spot's colour at 0";
        EXPECT_EQ(pose.connectionLines[0]->endColor, Touch::LimbColor(0, foot)) << "the older spot's dot colour at 1";
        EXPECT_FALSE(pose.connectionLines[0]->Enabled()) << "hidden until pop-in";
        pose.SetLeadInProgress(0.8f);
        EXPECT_TRUE(pose.connectionLines[0]->Enabled());
        scene->world->DestroyImmediate(*pose.container);
    }
}

TEST_F(PoseTest, EachLineJoinsItsTwoSpots) {
    Pose& pose = MakePose(0, three);
    ASSERT_EQ(pose.connectionLines.size(), 2u);
    for (std::size_t index = 0; index < 2; ++index) {
        SCOPED_TRACE(index);
        const Engine::LineRenderer& line = *pose.connectionLines[index];
        // Line points are local to the line's node, so they are taken to world space before being
        // compared with the spot centres.
        const glm::vec3 from = line.GetNode().TransformPoint(glm::vec3(line.points[0], 0.0f));
        const glm::vec3 to = line.GetNode().TransformPoint(glm::vec3(line.points[1], 0.0f));
        EXPECT_NEAR(glm::length(glm::vec2(from) - CentreOfSpot(*pose.subSpotControllers[index + 1])), 0, 0.01f) << "line i starts at spot i + 1";
        EXPECT_NEAR(glm::length(glm::vec2(to) - CentreOfSpot(*pose.subSpotControllers[index])), 0, 0.01f) << "and ends at spot i";
    }
}

// Row 5 is accepted elsewhere in this file, so y = 6 is the first row off the grid. The first spot
// is valid, which makes the index in the message meaningful.
TEST_F(PoseTest, RefusesASubSpotOffTheGridNamingTheFieldAndCell) {
    try {
        MakePose(0, {{UIPointType::LeftHand, {1, 1}}, {UIPointType::RightHand, {0, 6}}});
        ADD_FAILURE() << "configured";
    } catch (const std::exception& error) {
        EXPECT_NE(std::string(error.what()).find("subSpots[1].position (0, 6)"), std::string::npos) << error.what();
    }
    // A refused pose must leave no container under the grid, even though its first spot was fine.
    for (Engine::Node* child : GridManager::Player1Grid()->GetNode().Children()) EXPECT_NE(child->Name(), "Pose Container");
}

TEST_F(PoseTest, AFailedPoseLeavesTheListsInFinishedAndLinesSurviveAClear) {
    auto& manager = scene->world->CreateNode("Moves").AddComponent<MoveManager>();
    scene->Step(Frame);
    // A lifespan of 100 runs out within the 10 frames below, about 156 ms.
    Pose& pose = MakePose(0, three, 100);
    // MakePose bypasses the manager, so the container is listed by hand; otherwise the empty-list
    // check would pass without proving anything.
    manager.activeMoves.emplace_back(pose.container.Get());
    MakeAlive(pose);
    GameManager::SetGameState(GameManager::GameState::Finished);
    for (int frame = 0; frame < 10; ++frame) scene->Step(Frame);
    EXPECT_EQ(pose.GetMoveState(), MoveState::FAILED);
    EXPECT_TRUE(manager.activeMoves.empty()) << "off the list although the run has finished";
    // Gives the miss time to be reported, and a repeated report time to show up: the count must be
    // exactly one.
    for (int frame = 0; frame < 80; ++frame) scene->Step(Frame);
    EXPECT_EQ(missed.size(), 1u) << "a miss in Finished";
    GameManager::SetGameState(GameManager::GameState::Play);
    Pose& second = MakePose(0, three);
    manager.activeMoves.emplace_back(second.container.Get());
    MoveManager::ClearAllMoves();
    // Called both straight after the clear and after a step, since activePoses may still hold
    // entries of poses that are gone. The update has to skip those, and the last check accepts
    // entries as long as none refers to a live pose.
    Pose::UpdateAllConnectionLines();
    scene->Step(Frame);
    Pose::UpdateAllConnectionLines();
    EXPECT_TRUE(std::none_of(Pose::activePoses.begin(), Pose::activePoses.end(), [](const auto& entry) { return static_cast<bool>(entry); }));
}

}  // namespace
}  // namespace Kinetra::Gameplay::Testing
