// Swipes and poses in play: one frame judging 16 held curved swipes (8 chevrons each) and 4 poses of
// four sub-spots (budget 0.1 ms on one core, no allocation once warm). Each swipe is held by its own
// marker that wobbles across the arc without moving along it, so every frame projects, follows and
// never completes. The poses are not held: each frame judges them and finds them incomplete.
// Headless: no drawing is timed.
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/game_manager.h"
#include "engine/log.h"
#include "engine/render/register.h"
#include "gameplay/grid/grid_manager.h"
#include "gameplay/grid/move_grid_controller.h"
#include "gameplay/moves/pose.h"
#include "gameplay/moves/swipe.h"
#include "gameplay/song_preview.h"
#include "players/player.h"
#include "players/player_manager.h"
#include "support/hands_free_fixture.h"
#include "versus_grids_screen.h"
#include "bench_support/allocation_counter.h"

namespace {

using Kinetra::Core::GameManager;
using Kinetra::Core::BodyTracking::UIPointType;
using Kinetra::Gameplay::GridManager;
using Kinetra::Gameplay::MoveGridController;
using Kinetra::Gameplay::MoveState;
using Kinetra::Gameplay::MoveType;
using Kinetra::Gameplay::Data::GridPosition;
using Kinetra::Gameplay::Data::MoveData;
using Kinetra::Gameplay::MoveTypes::Pose;
using Kinetra::Gameplay::MoveTypes::Swipe;
using Kinetra::Testing::HandsFreeWorld;
using Kinetra::Testing::TestMarker;


// A curved swipe of 8 chevrons for the player, or null when no pair of cells in that column gives 8.
Swipe* CurvedSwipeOfEight(VersusGridsScreen& screen, int player, int column) {
    // Tries each start row, each later end row and each end column until a swipe has the right
    // length. The count is known only after Configure, so every candidate is really built: at most
    // 15 row pairs times 6 columns, or 90.
    const Engine::Node* original = screen.scene.world->Template("SwipeMove");
    auto* grid = player == 0 ? GridManager::Player1Grid() : GridManager::Player2Grid();
    for (int from = 0; from < 6; ++from)
        for (int to = from + 1; to < 6; ++to)
            for (int other = 0; other < 6; ++other) {
                Engine::Node& object = screen.scene.world->Instantiate(*original, &grid->GetNode());
                auto& swipe = *object.GetComponent<Swipe>();
                swipe.targetPlayerIndex = player;
                // For other = 2 and to = 4 this reads
                // {"endPosition":{"x":2,"y":4},"isCurvedSwipe":true,"isCounterClockwise":false}.
                const std::string payload = R"({"endPosition":{"x":)" + std::to_string(other) + R"(,"y":)" + std::to_string(to) +
                                            R"(},"isCurvedSwipe":true,"isCounterClockwise":false})";
                swipe.Configure(std::make_shared<MoveData>(UIPointType::LeftHand, MoveType::SWIPE, GridPosition{column, from}, 1.0e9f, payload));
                if (swipe.chevronCount == 8) return &swipe;
                // A rejected candidate goes at once, through its container, so that it is not left
                // on the grid to be judged in the timed frames. The swipe reference must not be
                // used after this.
                screen.scene.world->DestroyImmediate(*swipe.container);
            }
    return nullptr;
}

void BM_Frame_16HeldCurvedSwipes4Poses(benchmark::State& state) {
    VersusGridsScreen screen;
    std::vector<Swipe*> swipes;
    std::vector<TestMarker*> markers;
    for (int index = 0; index < 16; ++index) {
        // Players alternate and the column moves on every second swipe. Indexes 12 to 15 come back
        // to columns 0 and 1, so they repeat the searches of indexes 0 to 3.
        Swipe* swipe = CurvedSwipeOfEight(screen, index % 2, (index / 2) % 6);
        if (!swipe) {
            state.SkipWithError("no pair of cells gives a curved swipe of 8 chevrons");
            return;
        }
        // Lead-in finished first, then ALIVE: the swipe can be picked up from the first step on.
        swipe->SetLeadInProgress(1);
        swipe->SetMoveState(MoveState::ALIVE);
        swipes.push_back(swipe);
    }
    const Engine::Node* poseOriginal = screen.scene.world->Template("PoseMove");
    std::vector<Pose*> poses;
    for (int index = 0; index < 4; ++index) {
        const int player = index % 2;
        auto* grid = player == 0 ? GridManager::Player1Grid() : GridManager::Player2Grid();
        Engine::Node& object = screen.scene.world->Instantiate(*poseOriginal, &grid->GetNode());
        auto& pose = *object.GetComponent<Pose>();
        pose.targetPlayerIndex = player;
        // Limbs 0 and 1 get the outer columns of row index, limbs 2 and 3 get columns 1 and 4 of
        // row 5. Index only reaches 3, so the two rows never meet. Pose 2 has spots at (0,2),
        // (5,2), (1,5) and (4,5).
        const std::string payload = R"({"subSpots":[{"limb":0,"position":{"x":0,"y":)" + std::to_string(index) +
                                    R"(}},{"limb":1,"position":{"x":5,"y":)" + std::to_string(index) +
                                    R"(}},{"limb":2,"position":{"x":1,"y":5}},{"limb":3,"position":{"x":4,"y":5}}]})";
        pose.Configure(std::make_shared<MoveData>(UIPointType::LeftHand, MoveType::POSE, GridPosition{2, index}, 1.0e9f, payload));
        pose.SetLeadInProgress(1);
        pose.SetMoveState(MoveState::ALIVE);
        poses.push_back(&pose);
    }
    // Each marker on a point of its swipe's arc a quarter of the way along: picked up, then held.
    std::vector<glm::vec2> along;
    for (Swipe* swipe : swipes) {
        // Chevron 2 of 8 is the quarter point. It is stored in path units and turned into a marker
        // position only when the marker moves.
        const glm::vec2 at = swipe->Path().Chevron(2);
        // The marker starts on chevron 0, the beginning of the swipe, and has to be of the swipe's
        // own player and limb to count for it.
        TestMarker& marker = screen.scene.AddMarker(glm::vec2(swipe->FromPathUnits(swipe->Path().Chevron(0))));
        marker.playerIndex = swipe->targetPlayerIndex;
        marker.pointType = UIPointType::LeftHand;
        markers.push_back(&marker);
        along.push_back(at);
    }
    // The order matters: this step sees the markers at the start of their swipes, and the next one
    // sees them at the quarter point. swipes, markers and along share one index throughout.
    screen.scene.Step();
    for (std::size_t index = 0; index < swipes.size(); ++index)
        markers[index]->MoveTo(glm::vec2(swipes[index]->FromPathUnits(along[index])));
    screen.scene.Step();
    long long frames = 0;
    long long warmAllocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The factor runs through 1.00, 1.05, 1.10, 1.15 and 1.20, so a point 100 units from the
        // centre moves between 100 and 120.
        const float wobble = 1.0f + 0.05f * static_cast<float>(frames % 5);
        for (std::size_t index = 0; index < swipes.size(); ++index) {
            const glm::vec2 centre = swipes[index]->Center();
            // Scaling the offset from the centre changes the distance but not the angle, so the
            // marker crosses the arc without advancing. Each position is worked out from the
            // stored point, not from the last one, so errors cannot build up.
            markers[index]->MoveTo(glm::vec2(swipes[index]->FromPathUnits(centre + (along[index] - centre) * wobble)));
        }
        state.ResumeTiming();
        screen.scene.world->Step(1.0 / 60.0);
        ++frames;
        // Allocations before this point belong to the warm-up and are subtracted below.
        if (frames == 10) warmAllocations = Kinetra::Bench::AllocationCount();
    }
    state.counters["allocations_per_frame_warm"] =
        frames > 10 ? static_cast<double>(Kinetra::Bench::AllocationCount() - warmAllocations) / static_cast<double>(frames - 10) : 0.0;
    // Being ALIVE is not enough, since a swipe that lost its marker would be cheaper to judge: it
    // must still have a tracked point. 16 means all were held to the end.
    state.counters["held_swipes"] = static_cast<double>(std::count_if(swipes.begin(), swipes.end(), [](Swipe* swipe) {
        return swipe->GetMoveState() == MoveState::ALIVE && static_cast<bool>(swipe->currentTrackedPoint);
    }));
    // The first swipe can speak for all, as the search accepts only swipes with 8 chevrons.
    state.counters["chevrons_each"] = swipes.empty() ? 0.0 : static_cast<double>(swipes.front()->chevronCount);
    // Should read 4; fewer means a pose ended and dropped out of the measured work.
    state.counters["alive_poses"] = static_cast<double>(std::count_if(poses.begin(), poses.end(), [](Pose* pose) {
        return pose->GetMoveState() == MoveState::ALIVE;
    }));
}
BENCHMARK(BM_Frame_16HeldCurvedSwipes4Poses)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
