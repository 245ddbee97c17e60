// The move manager on a real music event-track player. Most cases call the move track's handler with
// chosen sample times (what the player does each frame); the last ones play a shipped song on the
// manual audio clock, frame by frame.
#include "gameplay/moves/move_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/audio/choreography.h"
#include "engine/audio/mixer.h"
#include "engine/audio/music_event_player.h"
#include "engine/log.h"
#include "gameplay/data/song_data.h"
#include "move_fixture.h"

namespace Kinetra::Gameplay::Testing {
namespace {

using Engine::Audio::Choreography;
using Engine::Audio::EventTrack;
using Engine::Audio::TrackEvent;

// Builds the JSON text of one track event, with one touch per cell in the given order; the tests
// rely on that order when they index Moves(). Limb 0 is the left hand, type 0 is a touch, and the
// lifespan is in milliseconds.
std::string Touches(std::vector<std::pair<int, int>> cells, int limb = 0, float lifespan = 5000) {
    nlohmann::json moves = nlohmann::json::array();
    for (const auto& [x, y] : cells)
        moves.push_back({{"limb", limb}, {"type", 0}, {"position", {{"x", x}, {"y", y}}}, {"lifespan", lifespan}, {"payload", ""}});
    return nlohmann::json{{"moves", moves}}.dump();
}

class MoveManagerTest : public MoveFixture {
protected:
    void SetUp() override {
        MoveFixture::SetUp();
        MakeGrids();
    }
    // The scene is a member of the base class, so plain destruction would end this class's
    // `player` before it. The reset inside the base TearDown() turns that order round.
    void TearDown() override {
        // The scene goes first: the manager unregisters from the player while it still exists.
        MoveFixture::TearDown();
    }

    // A choreography without audio: its clock stands still, the handlers are called by hand.
    void Load(std::vector<EventTrack> tracks) {
        // Event samples count at 48000 a second, so a span from 1000 to 3000 lasts about 42 ms.
        // The empty path stands for no audio file.
        player.Load(std::make_shared<const Choreography>(std::move(tracks), 48000, std::filesystem::path()));
    }

    // Stands in for the scene's gameplay run, which the move manager enables.
    struct FakeRun : Engine::Component, GameplayRun {};

    // Sets difficulties and player before the first frame runs, and adds a disabled run for
    // StartGameplay() to switch on. Game mode and difficulty decide the track names, such as
    // "P1_Versus_Easy", so a test that wants solo sets the mode first. The tests then call
    // Initialize() or StartGameplay() before Call(), which needs the player's track.
    MoveManager& MakeManager(GameDifficulty p1 = GameDifficulty::Easy, GameDifficulty p2 = GameDifficulty::Easy) {
        Engine::Node& node = scene->world->CreateNode("Moves");
        manager = &node.AddComponent<MoveManager>();
        manager->p1Difficulty = p1;
        manager->p2Difficulty = p2;
        manager->UsePlayer(player);
        Engine::Node& runNode = scene->world->CreateNode("Run");
        run = &runNode.AddComponent<FakeRun>();
        run->SetEnabled(false);
        scene->Step(Frame);
        return *manager;
    }

    // What the player does for a frame that reaches `sample`.
    void Call(int playerIndex, int eventIndex, std::int64_t sample) {
        const EventTrack* track = playerIndex == 0 ? manager->p1EventTrack : manager->p2EventTrack;
        // An ASSERT in a helper leaves only the helper, so the calling test goes on after this
        // failure.
        ASSERT_NE(track, nullptr);
        manager->OnNewInstructionsLeadInReceived(playerIndex, track->Event(static_cast<std::size_t>(eventIndex)), sample);
    }

    // Lists the moves in the order of `activeMoves`, skipping handles whose object is already
    // destroyed. An index can therefore shift once a move has been removed.
    std::vector<BaseMove<>*> Moves() const {
        std::vector<BaseMove<>*> moves;
        for (const auto& object : manager->activeMoves)
            if (object) moves.push_back(MoveOf(*object));
        return moves;
    }

