// Moves in play: one frame with 8 limb markers and 40 live touch spots on the two grids (budget 0.1 ms
// on one core, no allocation once warm), and making a 4-move collection from the cached template,
// parsing included (budget 0.5 ms). Headless: no drawing is timed.
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "core/game_manager.h"
#include "engine/audio/choreography.h"
#include "engine/audio/mixer.h"
#include "engine/audio/music_event_player.h"
#include "engine/log.h"
#include "engine/render/register.h"
#include "gameplay/grid/grid_manager.h"
#include "gameplay/moves/move_manager.h"
#include "gameplay/moves/touch.h"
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
using Kinetra::Gameplay::MoveManager;
using Kinetra::Testing::HandsFreeWorld;
using Kinetra::Testing::TestMarker;


// The spots are instantiated and made live by hand, without a MoveManager or music, so the timed
// step has a fixed load. The counters at the end show whether that load lasted and whether warm
// frames allocated.
void BM_Frame_8Markers40LiveTouchSpots(benchmark::State& state) {
    VersusGridsScreen screen;
    const Engine::Node* original = screen.scene.world->Template("TouchMove");
    std::vector<Kinetra::Gameplay::MoveTypes::Touch*> spots;
    for (int index = 0; index < 40; ++index) {
        const int player = index % 2;
        auto* grid = player == 0 ? GridManager::Player1Grid() : GridManager::Player2Grid();
        Engine::Node& object = screen.scene.world->Instantiate(*original, &grid->GetNode());
        auto& touch = *object.GetComponent<Kinetra::Gameplay::MoveTypes::Touch>();
        touch.targetPlayerIndex = player;
        // 37 leaves 1 when divided by 36, so the cell is simply index / 2. Each player gets 20
        // different cells, 0 to 19: index 39 gives cell 19, which is column 1, row 3.
        const int cell = (index / 2) * 37 % 36;
        touch.Configure(std::make_shared<Kinetra::Gameplay::Data::MoveData>(
            UIPointType::LeftHand, Kinetra::Gameplay::MoveType::TOUCH, Kinetra::Gameplay::Data::GridPosition{cell % 6, cell / 6},
            1.0e9f, ""));
        // The spot is put at the end of its lead-in before it turns ALIVE, so no frames are spent
        // on getting there.
        touch.SetLeadInProgress(1);
        touch.SetMoveState(Kinetra::Gameplay::MoveState::ALIVE);
        spots.push_back(&touch);
    }
    // Feet over hand spots: judged every frame, never completing, so the frame stays the same.
    std::vector<TestMarker*> markers;
    for (int index = 0; index < 8; ++index) {
        // Every fifth spot gets a marker. As 5 is odd, the spot's index is odd exactly when the
        // marker's is, so both belong to the same player: marker 3 goes to spot 15, player 1.
        auto* rect = spots[static_cast<std::size_t>(index * 5)]->GetNode().GetComponent<Engine::RectTransform>();
        // No frame has run since the spots were made, so the layout is applied here before the
        // pivot is read.
        rect->ApplyLayoutUpwards();
        const glm::vec3 at = rect->WorldPivot();
        TestMarker& marker = screen.scene.AddMarker({at.x + 10.0f, at.y - 10.0f});
        marker.playerIndex = index % 2;
        marker.pointType = index % 2 ? UIPointType::LeftFoot : UIPointType::RightFoot;
        markers.push_back(&marker);
    }
    // One step outside the timing lets the new spots and markers go through a first frame.
    screen.scene.Step();
    long long frames = 0;
    long long warmAllocations = 0;
    for (auto _ : state) {
        // The offsets run -2, -1, 0, 1, 2 and add up to zero. Each is added to the marker's
        // current position, so the markers are back where they began after five frames and never
        // drift off their spots.
        const float wobble = static_cast<float>(frames % 5) - 2.0f;
        state.PauseTiming();
        for (TestMarker* marker : markers) marker->MoveTo(marker->RectTrans()->anchoredPosition + glm::vec2(wobble, -wobble));
        state.ResumeTiming();
        screen.scene.world->Step(1.0 / 60.0);
        ++frames;
        // The first ten frames may still fill buffers, so allocations are counted from here.
        if (frames == 10) warmAllocations = Kinetra::Bench::AllocationCount();
    }
    // With ten frames or fewer there is no baseline and the divisor would not be positive, so 0 is
    // reported. A run of 1010 frames is divided by 1000.
    state.counters["allocations_per_frame_warm"] =
        frames > 10 ? static_cast<double>(Kinetra::Bench::AllocationCount() - warmAllocations) / static_cast<double>(frames - 10) : 0.0;
    // Should read 40. A lower figure means spots ended during the run and later frames had less to
    // judge.
    state.counters["live_spots"] = static_cast<double>(std::count_if(spots.begin(), spots.end(), [](auto* spot) {
        return spot->GetMoveState() == Kinetra::Gameplay::MoveState::ALIVE;
    }));
}
BENCHMARK(BM_Frame_8Markers40LiveTouchSpots)->Unit(benchmark::kMicrosecond);