    // The player holds a reference to the mixer, so the mixer is declared first and destroyed
    // last.
    Engine::Audio::Mixer mixer;
    Engine::Audio::MusicEventPlayer player{mixer};
    MoveManager* manager = nullptr;
    FakeRun* run = nullptr;
};

// LeadInProgress() is static and needs no world, hence a plain TEST without the fixture.
TEST(MoveManagerLeadIn, ProgressRunsOverTheSpanAndIsOneFromItsEndOn) {
    struct Case {
        const char* name;
        TrackEvent event;
        std::int64_t sample;
        float progress;
    };
    // Progress is the share of the span that has passed, held between 0 and 1: at 2000 in 1000 to
    // 3000 it is 1000 / 2000 = 0.5. A span of no length has nothing to divide by and jumps from 0
    // to 1 at its own sample.
    const std::vector<Case> cases{
        {"start", {1000, 3000}, 1000, 0.0f},  {"middle", {1000, 3000}, 2000, 0.5f},
        {"end", {1000, 3000}, 3000, 1.0f},    {"past the end", {1000, 3000}, 9000, 1.0f},
        {"before the start", {1000, 3000}, 500, 0.0f},
        {"no length, at it", {2000, 2000}, 2000, 1.0f}, {"no length, before it", {2000, 2000}, 1999, 0.0f},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_FLOAT_EQ(MoveManager::LeadInProgress(row.event, row.sample), row.progress);
    }
}

TEST_F(MoveManagerTest, StartingRegistersTheTracksEnablesTheRunAndPlays) {
    Load({EventTrack("P1_Versus_Easy", {{1000, 3000, Touches({{1, 1}})}}), EventTrack("P2_Versus_Easy", {{1000, 3000, Touches({{2, 2}})}})});
    // SetUp() already put the game in Play, so another state is needed here for the change to
    // show.
    GameManager::SetGameState(GameManager::GameState::SongSelection);
    MakeManager();
    EXPECT_FALSE(run->Enabled());
    MoveManager::StartGameplay();
    EXPECT_TRUE(run->Enabled());
    EXPECT_EQ(GameManager::CurrentGameState(), GameManager::GameState::Play);
    // The pointers are compared, not the contents: the manager must refer to the player's own
    // tracks.
    EXPECT_EQ(manager->p1EventTrack, player.FindTrack("P1_Versus_Easy"));
    EXPECT_EQ(manager->p2EventTrack, player.FindTrack("P2_Versus_Easy"));
}

TEST_F(MoveManagerTest, SoloNeitherLooksUpNorRegistersPlayerTwo) {
    GameManager::SetGameMode(GameManager::GameMode::Solo);
    Load({EventTrack("P1_Solo_Easy", {{1000, 3000, Touches({{1, 1}})}})});
    MakeManager(GameDifficulty::Easy, GameDifficulty::Null);
    // A missing track for player 2 is logged as an error in versus mode, so an empty log here
    // shows that no lookup took place.
    Engine::LogCapture log;
    manager->Initialize();
    EXPECT_NE(manager->p1EventTrack, nullptr);
    EXPECT_EQ(manager->p2EventTrack, nullptr);
    EXPECT_TRUE(log.Texts(Engine::LogLevel::Error).empty()) << "player 2 is not even asked for";
}

TEST_F(MoveManagerTest, DifficultiesStartTheRunOnceEveryPlayerChose) {
    MakeManager(GameDifficulty::Null, GameDifficulty::Null);
    // The setters return true once each player the mode needs has a difficulty. Both orders are
    // tried in versus mode; in solo mode player 2 may stay at Null.
    EXPECT_FALSE(MoveManager::SetPlayer1Difficulty(GameDifficulty::Hard));
    EXPECT_TRUE(MoveManager::SetPlayer2Difficulty(GameDifficulty::Easy));
    manager->p1Difficulty = GameDifficulty::Null;
    EXPECT_FALSE(MoveManager::SetPlayer2Difficulty(GameDifficulty::Easy));
    EXPECT_TRUE(MoveManager::SetPlayer1Difficulty(GameDifficulty::Easy));
    GameManager::SetGameMode(GameManager::GameMode::Solo);
    manager->p2Difficulty = GameDifficulty::Null;
    EXPECT_TRUE(MoveManager::SetPlayer1Difficulty(GameDifficulty::Hard));
    EXPECT_EQ(manager->p1Difficulty, GameDifficulty::Hard);
}

TEST_F(MoveManagerTest, TheFirstCallOnlyCreatesThenTheLeadInFollowsAndTheEndMakesThemAlive) {
    Load({EventTrack("P1_Versus_Easy", {{1000, 3000, Touches({{1, 1}, {4, 1}})}})});
    MakeManager().Initialize();
    // Sample 2000 is halfway through the span, so a creating call that did apply progress would
    // show a ring of 300 instead of 500.
    Call(0, 0, 2000);
    const auto moves = Moves();
    ASSERT_EQ(moves.size(), 2u);
    for (BaseMove<>* move : moves) {
        EXPECT_EQ(move->GetMoveState(), MoveState::LEADIN);
        EXPECT_FLOAT_EQ(move->leadInObject->Size().x, 500) << "progress is not applied on the creating call";
        EXPECT_EQ(move->GetNode().Parent(), &GridManager::Player1Grid()->GetNode());
    }
    // The queue holds the indexes of events whose moves are still in their lead-in; reaching the
    // end sample takes the index out.
    EXPECT_TRUE(manager->playerOneQueuedMoves.contains(0));
    Call(0, 0, 2500);
    // The ring shrinks linearly from 500 at progress 0 to 100 at progress 1. Sample 2500 is
    // progress 0.75, and 500 - 400 * 0.75 = 200.
    EXPECT_FLOAT_EQ(moves[0]->leadInObject->Size().x, 200);
    Call(0, 0, 3000);
    EXPECT_EQ(moves[0]->GetMoveState(), MoveState::ALIVE);
    EXPECT_EQ(moves[1]->GetMoveState(), MoveState::ALIVE);
    EXPECT_TRUE(manager->playerOneQueuedMoves.empty());
    // The event has left the queue by now, so the queue alone cannot be what keeps it from being
    // built again.
    Call(0, 0, 3000);
    EXPECT_EQ(Moves().size(), 2u) << "an event builds once";
}

TEST_F(MoveManagerTest, ASpanThatPassedWithinOneFrameIsAliveAtOnceAndSoIsOneOfNoLength) {
    Load({EventTrack("P1_Versus_Easy", {{1000, 3000, Touches({{1, 1}})}, {4000, 4000, Touches({{2, 2}})}})});
    MakeManager().Initialize();
    struct Case {
        const char* name;
        int event;
        std::int64_t sample;
    };
    // In both rows the very first call already finds progress 1, so creating and turning alive
    // happen in one call and the event does not stay queued.
    for (const Case& row : std::vector<Case>{{"a hitch past the end", 0, 3400}, {"no length", 1, 4000}}) {
        SCOPED_TRACE(row.name);
        Call(0, row.event, row.sample);
        BaseMove<>* move = Moves().back();
        EXPECT_EQ(move->GetMoveState(), MoveState::ALIVE);
        EXPECT_FALSE(manager->playerOneQueuedMoves.contains(row.event));
    }
    EXPECT_EQ(Moves().size(), 2u);
}

TEST_F(MoveManagerTest, PausingInTheLeadInAndResumingMakesMovesAliveWhileTheRingFollowsTheMusic) {
    Load({EventTrack("P1_Versus_Easy", {{1000, 3000, Touches({{1, 1}})}})});
    MakeManager().Initialize();
    Call(0, 0, 1000);
    BaseMove<>* move = Moves().front();
    MoveManager::SetActiveMovesPaused(true);
    EXPECT_EQ(move->GetMoveState(), MoveState::PAUSED);
    MoveManager::SetActiveMovesPaused(false);
    // Resuming gives ALIVE although the music still stands at the start of the span; the state
    // before the pause is not restored.
    EXPECT_EQ(move->GetMoveState(), MoveState::ALIVE);
    Call(0, 0, 2400);
    // Sample 2400 is progress 0.7, and 500 - 400 * 0.7 = 220, so the ring still follows the
    // samples after the early change of state.
    EXPECT_FLOAT_EQ(move->leadInObject->Size().x, 220);
}

TEST_F(MoveManagerTest, PauseAndResumeLeaveEndedMovesAsTheyAre) {
    // An event of no length makes both touches alive on the first call. Their 10 ms lifespan is
    // shorter than one frame of 1/64 s, about 15.6 ms, so a single step ends whichever is not
    // completed.
    Load({EventTrack("P1_Versus_Easy", {{1000, 1000, Touches({{1, 1}, {4, 4}}, 0, 10)}})});
    MakeManager().Initialize();
    Call(0, 0, 1000);
    const auto moves = Moves();
    moves[0]->OnMoveCompleted();
    scene->Step(Frame);  // the other one's 10 ms run out
    ASSERT_EQ(moves[1]->GetMoveState(), MoveState::FAILED);
    MoveManager::SetActiveMovesPaused(true);
    MoveManager::SetActiveMovesPaused(false);
    EXPECT_EQ(moves[0]->GetMoveState(), MoveState::COMPLETED);
    EXPECT_EQ(moves[1]->GetMoveState(), MoveState::FAILED);
    MoveManager::SetAutoCompleteMoves(0, true);
    // Long enough for the ended moves to be removed, which is when a miss is reported. The raw
    // pointers in `moves` are not used after this.
    scene->StepFor(1.5, Frame);
    EXPECT_EQ(scored.size(), 1u) << "no second score";
    EXPECT_EQ(missed.size(), 1u) << "the miss still reported";
}

TEST_F(MoveManagerTest, CompletingPlayerTwosMovesLeavesPlayerOnesAndTheLeadIn) {
    Load({EventTrack("P1_Versus_Easy", {{1000, 1000, Touches({{1, 1}})}}),
          EventTrack("P2_Versus_Easy", {{1000, 1000, Touches({{2, 2}})}, {5000, 6000, Touches({{3, 3}})}})});
    MakeManager().Initialize();
    Call(0, 0, 1000);
    Call(1, 0, 1000);
    // Sample 5000 is the start of a span ending at 6000, so this move stays in its lead-in and
    // must be passed over by the completion below.
    Call(1, 1, 5000);
    MoveManager::CompleteActiveMoves(1);
    ASSERT_EQ(scored.size(), 1u);
    EXPECT_EQ(scored[0].player, 1);
    // Moves are listed in the order of the calls: player 1's, player 2's alive one, then player
    // 2's in its lead-in.
    const auto moves = Moves();
    EXPECT_EQ(moves[0]->GetMoveState(), MoveState::ALIVE);
    EXPECT_EQ(moves[2]->GetMoveState(), MoveState::LEADIN);
    // An index of -1 addresses both players. Player 1's move is the one still alive, so the total
    // rises by exactly one, and the completed move does not score again.
    MoveManager::CompleteActiveMoves(-1);
    EXPECT_EQ(scored.size(), 2u);
}

TEST_F(MoveManagerTest, ClearingForARestartReportsNothingAndEveryEventBuildsOnceAgainFromFreshData) {
    WebcamManagement::WebcamTextureManager::mirrorCameraImage = false;  // so that configuring mirrors the data
    Load({EventTrack("P1_Versus_Easy", {{1000, 1000, Touches({{1, 1}}, 0, 10)}, {2000, 3000, Touches({{2, 2}})}})});
    MakeManager().Initialize();
    Call(0, 0, 1000);
    Call(0, 1, 2000);
    scene->Step(Frame);
    ASSERT_EQ(Moves()[0]->GetMoveState(), MoveState::FAILED);
    // Copies the handles, since clearing empties the manager's list and the old objects still have
    // to be followed until they are destroyed.
    std::vector<Engine::Live<Engine::Node>> old = manager->activeMoves;
    MoveManager::ClearAllMoves();
    EXPECT_TRUE(manager->activeMoves.empty());
    EXPECT_TRUE(manager->playerOneQueuedMoves.empty());
    EXPECT_FALSE(old[0]->ActiveSelf()) << "gone from the screen at once";
    scene->StepFor(1.5, Frame);
    for (const auto& object : old) EXPECT_FALSE(object);
    EXPECT_TRUE(missed.empty()) << "the failed move of the old run is no miss of the new one";

    // Seek to 0 and play again: each event builds once more, with limbs mirrored once.
    Call(0, 0, 1000);
    // The repeated call at the same sample must not build event 0 twice. No frame is stepped from
    // here on, so its 10 ms lifespan cannot run out before the checks.
    Call(0, 0, 1000);
    Call(0, 1, 2000);
    Call(0, 1, 2500);
    const auto moves = Moves();
    ASSERT_EQ(moves.size(), 2u);
    // Configuring turns the authored left hand into the right one. Data kept from the first run
    // would be mirrored a second time and come out as the left hand again.
    for (BaseMove<>* move : moves) EXPECT_EQ(move->moveRef->limb, UIPointType::RightHand);
}

TEST_F(MoveManagerTest, OneMoveThatCannotBeConfiguredIsLeftOutAndTheEventStillQueued) {
    nlohmann::json collection = nlohmann::json::parse(Touches({{1, 1}, {2, 2}}));
    // Spoils the payload of the first move and leaves the event's own JSON valid, so the failure
    // belongs to one move and not to the whole text.
    collection["moves"][0]["payload"] = "{ not json";
    Load({EventTrack("P1_Versus_Easy", {{1000, 3000, collection.dump()}})});
    GameplayConfiguration::currentSongID = "test-song";
    MakeManager().Initialize();
    // Counted beforehand because the grid may have other children. The object of the failed move
    // must be gone as well, not just absent from the manager's list.
    const std::size_t childrenBefore = GridManager::Player1Grid()->GetNode().ChildCount();
    Engine::LogCapture log;
    Call(0, 0, 1000);
    ASSERT_EQ(Moves().size(), 1u);
    EXPECT_EQ(GridManager::Player1Grid()->GetNode().ChildCount(), childrenBefore + 1) << "no half-built move stays";
    EXPECT_TRUE(manager->playerOneQueuedMoves.contains(0));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "Song test-song, track P1_Versus_Easy, event 0, move 0"));
    // Later calls find the event queued and go on to lead in and turn alive the move that could be
    // built, without trying the other one again.
    Call(0, 0, 1500);
    Call(0, 0, 3000);
    EXPECT_EQ(Moves().size(), 1u) << "not rebuilt frame after frame";
    EXPECT_EQ(Moves()[0]->GetMoveState(), MoveState::ALIVE);
    // The song id is static and the fixture does not reset it, so it would carry over into later
    // tests.
    GameplayConfiguration::currentSongID.clear();
}

TEST_F(MoveManagerTest, BadTextsMissingTracksAndKindsWithoutTemplateEachLogOnce) {
    // The payload is itself JSON held in a string, hence the escaped quotes. Type 2 is a swipe, a
    // kind for which this scene has no template.
    const std::string swipe =
        R"({"moves":[{"limb":0,"type":2,"position":{"x":1,"y":1},"payload":"{\"endPosition\":{\"x\":3,\"y\":1}}"}]})";
    // Cells run from 0 to 5 on both axes, so {6, 0} lies just outside and {0, 0} is a corner.
    const std::string offGrid = Touches({{6, 0}, {0, 0}});
    Load({EventTrack("P1_Versus_Easy", {{1000, 3000, "{ broken"}, {4000, 5000, swipe}, {6000, 7000, swipe}, {8000, 9000, offGrid}})});
    GameplayConfiguration::currentSongID = "test-song";
    // Starts before the manager is made, so that errors about missing tracks are captured too.
    Engine::LogCapture log;
    MakeManager().Initialize();
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "Song test-song has no move track \"P2_Versus_Easy\"; player 2 gets no moves"));
    // Three samples within the same span act as three frames on an event whose text cannot be
    // parsed.
    for (const std::int64_t sample : {1000, 1500, 2000}) Call(0, 0, sample);
    Call(0, 1, 4000);
    Call(0, 2, 6000);
    Call(0, 3, 8000);
    const auto errors = log.Texts(Engine::LogLevel::Error);
    const auto count = [&](const std::string& fragment) {
        return std::count_if(errors.begin(), errors.end(), [&](const std::string& text) { return text.find(fragment) != std::string::npos; });
    };
    EXPECT_EQ(count("track P1_Versus_Easy, event 0"), 1) << "one error, not one per frame";
    EXPECT_EQ(count("no template for SWIPE moves"), 1) << "once per kind and scene";
    EXPECT_EQ(count("outside the 6 x 6 grid"), 1);
    ASSERT_EQ(Moves().size(), 1u) << "only the touch on the grid";
    EXPECT_EQ(Moves()[0]->moveRef->position, (Data::GridPosition{0, 0}));
    GameplayConfiguration::currentSongID.clear();
}