std::string FourTouches(int seed) {
    nlohmann::json moves = nlohmann::json::array();
    for (int index = 0; index < 4; ++index) {
        // Steps of 9 keep the four cells of one event apart. Seed 1 gives cells 7, 16, 25 and 34,
        // that is (1,1), (4,2), (1,4) and (4,5). The seed must not be negative, or the remainder
        // could be too.
        const int cell = (seed * 7 + index * 9) % 36;
        moves.push_back({{"limb", index % 2}, {"type", 0}, {"position", {{"x", cell % 6}, {"y", cell / 6}}}, {"lifespan", 2200.0},
                         {"payload", ""}});
    }
    return nlohmann::json{{"moves", moves}}.dump();
}

void BM_FourMoveCollectionFromTheCachedTemplate(benchmark::State& state) {
    VersusGridsScreen screen;
    constexpr int Events = 64;
    std::vector<Engine::Audio::TrackEvent> events;
    // Events begin 1000 samples apart and last 900, so they never overlap: event 2 runs from 2000
    // to 2900.
    for (int index = 0; index < Events; ++index) events.emplace_back(1000 * index, 1000 * index + 900, FourTouches(index));
    Engine::Audio::Mixer mixer;
    Engine::Audio::MusicEventPlayer player(mixer);
    player.Load(std::make_shared<const Engine::Audio::Choreography>(
        std::vector<Engine::Audio::EventTrack>{Engine::Audio::EventTrack("P1_Versus_Easy", events),
                                               Engine::Audio::EventTrack("P2_Versus_Easy", events)},
        48000, std::filesystem::path()));
    Engine::Node& node = screen.scene.world->CreateNode("Moves");
    auto& manager = node.AddComponent<MoveManager>();
    // The difficulty and the player are set before Initialize. Easy matches the names of the two
    // tracks loaded above.
    manager.p1Difficulty = manager.p2Difficulty = Kinetra::Gameplay::GameDifficulty::Easy;
    manager.UsePlayer(player);
    manager.Initialize();
    screen.scene.world->Template("TouchMove");  // cached from here on
    int next = 0;
    for (auto _ : state) {
        const auto& event = manager.p1EventTrack->Event(static_cast<std::size_t>(next));
        // The event is handed over directly, with its own start as the current sample, so nothing
        // has to play or be waited for.
        manager.OnNewInstructionsLeadInReceived(0, event, event.StartSample());
        // Emptying after 8 collections, or 32 moves, keeps the grid's load bounded however many
        // iterations run. Only the first 8 of the 64 events are therefore used.
        if (++next == 8) {
            // Back to an empty grid (not timed): restart clears the moves, the objects go with the frame.
            state.PauseTiming();
            MoveManager::ClearAllMoves();
            screen.scene.Step();
            next = 0;
            state.ResumeTiming();
        }
    }
    MoveManager::ClearAllMoves();
    screen.scene.Step();
    // The manager was given a reference to the local player, which is destroyed before the screen
    // and its world. Removing the node here keeps the manager from outliving that player.
    screen.scene.world->DestroyImmediate(node);
}
BENCHMARK(BM_FourMoveCollectionFromTheCachedTemplate)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