TEST_F(MoveManagerTest, RemovalSurvivesAnEmptiedListAndAManagerAlreadyGone) {
    Load({EventTrack("P1_Versus_Easy", {{1000, 1000, Touches({{1, 1}, {2, 2}}, 0, 20)}})});
    MakeManager().Initialize();
    Call(0, 0, 1000);
    // These handles stay usable after the list is emptied, and they read as false once their
    // object is destroyed.
    const std::vector<Engine::Live<Engine::Node>> objects = manager->activeMoves;
    manager->activeMoves.clear();
    scene->world->DestroyImmediate(*objects[0]);  // removed while alive: no result
    // The moves are children of the player's grid and not of the manager, so the second touch
    // lives on. Its 20 ms lifespan still has to run out, with no manager left to take it off a
    // list.
    scene->world->DestroyImmediate(manager->GetNode());
    scene->StepFor(1.5, Frame);
    EXPECT_FALSE(objects[1]);
    EXPECT_EQ(missed.size(), 1u) << "the failed one still reports its miss";
}

// A shipped song through the real player, mixed by hand as the device would: 16 s of "P1_Solo_Easy".
class ShippedSongTest : public MoveManagerTest {
protected:
    static constexpr double Seconds = 16.0;
    // 800 samples at 48000 a second are 1/60 s, the same time the scene is stepped by in Play().
    // Changing one without the other would let music and moves drift apart.
    static constexpr Engine::Audio::FrameCount Step = 800;

    void SetUp() override {
        MoveManagerTest::SetUp();
        // The base SetUp() selects versus mode, so this has to follow it; the "P1_Solo_Easy" track
        // belongs to solo mode.
        GameManager::SetGameMode(GameManager::GameMode::Solo);
        mixer.SetOutputTiming(512, Engine::Audio::ClockMode::Exact);
        song = SongDataCollection::Shipped().Find("neon-step");
        ASSERT_NE(song, nullptr);
        player.Load(song->songChoreography);
        track = player.FindTrack("P1_Solo_Easy");
        ASSERT_NE(track, nullptr);
    }

    struct Seen {
        int created = 0;
        // Stays at -1 until the move is first seen alive, then holds the player's sample time on
        // that frame.
        std::int64_t aliveAt = -1;
        MoveState last = MoveState::LEADIN;
        int misses = 0;
        int scores = 0;
    };

    // Plays the song; per touch event of the first `Seconds`, what happened to its move.
    std::map<int, Seen> Play() {
        MakeManager(GameDifficulty::Easy, GameDifficulty::Null).Initialize();
        player.Play();
        std::map<int, Seen> seen;
        // Live handles turn false when a move is removed, so this list may keep entries for
        // objects that are gone.
        std::vector<std::pair<Engine::Live<Engine::Node>, int>> eventOf;
        // Results by event, looked up while the move still exists (misses come with its removal).
        std::map<const BaseMove<>*, int> eventOfMove;
        // Results of moves that have not been matched to an event are ignored here; they still
        // reach the fixture's `scored` and `missed` lists.
        const auto count = [&](BaseMove<>& move, int Seen::*counter) {
            if (const auto found = eventOfMove.find(&move); found != eventOfMove.end()) ++(seen[found->second].*counter);
        };
        Engine::ScopedSubscription<int, BaseMove<>&> scores(MoveResults::playerScored,
                                                            [&](int, BaseMove<>& move) { count(move, &Seen::scores); });
        Engine::ScopedSubscription<int, BaseMove<>&> misses(MoveResults::playerMissed, [&](int, BaseMove<>& move) {
            count(move, &Seen::misses);
            // The miss comes as the move goes away, so its pointer is dropped straight after
            // counting and does not linger as a key.
            eventOfMove.erase(&move);
        });
        std::vector<float> block(static_cast<std::size_t>(Step) * Engine::Audio::ChannelCount);
        while (player.SampleTime() < static_cast<std::int64_t>(Seconds * 48000)) {
            player.WaitUntilBuffered();
            // Mixing a block moves the music on, the player's update then works from the new
            // sample time, and the scene steps last. The states read below are thus those at the
            // end of the frame.
            mixer.Mix(block);
            player.Update();
            scene->Step(1.0 / 60.0);
            for (const auto& object : manager->activeMoves) {
                const bool known = std::any_of(eventOf.begin(), eventOf.end(), [&](const auto& entry) { return entry.first == object; });
                if (!object || known) continue;
                // The event whose span holds the creating sample.
                for (std::size_t index = 0; index < track->EventCount(); ++index) {
                    const TrackEvent& event = track->Event(index);
                    // The extra Step is needed because a span can begin and end between two
                    // frames: one of no length at 1000 may first be seen at 1600, which is within
                    // 1000 + 800. Where spans overlap, the lowest index wins.
                    if (event.StartSample() <= player.SampleTime() && player.SampleTime() <= event.EndSample() + Step) {
                        eventOf.emplace_back(object, static_cast<int>(index));
                        eventOfMove[MoveOf(*object)] = static_cast<int>(index);
                        // Counts moves rather than events, so an event with two moves would reach
                        // 2. FinishedTouches() picks events with a single move for this reason.
                        ++seen[static_cast<int>(index)].created;
                        break;
                    }
                }
            }
            for (const auto& [object, index] : eventOf) {
                Seen& entry = seen[index];
                BaseMove<>* move = object ? MoveOf(*object) : nullptr;
                // A removed move is skipped, which leaves `last` at the final state seen while it
                // still existed.
                if (!move) continue;
                if (entry.aliveAt < 0 && move->GetMoveState() == MoveState::ALIVE) entry.aliveAt = player.SampleTime();
                entry.last = move->GetMoveState();
            }
        }
        return seen;
    }

    // The touch events that are over, lifespan and removal included, within the played time.
    std::vector<int> FinishedTouches() const {
        std::vector<int> events;
        for (std::size_t index = 0; index < track->EventCount(); ++index) {
            const auto collection = MoveCollection::Parse(track->Event(index).Text());
            if (collection.moves.size() != 1 || collection.moves[0]->type != MoveType::TOUCH) continue;
            // Adds the end of the lead-in, the lifespan and 1.2 s for the removal, all in seconds.
            // An event ending at sample 432000 with a lifespan of 5000 is over at 9 + 5 + 1.2 =
            // 15.2 and is kept; one ending at 480000 comes to 16.2 and is left out.
            const double over = track->Event(index).EndSample() / 48000.0 + collection.moves[0]->lifespan / 1000.0 + 1.2;
            if (over < Seconds) events.push_back(static_cast<int>(index));
        }
        return events;
    }

    const SongData* song = nullptr;
    const EventTrack* track = nullptr;
};

TEST_F(ShippedSongTest, EachTouchIsCreatedOnceAliveAtItsEndAndMissedOnceAfterItsLifespan) {
    const auto seen = Play();
    const auto touches = FinishedTouches();
    // Guards against a loop that passes because there is nothing to check.
    ASSERT_GE(touches.size(), 2u);
    for (const int index : touches) {
        SCOPED_TRACE("event " + std::to_string(index));
        ASSERT_TRUE(seen.contains(index));
        const Seen& entry = seen.at(index);
        EXPECT_EQ(entry.created, 1);
        const std::int64_t end = track->Event(static_cast<std::size_t>(index)).EndSample();
        EXPECT_GE(entry.aliveAt, end);
        // The sample time grows by one Step per frame, so a window of that length from the end
        // sample on fits one frame.
        EXPECT_LT(entry.aliveAt, end + Step) << "alive on the frame that reaches the end sample";
        // No markers are added in this test, so nothing touches the moves and each one runs out.
        EXPECT_EQ(entry.last, MoveState::FAILED);
        EXPECT_EQ(entry.misses, 1);
        EXPECT_EQ(entry.scores, 0);
    }
    // Other events in the song can add misses of their own, so the total may exceed the touches
    // checked above.
    EXPECT_GE(missed.size(), touches.size());
    EXPECT_TRUE(scored.empty());
}

TEST_F(ShippedSongTest, WithAutomaticCompletionEachTouchScoresOnce) {
    // The setting is static, so it can be made before Play() creates the manager; the fixture's
    // TearDown() clears it.
    MoveManager::SetAutoCompleteMoves(0, true);
    const auto seen = Play();
    const auto touches = FinishedTouches();
    for (const int index : touches) {
        SCOPED_TRACE("event " + std::to_string(index));
        EXPECT_EQ(seen.at(index).last, MoveState::COMPLETED);
        EXPECT_EQ(seen.at(index).scores, 1);
        EXPECT_EQ(seen.at(index).misses, 0);
    }
    EXPECT_GE(scored.size(), touches.size());
    // Duplicates collapse in the set, so equal sizes mean that each result came from a different
    // move, including moves outside the checked touches.
    std::set<BaseMove<>*> distinct;
    for (const auto& result : scored) distinct.insert(result.move);
    EXPECT_EQ(distinct.size(), scored.size()) << "no move scored twice";
    EXPECT_TRUE(missed.empty());
}

}  // namespace
}  // namespace Kinetra::Gameplay::Testing
