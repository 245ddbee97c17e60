// The run of a song: scoring routes, instructions per mode, the backup timer, pause paths, restart
// and the end, on a scene with grids, the move manager and a run whose music is a stand-in clock.
#include "gameplay/run/gameplay_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "../moves/move_fixture.h"
#include "engine/audio/choreography.h"
#include "engine/audio/mixer.h"
#include "engine/audio/music_event_player.h"
#include "engine/render/effects.h"
#include "gameplay/run/player_frame_controller.h"
#include "core/player_warnings_manager.h"
#include "gameplay/run/run_components.h"
#include "players/proximity_warning_manager.h"
#include "services/analytics/analytics.h"
#include "storage/highscores/high_score_manager.h"
#include "storage/profiles/profile_manager.h"
#include "support/recording_analytics_sink.h"
#include "support/temporary_folder.h"

namespace Kinetra::Gameplay::Testing {
namespace {

using Data::PlayerScoringData;
using Engine::Audio::TrackEvent;

// The music as a clock the world's time drives while it plays.
class ClockRun : public GameplayManager {
public:
    // Song seconds after which the backup timer is due. ClockRun does not stop at this value: its
    // position keeps rising for as long as the music plays, so the ending has to come from the
    // run.
    double length = 180;
    double position = 0;
    bool playing = false;
    // Counts starts from zero, not resumes. A test reads 2 here as proof that a restart began the
    // song again, because ResumeMusic leaves both this count and the position alone.
    int starts = 0;

    double SongLength() override { return length; }
    double SongProgessInSeconds() override { return position; }
    bool MusicIsPlaying() override { return playing; }
    // The position moves by the world's own frame time, so a test that steps the scene for 100 s
    // also plays 100 s of song, without a real audio device or real waiting.
    void OnUpdate() override {
        if (playing) position += GetWorld().Time().deltaTime;
    }

protected:
    void PlayMusicFromStart() override {
        position = 0;
        playing = true;
        ++starts;
    }
    // Pausing keeps the position, and ResumeMusic goes on from it. The test that pauses at 100 s
    // relies on this: after the resume, 80 of the 180 s are left.
    void PauseMusic() override { playing = false; }
    void ResumeMusic() override { playing = true; }
};

// Fixture for the run tests. Start builds a scene up to the countdown, StartPlaying goes on until
// the music plays, and the tests then feed instructions and button presses by hand.
class GameplayRunTest : public MoveFixture {
protected:
    void SetUp() override {
        MoveFixture::SetUp();
        RegisterRunComponents();
        MakeGrids();
        // The choreography has no tracks, so it brings no events of its own. Instructions such as
        // End_Gameplay reach the run just when a test hands them over, which leaves the backup
        // timer as the sole cause of an ending in the timer tests.
        player.Load(std::make_shared<const Engine::Audio::Choreography>(std::vector<Engine::Audio::EventTrack>{}, 48000,
                                                                        std::filesystem::path()));
    }

    // Run must derive from ClockRun, since the pointer is kept as ClockRun*. The analytics tests
    // pass ReportingRun here to see what happens when the high scores are stored.
    template <typename Run = ClockRun>
    void Start(GameManager::GameMode mode = GameManager::GameMode::Solo) {
        // The mode is global state, so it is set before the move manager and the run exist and is
        // already right whenever they first read it.
        GameManager::SetGameMode(mode);
        Engine::Node& moves = scene->world->CreateNode("Moves");
        auto& manager = moves.AddComponent<MoveManager>();
        manager.p1Difficulty = GameDifficulty::Easy;
        manager.p2Difficulty = GameDifficulty::Easy;
        manager.UsePlayer(player);
        Engine::Node& runNode = scene->world->CreateNode("Run");
        run = &runNode.AddComponent<Run>();
        // The run is attached enabled, so it is switched off here while its music player and frame
        // controller are still being connected. StartGameplay comes last, once a frame has passed
        // with every node in place.
        run->SetEnabled(false);
        run->UsePlayer(player);
        Engine::Node& framesNode = scene->world->CreateNode("Frames");
        frames = &framesNode.AddComponent<PlayerFrameController>();
        run->playerFrameController = frames;
        scene->Step(Frame);
        MoveManager::StartGameplay();
    }

    // Past the countdown: the music plays.
    template <typename Run = ClockRun>
    void StartPlaying(GameManager::GameMode mode = GameManager::GameMode::Solo) {
        Start<Run>(mode);
        // 17 steps of a quarter second take the scene past the countdown. The music has then
        // already been running for a moment, which is why the timing tests leave some slack around
        // the song's length.
        scene->StepFor(4.25, 0.25);
        // A failed ASSERT leaves just this helper, not the test that called it. The test then goes
        // on with a run whose music is not playing, so this message is the one to read first.
        ASSERT_TRUE(run->playing);
    }

    // Must stay declared before player: members are built in declaration order and the event
    // player is constructed from this mixer.
    Engine::Audio::Mixer mixer;
    Engine::Audio::MusicEventPlayer player{mixer};
    // Not owned: the run lives in a node of the scene. A test that replaces the scene leaves this
    // and frames dangling until Start sets them again, so nothing may touch them in between.
    ClockRun* run = nullptr;
    PlayerFrameController* frames = nullptr;
};

// A spot is worth 10 points and a pose 150. Three of four spots and one of two poses give 30 + 150
// = 180 out of 40 + 300 = 340, which is 52.941 %. The total is on a scale of 0 to 100, while the
// section values are fractions from 0 to 1.
TEST(PlayerScoring, PointsPercentagesAndFractions) {
    PlayerScoringData data;
    for (int i = 0; i < 3; ++i) data.OnSpotHit();
    data.OnSpotMissed();
    data.OnPoseHit();
    data.OnPoseMissed();
    EXPECT_EQ(data.TotalScore(), 180);
    EXPECT_EQ(data.TotalPossibleScore(), 340);
    EXPECT_NEAR(data.TotalPercent(), 52.941f, 0.001f);
    EXPECT_FLOAT_EQ(data.SpotsPercent(), 0.75f);
    EXPECT_FLOAT_EQ(data.PosesPercent(), 0.5f);
}

// With no moves dealt each ratio would be 0 / 0. NaN compares unequal to everything, itself
// included, so the equality check fails on it as well as on any other wrong value.
TEST(PlayerScoring, NothingDealtIsZeroNeverNaN) {
    const PlayerScoringData none;
    for (const float value : {none.TotalPercent(), none.SpotsPercent(), none.ClapsPercent(), none.StraightSwipesPercent(),
                              none.CurvedSwipesPercent(), none.PosesPercent(), none.MinigamePercent()})
        EXPECT_EQ(value, 0.0f);
}

TEST(PlayerScoring, SectionWinners) {
    // Overall percentages come from spot hits out of a total; a tie within 0.01 points wins for both.
    struct Case {
        const char* name;
        int aHit, aTotal, bHit, bTotal;
        bool aWins, bWins;
    };
    // Only spots are set, so the 10 points per spot cancel out: 20001 / 25000 is 80.004 %, which
    // is 0.004 from 80 and a tie, while 4001 / 5000 is 80.02 %, which is 0.02 away and a clear
    // win. With 0 of 0 both sides stand at 0 %, which is a tie too.
    const std::vector<Case> cases{
        {"80.004 against 80.0: both", 20001, 25000, 4, 5, true, true},
        {"80.02 against 80.0: the first", 4001, 5000, 4, 5, true, false},
        {"lower loses", 1, 5, 4, 5, false, true},
        {"0 of 0 both", 0, 0, 0, 0, true, true},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        PlayerScoringData a, b;
        a.spotsHit = row.aHit, a.spotsTotal = row.aTotal, b.spotsHit = row.bHit, b.spotsTotal = row.bTotal;
        PlayerScoringData::DetermineSectionWinners(a, b);
        EXPECT_EQ(a.didWinOverall, row.aWins);
        EXPECT_EQ(b.didWinOverall, row.bWins);
    }
    // Section winners go by the number of hits, not by percentages: the totals stay 0 here and
    // player a still wins the poses by 1 to 0. Claps are added to the spots, and sections where
    // neither side has a hit are won by both.
    PlayerScoringData a, b;
    a.spotsHit = 5;
    b.spotsHit = 2;
    b.clapsHit = 3;
    a.posesHit = 1;
    PlayerScoringData::DetermineSectionWinners(a, b);
    EXPECT_TRUE(a.didWinSpots && b.didWinSpots) << "5 + 0 against 2 + 3";
    EXPECT_TRUE(a.didWinPoses);
    EXPECT_FALSE(b.didWinPoses);
    EXPECT_TRUE(a.didWinSwipes && b.didWinSwipes && a.didWinMinigame && b.didWinMinigame);
}

TEST(PlayerScoring, EachKindAndModifierGoesToItsCounter) {
    struct Case {
        const char* name;
        MoveType type;
        std::string payload;
        GameplayModifier modifier;
        // Pointers to members let a row name the counter it expects, so one loop can check a
        // different pair of fields for each kind of move.
        int PlayerScoringData::*hit;
        int PlayerScoringData::*total;
    };
    // CashGrab overrides the kind of move: a touch and a curved swipe both land in the minigame
    // counters. SwitchSides and Twist leave the routing alone, so those swipes are still split by
    // isCurvedSwipe in the payload.
    const std::vector<Case> cases{
        {"touch", MoveType::TOUCH, "", GameplayModifier::Standard, &PlayerScoringData::spotsHit, &PlayerScoringData::spotsTotal},
        {"straight swipe", MoveType::SWIPE, R"({"isCurvedSwipe":false})", GameplayModifier::SwitchSides,
         &PlayerScoringData::straightSwipesHit, &PlayerScoringData::straightSwipesTotal},
        {"curved swipe", MoveType::SWIPE, R"({"isCurvedSwipe":true})", GameplayModifier::Twist,
         &PlayerScoringData::curvedSwipesHit, &PlayerScoringData::curvedSwipesTotal},
        {"clap", MoveType::CLAP, "", GameplayModifier::Standard, &PlayerScoringData::clapsHit, &PlayerScoringData::clapsTotal},
        {"pose", MoveType::POSE, "{}", GameplayModifier::Standard, &PlayerScoringData::posesHit, &PlayerScoringData::posesTotal},
        {"touch in the cash grab", MoveType::TOUCH, "", GameplayModifier::CashGrab, &PlayerScoringData::minigameHit,
         &PlayerScoringData::minigameTotal},
        {"curved swipe in the cash grab", MoveType::SWIPE, R"({"isCurvedSwipe":true})", GameplayModifier::CashGrab,
         &PlayerScoringData::minigameHit, &PlayerScoringData::minigameTotal},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const Data::MoveData move(UIPointType::LeftHand, row.type, {0, 0}, 1000, row.payload);
        PlayerScoringData data;
        // One hit and one miss of the same move: the hit counter must rise once and the total
        // twice, which catches a miss that is not dealt as well as a hit that is dealt double.
        RecordMoveResult(data, move, row.modifier, true);
        RecordMoveResult(data, move, row.modifier, false);
        EXPECT_EQ(data.*row.hit, 1);
        EXPECT_EQ(data.*row.total, 2);
        EXPECT_EQ(data.TotalPossibleScore(), 2 * (data.TotalPossibleScore() / 2)) << "one kind only";
        // A second record with nothing but the expected pair filled in. If the move had also
        // touched another counter that carries points, the scores of the two records would differ.
        // For a touch both must show 10 points of 20.
        PlayerScoringData onlyThis;
        onlyThis.*row.hit = 1;
        onlyThis.*row.total = 2;
        EXPECT_EQ(data.TotalScore(), onlyThis.TotalScore());
        EXPECT_EQ(data.TotalPossibleScore(), onlyThis.TotalPossibleScore());
    }
}

// Versus is needed for player 2 to have moves that count. Player 1's touch is completed by hand
// and player 2's is left to run out, so a hit and a miss are checked for different players in one
// run and neither may reach the other's counters.
TEST_F(GameplayRunTest, ScoresAndMissesOfBothPlayersReachTheirCounters) {
    StartPlaying(GameManager::GameMode::Versus);
    auto& first = MakeTouch(0, UIPointType::LeftHand, {1, 1});
    MakeAlive(first);
    first.OnMoveCompleted();
    auto& second = MakeTouch(1, UIPointType::LeftHand, {1, 1}, 10);
    MakeAlive(second);
    // A miss is reported when the failed move is removed, about a second after it fails, so the
    // scene has to run longer than that before the counters are read.
    scene->StepFor(1.5, Frame);
    EXPECT_EQ(run->p1ScoringData.spotsHit, 1);
    EXPECT_EQ(run->p1ScoringData.spotsTotal, 1);
    EXPECT_EQ(run->p2ScoringData.spotsHit, 0);
    EXPECT_EQ(run->p2ScoringData.spotsTotal, 1);
}

TEST_F(GameplayRunTest, ReportsAfterTheEndChangeNothing) {
    StartPlaying();
    auto& late = MakeTouch(0, UIPointType::LeftHand, {1, 1}, 10);
    MakeAlive(late);
    scene->Step(Frame);  // it fails now and is removed a second later, in Finished
    run->EndGameplay();
    const float stored = run->p1ScoringData.TotalPercent();
    scene->StepFor(1.5, Frame);
    // The count of spots carries the proof. A miss that slipped through would leave the percentage
    // at 0 as well, since 0 of 10 points is the same 0 % as 0 of 0, but it would raise this total
    // to 1.
    EXPECT_EQ(run->p1ScoringData.spotsTotal, 0);
    EXPECT_EQ(run->p1ScoringData.TotalPercent(), stored);
    EXPECT_FALSE(missed.empty()) << "the move still reports; the run ignores it";
}

// Paused and Finished treat a late report differently. A move that failed before the pause still
// counts when it is removed during it, otherwise a well-timed pause would wipe out a miss.
TEST_F(GameplayRunTest, AMissRemovedWhilePausedCounts) {
    StartPlaying();
    auto& failing = MakeTouch(0, UIPointType::LeftHand, {1, 1}, 10);
    MakeAlive(failing);
    // This frame lets the touch fail while the song still plays. Without it the pause would come
    // first and the test would no longer be about a miss that is already decided.
    scene->Step(Frame);
    run->OnPauseButtonHit();
    ASSERT_EQ(GameManager::CurrentGameState(), GameManager::GameState::Paused);
    scene->StepFor(1.5, Frame);
    EXPECT_EQ(run->p1ScoringData.spotsTotal, 1);
}

TEST_F(GameplayRunTest, TheBackupTimerEndsTheRunAtTheSongsLength) {
    StartPlaying();
    // The half second below 180 covers the music already played when StartPlaying returned. The
    // next 0.75 s bring the sum to 180.25 s, past the song's length whatever that head start was.
    scene->StepFor(179.5, 0.25);
    EXPECT_FALSE(run->gameplayEnding);
    scene->StepFor(0.75, 0.25);
    EXPECT_TRUE(run->gameplayEnding);
    EXPECT_EQ(GameManager::CurrentGameState(), GameManager::GameState::Finished);
}

// The numbers tell the possible mistakes apart. A timer that started over at the resume would end
// the run 180 s later, and one that ran on through the 30 s pause would end it 50 s after the
// resume. The right one waits 80 s, between the two checks at 79.5 and 80.25 s.
TEST_F(GameplayRunTest, AfterAResumeAt100SecondsTheTimerWaitsTheRemaining80) {
    StartPlaying();
    scene->StepFor(100, 0.25);
    run->OnPauseButtonHit();
    EXPECT_FALSE(run->BackupTimerRunning());
    scene->StepFor(30, 0.25);  // a long pause moves nothing
    run->OnResumeButtonHit();
    scene->StepFor(79.5, 0.25);
    EXPECT_FALSE(run->gameplayEnding);
    scene->StepFor(0.75, 0.25);
    EXPECT_TRUE(run->gameplayEnding);
}

TEST_F(GameplayRunTest, PausePathsPauseOnlyWhileTheMusicPlays) {
    struct Case {
        const char* name;
        void (*path)(GameplayManager&);
    };
    // The lambdas capture nothing, so they convert to plain function pointers and take the run as
    // an argument. That matters because the loop builds a new run for each path.
    const std::vector<Case> paths{
        {"button", [](GameplayManager& r) { r.OnPauseButtonHit(); }},
        {"focus lost", [](GameplayManager& r) { r.OnApplicationFocus(false); }},
        {"minimised", [](GameplayManager& r) { r.OnApplicationPause(true); }},
        {"audio interrupted", [](GameplayManager& r) { r.OnAudioInterrupt(); }},
    };
    for (const Case& path : paths) {
        SCOPED_TRACE(path.name);
        // A new world for each path, so the finished run of the previous one cannot interfere. The
        // grids belonged to the old world and have to be made again before Start.
        scene = std::make_unique<Kinetra::Testing::HandsFreeWorld>();
        MakeGrids();
        Start();
        scene->StepFor(1, 0.25);
        path.path(*run);
        EXPECT_FALSE(run->isPaused) << "countdown";
        // 1 s of countdown and 3.5 s more make 4.5 s, enough for the music to play. The same call
        // that was ignored at 1 s must now pause.
        scene->StepFor(3.5, 0.25);
        path.path(*run);
        EXPECT_TRUE(run->isPaused) << "play";
        EXPECT_FALSE(run->playing);
        path.path(*run);
        EXPECT_TRUE(run->isPaused) << "paused: again changes nothing";
        // Resuming before the end clears isPaused. Otherwise the last check would find the flag
        // still set from the earlier pause and could not tell whether the call after the end had
        // set it.
        run->OnResumeButtonHit();
        run->EndGameplay();
        path.path(*run);
        EXPECT_FALSE(run->isPaused) << "finished";
    }
}

// A timer must not outlive the song it was started for. The extra resume at 50 s would, if it were
// acted on, start a timer for the remaining 130 s, which the pause and restart might then fail to
// stop.
TEST_F(GameplayRunTest, AResumeWhilePlayingStartsNoSecondTimer) {
    StartPlaying();
    scene->StepFor(50, 0.25);
    run->OnResumeButtonHit();  // not paused: nothing happens
    run->OnPauseButtonHit();
    run->OnRestartButtonHit();
    scene->StepFor(4.25, 0.25);  // the new countdown
    // One start for the first song and one for the restart. The stray resume must not have added a
    // third.
    EXPECT_EQ(run->starts, 2);
    // A stray timer from the first run would end this one at 130 s of the old clock.
    scene->StepFor(170, 0.25);
    EXPECT_FALSE(run->gameplayEnding);
    // 170 s and 10.5 s make 180.5 s of the second song, so the end that comes now belongs to the
    // new timer, which waited for the full length again.
    scene->StepFor(10.5, 0.25);
    EXPECT_TRUE(run->gameplayEnding);
}

// The subscriber runs inside OnPauseButtonHit, on the same thread, while that call is still at
// work. A resume or restart that waited for the first call to finish would hang here for good, so
// both have to return at once and leave the state alone.
TEST_F(GameplayRunTest, PauseResumeOrRestartFromInsideAStateChangeDoesNothingAndNeverBlocks) {
    StartPlaying();
    int nested = 0;
    const auto token = GameManager::OnGameStateChanged.Subscribe([&](GameManager::GameState state) {
        if (state != GameManager::GameState::Paused) return;
        ++nested;
        run->OnResumeButtonHit();
        run->OnRestartButtonHit();
    });
    run->OnPauseButtonHit();
    // The event is static and the lambda holds references to locals of this test, so it must be
    // unsubscribed before the test returns. Doing it here also keeps the resume below free of
    // nested calls.
    GameManager::OnGameStateChanged.Unsubscribe(token);
    EXPECT_EQ(nested, 1);
    EXPECT_TRUE(run->isPaused);
    EXPECT_EQ(GameManager::CurrentGameState(), GameManager::GameState::Paused);
    run->OnResumeButtonHit();
    EXPECT_FALSE(run->isPaused) << "the lock was released";
}

// Dirties as much state as it can before the restart: a score, a modifier, a visible call-out,
// moved frames and overlapping grids. Some of it must be back right after the button, while the
// music and the grids are checked once the new countdown is over.
TEST_F(GameplayRunTest, RestartStartsFresh) {
    // The team settings are static and outlive a test, so they are reset before use and again at
    // the end.
    TeamModeConfiguration::RestartMatch();
    TeamModeConfiguration::totalRounds = 3;
    StartPlaying(GameManager::GameMode::Team);
    const int round = TeamModeConfiguration::currentRound;
    Engine::Node& bonusNode = scene->world->CreateNode("Bonus");
    auto& bonus = bonusNode.AddComponent<Engine::FrameSequencePlayer>();
    bonus.frameCount = 4;
    bonus.framesPerSecond = 4;
    // Hidden at first, so that finding it active later shows that an instruction switched it on
    // and that the restart has something to hide.
    bonusNode.SetActive(false);
    run->bonusPrompt = &bonus;
    const float gridHome = gridManager->p1GridRoot->anchoredPosition.x;
    run->p1ScoringData.OnSpotHit();
    run->OnGameInstructionReceived(TrackEvent(0, 1, std::string("Start_CashGrab")));
    run->OnGameInstructionReceived(TrackEvent(0, 1, std::string("Start_Twisted")));
    // Gives the call-out and the grid movement time to happen. The two ASSERTs after it make sure
    // there is a change to undo, since a restart that did nothing would pass if the grids had
    // stayed at home.
    scene->StepFor(1.5, Frame);
    ASSERT_TRUE(bonusNode.ActiveSelf());
    ASSERT_NE(gridManager->p1GridRoot->anchoredPosition.x, gridHome) << "the grids overlap";
    run->OnPauseButtonHit();
    run->OnRestartButtonHit();
    EXPECT_EQ(run->p1ScoringData.spotsTotal, 0);
    EXPECT_EQ(GameplayConfiguration::CurrentGameplayModifier(), GameplayModifier::Standard);
    EXPECT_FALSE(run->isPaused);
    EXPECT_EQ(GameManager::CurrentGameState(), GameManager::GameState::Play);
    // This is the position the frame is heading for, so it can be checked without a step. The
    // grids are compared by their actual position and therefore have to wait for the countdown.
    EXPECT_FLOAT_EQ(frames->TargetX(0), -PlayerFrameController::standardHorizontalMargin);
    EXPECT_FLOAT_EQ(frames->YRotation(), 0.0f);
    EXPECT_FALSE(bonusNode.ActiveSelf()) << "call-outs hidden";
    EXPECT_EQ(bonus.CurrentFrame(), 0);
    scene->StepFor(4.25, 0.25);
    EXPECT_EQ(run->starts, 2);
    EXPECT_FLOAT_EQ(gridManager->p1GridRoot->anchoredPosition.x, gridHome) << "grids home";
    EXPECT_EQ(TeamModeConfiguration::currentRound, round) << "the same round";
    TeamModeConfiguration::totalRounds = 0;
    TeamModeConfiguration::RestartMatch();
}

// Solo takes the cash grab but neither the sides nor the twist, while Versus takes both of those.
// Text that is unknown or empty must change nothing, and above all must not end the song.
TEST_F(GameplayRunTest, InstructionsPerMode) {
    struct Case {
        const char* name;
        GameManager::GameMode mode;
        const char* text;
        GameplayModifier after;
    };
    const std::vector<Case> cases{
        {"solo ignores sides", GameManager::GameMode::Solo, "Start_SwitchSides", GameplayModifier::Standard},
        {"solo ignores the twist", GameManager::GameMode::Solo, "Start_Twisted", GameplayModifier::Standard},
        {"solo cash grab", GameManager::GameMode::Solo, "Start_CashGrab", GameplayModifier::CashGrab},
        {"versus sides", GameManager::GameMode::Versus, "Start_SwitchSides", GameplayModifier::SwitchSides},
        {"versus twist", GameManager::GameMode::Versus, "Start_Twisted", GameplayModifier::Twist},
        {"team sides", GameManager::GameMode::Team, "Start_SwitchSides", GameplayModifier::SwitchSides},
        {"team recording ignored", GameManager::GameMode::Team, "Start_Recording", GameplayModifier::Standard},
        {"unknown", GameManager::GameMode::Versus, "Start_Disco", GameplayModifier::Standard},
        {"empty", GameManager::GameMode::Versus, "", GameplayModifier::Standard},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        scene = std::make_unique<Kinetra::Testing::HandsFreeWorld>();
        MakeGrids();
        TeamModeConfiguration::totalRounds = 3;
        StartPlaying(row.mode);
        // The modifier is global and would otherwise carry over from the row before. A row that
        // expects Standard would then fail because of its neighbour, and one that expects a change
        // could pass without one.
        GameplayConfiguration::SetGameplayModifier(GameplayModifier::Standard);
        run->OnGameInstructionReceived(TrackEvent(0, 1, std::string(row.text)));
        EXPECT_EQ(GameplayConfiguration::CurrentGameplayModifier(), row.after);
        EXPECT_FALSE(run->gameplayEnding);
    }
    TeamModeConfiguration::totalRounds = 0;
    TeamModeConfiguration::RestartMatch();
}

TEST_F(GameplayRunTest, EndGameplayRunsOnce) {
    StartPlaying();
    int finished = 0;
    const auto token = GameplayManager::OnSongFinished.Subscribe([&] { ++finished; });
    run->OnGameInstructionReceived(TrackEvent(0, 1, std::string("End_Gameplay")));
    run->OnGameInstructionReceived(TrackEvent(0, 1, std::string("End_Gameplay")));
    // As long as the whole song, so a backup timer that had not been stopped by the first
    // End_Gameplay would fire within this time and raise the count to 2.
    scene->StepFor(180, 0.5);  // the backup timer, had it survived
    GameplayManager::OnSongFinished.Unsubscribe(token);
    EXPECT_EQ(finished, 1);
}

// Switching back does not unwind the turn but carries on to -360 degrees. The number differs from
// the starting 0 although the frames look the same, so the rotation itself is checked too.
TEST_F(GameplayRunTest, SwitchingSidesAndBackLeavesTheFramesUnturned) {
    StartPlaying(GameManager::GameMode::Versus);
    frames->PlaySwitchSidesAnimation(true);
    scene->StepFor(1.25, Frame);
    EXPECT_FLOAT_EQ(frames->YRotation(), PlayerFrameController::flipped);
    frames->PlaySwitchSidesAnimation(false);
    scene->StepFor(1.25, Frame);
    EXPECT_FLOAT_EQ(frames->YRotation(), -360.0f);
    const glm::quat rotation = frames->GetNode().LocalRotation();
    // The w of a quaternion is the cosine of half the angle: for -360 degrees that is cos(-180) =
    // -1. The absolute value is taken because a quaternion and its negative stand for the same
    // rotation.
    EXPECT_NEAR(std::abs(rotation.w), 1.0f, 1e-5f) << "-360 is no turn at all";
    // The targets change with the call itself, before any frame is stepped. Player 1's frame goes
    // from -175 across the middle to 322 and back, and player 2's mirrors it.
    frames->PlayKinetraTimeAnimation(true);
    EXPECT_FLOAT_EQ(frames->TargetX(0), 322.0f);
    EXPECT_FLOAT_EQ(frames->TargetX(1), -322.0f);
    frames->PlayKinetraTimeAnimation(false);
    EXPECT_FLOAT_EQ(frames->TargetX(0), -175.0f);
    EXPECT_FLOAT_EQ(frames->TargetX(1), 175.0f);
}

// The distance warnings may show only while the song plays, and are counted per song.
TEST_F(GameplayRunTest, DistanceWarningsShowOnlyWhilePlayingAndCountPerSong) {
    using Warnings = Core::PlayerWarningsManager;
    Warnings::Reset();
    // Switched off beforehand, so that the first row can find the warnings allowed just if the run
    // turned them on.
    Warnings::SetPlayerWarningsAvailable(false);
    Warnings::OnWarningIssued(0);  // left over from calibration
    struct Moment {
        const char* name;
        std::function<void()> act;
        bool allowed;
        int p1Count;
    };
    // The rows are one story and depend on their order: each acts on the run the earlier ones left
    // behind. The countdown already allows warnings and drops the leftover count. A pause keeps
    // the count of 1, and a restart clears it.
    const std::vector<Moment> moments{
        {"countdown", [this] { Start(GameManager::GameMode::Versus); scene->Step(Frame); }, true, 0},
        {"a warning in play", [this] { scene->StepFor(4.25, 0.25); Warnings::OnWarningIssued(0); }, true, 1},
        {"paused", [this] { run->OnPauseButtonHit(); }, false, 1},
        {"resumed", [this] { run->OnResumeButtonHit(); }, true, 1},
        {"restarted", [this] { run->OnPauseButtonHit(); run->OnRestartButtonHit(); scene->Step(Frame); }, true, 0},
        {"ended", [this] { scene->StepFor(4.25, 0.25); Warnings::OnWarningIssued(1); run->EndGameplay(); }, false, 0},
    };
    for (const Moment& moment : moments) {
        SCOPED_TRACE(moment.name);
        moment.act();
        EXPECT_EQ(Warnings::P1WarningsAllowed(), moment.allowed);
        EXPECT_EQ(Warnings::P2WarningsAllowed(), moment.allowed);
        EXPECT_EQ(Warnings::GetWarningsCount(0), moment.p1Count);
    }
    // The last row issued its warning for player 2. That count is still there after the end, so
    // ending a song forbids warnings without clearing the numbers.
    EXPECT_EQ(Warnings::GetWarningsCount(1), 1);
    Warnings::Reset();
}

TEST_F(GameplayRunTest, TheDistanceCallOutsFollowThePlayersAcrossSides) {
    StartPlaying(GameManager::GameMode::Versus);
    Engine::Node& node = scene->world->CreateNode("Proximity");
    auto& proximity = node.AddComponent<Core::Player::ProximityWarningManager>();
    Engine::RectTransform* callOuts[2] = {};
    for (int i = 0; i < 2; ++i) {
        callOuts[i] = scene->AddRect("MoveBack" + std::to_string(i), {0, 0}, {200, 80}).GetComponent<Engine::RectTransform>();
        // The place in the list is the player's index, so the call-outs must be added in player
        // order.
        proximity.moveBackWarnings.emplace_back(callOuts[i]);
    }
    run->proximityWarningManager = &proximity;
    scene->StepFor(0.5, Frame);
    EXPECT_FLOAT_EQ(callOuts[0]->anchorMin.x, 0.25f);
    // The anchors must move with the instruction itself, as no frame is stepped before the checks.
    // 0.25 is the middle of the left half of the parent and 0.75 that of the right half.
    run->OnGameInstructionReceived(TrackEvent(0, 1, std::string("Start_SwitchSides")));
    EXPECT_FLOAT_EQ(callOuts[0]->anchorMin.x, 0.75f) << "player 1 now stands on the right";
    EXPECT_FLOAT_EQ(callOuts[1]->anchorMin.x, 0.25f);
    run->OnGameInstructionReceived(TrackEvent(0, 1, std::string("End_SwitchSides")));
    EXPECT_FLOAT_EQ(callOuts[0]->anchorMin.x, 0.25f);
    EXPECT_FLOAT_EQ(callOuts[1]->anchorMin.x, 0.75f);
}

// A run that, when it stores the high scores, first delivers every analytics event reported so far,
// so the test sees what the service had heard by then.
class ReportingRun : public ClockRun {
public:
    // Static because the fixture keeps the run as a ClockRun* and cannot reach members of this
    // class through it. The values outlive a run, so SetUp clears them.
    static inline std::vector<std::string> heardBeforeHighScores;
    static inline std::shared_ptr<KinetraTesting::RecordingAnalyticsSink::Shared> sink;
    static inline bool submitted = false;

protected:
    void SubmitHighScores() override {
        // Ending the session delivers what is still queued, so the list read below holds the
        // events reported up to this moment. A game.end reported after the scores were stored
        // would be absent from it.
        Analytics::Analytics::EndSession();
        // Only this run's (the test attaches the run enabled, so a first countdown reports too).
        const std::lock_guard lock(sink->mutex);
        for (const auto& event : sink->events)
            for (const auto& [key, value] : event.payload)
                if (key == "gameId" && value == GameGuid()) heardBeforeHighScores.push_back(event.name);
        // Lets the test tell a run that did not get here from one that got here without any event.
        // The real storing follows last, so the table can be checked as well.
        submitted = true;
        ClockRun::SubmitHighScores();
    }
};

// The run's analytics call sites with a recording sink, and its high scores in a folder of its own.
class GameplayAnalyticsTest : public GameplayRunTest {
protected:
    using Metrics = Analytics::Metrics;
    static constexpr const char* SongId = "0f6b9e3a-2c47-4d1e-9a55-7b3c8d21e640";

    void SetUp() override {
        GameplayRunTest::SetUp();
        Core::PlayerWarningsManager::OnWarningIssued(0);  // before the run: not this song's
        ReportingRun::sink = shared;
        ReportingRun::heardBeforeHighScores.clear();
        ReportingRun::submitted = false;
        std::vector<std::unique_ptr<Analytics::IAnalyticsSink>> sinks;
        sinks.push_back(std::make_unique<KinetraTesting::RecordingAnalyticsSink>(shared));
        Analytics::Analytics::ResetSessionForTesting();
        Analytics::Analytics::StartSession(std::move(sinks));
        // The high scores' folder is a global setting. It is kept here and pointed at a temporary
        // folder, so the test does not write among real scores.
        previousRoot = Core::HighScores::HighScoreManager::RootDirectory;
        Core::HighScores::HighScoreManager::RootDirectory = scores.Path();
        GameplayConfiguration::currentSongID = SongId;
        Core::Profiles::ProfileManager::player1ID = "p1-profile";
        Core::Profiles::ProfileManager::player2ID = "";
    }
    void TearDown() override {
        Analytics::Analytics::EndSession();
        Analytics::Analytics::ResetSessionForTesting();
        // Has to come before the folder is put back, otherwise it would clear the scores of the
        // previous root and not those of the test.
        Core::HighScores::HighScoreManager::ClearAllHighScores();
        Core::HighScores::HighScoreManager::RootDirectory = previousRoot;
        GameplayConfiguration::currentSongID.clear();
        Core::Profiles::ProfileManager::player1ID.clear();
        ReportingRun::sink.reset();
        Core::PlayerWarningsManager::Reset();
        GameplayRunTest::TearDown();
    }

    // This run's events (earlier runs of the process may have queued others), after delivering all.
    std::vector<Analytics::AnalyticsEvent> RunEvents() {
        // Ending the session forces the delivery, so call this after the run has ended: whatever
        // is reported later needs a new session to be heard.
        Analytics::Analytics::EndSession();
        std::vector<Analytics::AnalyticsEvent> mine;
        const std::lock_guard lock(shared->mutex);
        for (const auto& event : shared->events)
            for (const auto& [key, value] : event.payload)
                if (key == "gameId" && value == run->GameGuid()) mine.push_back(event);
        return mine;
    }
    // Keeps the order of the payload, so comparing with a list of keys checks their sequence as
    // well as their presence.
    static std::vector<std::string> Keys(const Metrics& payload) {
        std::vector<std::string> keys;
        for (const auto& entry : payload) keys.push_back(entry.first);
        return keys;
    }
    static std::string Value(const Metrics& payload, const std::string& key) {
        for (const auto& [k, v] : payload)
            if (k == key) return v;
        // A marker that differs from an empty string, because an empty value is meaningful here:
        // player 2 without a profile is reported with an empty p2profileId.
        return "(absent)";
    }

    std::shared_ptr<KinetraTesting::RecordingAnalyticsSink::Shared> shared = std::make_shared<KinetraTesting::RecordingAnalyticsSink::Shared>();
    KinetraTesting::TemporaryFolder scores{"run-highscores"};
    std::filesystem::path previousRoot;
};

TEST_F(GameplayAnalyticsTest, GameStartAtTheCountdownGameEndBeforeTheHighScoresOneGameId) {
    Start<ReportingRun>(GameManager::GameMode::Solo);
    scene->Step(Frame);
    EXPECT_FALSE(run->GameGuid().empty()) << "made with the countdown";
    scene->StepFor(4.25, 0.25);
    // One spot hit and one pose missed are 10 of 160 points, or 6.25 %, so there is a score above
    // zero to store. The table starts empty, which makes it a high score.
    run->p1ScoringData.OnSpotHit();
    run->p1ScoringData.OnPoseMissed();
    run->OnGameInstructionReceived(TrackEvent(0, 1, std::string("End_Gameplay")));

    ASSERT_TRUE(ReportingRun::submitted);
    EXPECT_EQ(ReportingRun::heardBeforeHighScores, (std::vector<std::string>{"game.start", "game.end"}));
    const auto table = Core::HighScores::HighScoreManager::GetHighScoreTable(SongId);
    ASSERT_TRUE(table.has_value()) << "then the score is stored";
    EXPECT_TRUE(run->p1IsHighScore);
}

TEST_F(GameplayAnalyticsTest, PayloadsPerMode) {
    struct Case {
        const char* name;
        GameManager::GameMode mode;
        std::vector<std::string> startKeys, endKeys;
    };
    const std::vector<std::string> p1Scores{"p1OverallScore", "p1SpotScore", "p1ClapScore", "p1StriaghtSwipeScore",
                                            "p1CurvedSwipeScore", "p1PoseScore", "p1MiniGameScore", "p1MovebackWarningsCount"};
    std::vector<std::string> p2Scores;
    for (const auto& key : p1Scores) p2Scores.push_back("p2" + key.substr(2));
    // Takes the first list by value and extends the copy, so start and end stay as they are and
    // can be reused for each mode.
    const auto join = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const std::vector<std::string> start{"sessionId", "gameId", "gameMode", "bodyMode", "songName", "p1BandNames", "p1Difficulty"};
    const std::vector<std::string> end{"sessionId", "gameId", "gameMode", "songName"};
    const std::vector<Case> cases{
        {"solo", GameManager::GameMode::Solo, join(start, {"p1profileId"}), join(join(end, {"p1profileId"}), p1Scores)},
        {"versus", GameManager::GameMode::Versus, join(start, {"p1profileId", "p2profileId", "p2BandNames", "p2Difficulty"}),
         join(join(join(end, {"p1profileId", "p2profileId"}), p1Scores), p2Scores)},
        {"team: no profiles, no player 2", GameManager::GameMode::Team, start, join(end, p1Scores)},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        scene = std::make_unique<Kinetra::Testing::HandsFreeWorld>();
        MakeGrids();
        // RunEvents ends the session, so each row needs a new one. Ending it before the list is
        // cleared makes sure that events still queued from the last row are delivered first and
        // then thrown away.
        Analytics::Analytics::EndSession();
        {
            const std::lock_guard lock(shared->mutex);
            shared->events.clear();
        }
        Analytics::Analytics::ResetSessionForTesting();
        std::vector<std::unique_ptr<Analytics::IAnalyticsSink>> sinks;
        sinks.push_back(std::make_unique<KinetraTesting::RecordingAnalyticsSink>(shared));
        Analytics::Analytics::StartSession(std::move(sinks));
        TeamModeConfiguration::totalRounds = 3;
        StartPlaying(row.mode);
        // 3 of 4 spots and 1 of 2 poses: 52.94...%, spots 75 %, poses 50 %; a bonus miss.
        for (int i = 0; i < 3; ++i) run->p1ScoringData.OnSpotHit();
        run->p1ScoringData.OnSpotMissed();
        run->p1ScoringData.OnPoseHit();
        run->p1ScoringData.OnPoseMissed();
        run->p1ScoringData.OnMinigameMissed();
        Core::PlayerWarningsManager::OnWarningIssued(0);
        Core::PlayerWarningsManager::OnWarningIssued(0);
        run->EndGameplay();
        const auto events = RunEvents();
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[0].name, "game.start");
        EXPECT_EQ(events[1].name, "game.end");
        EXPECT_EQ(Keys(events[0].payload), row.startKeys);
        EXPECT_EQ(Keys(events[1].payload), row.endKeys);
        const Metrics& started = events[0].payload;
        const Metrics& ended = events[1].payload;
        EXPECT_EQ(Value(started, "gameMode"), Analytics::MetricText(row.mode));
        EXPECT_EQ(Value(started, "bodyMode"), "FullBody");
        EXPECT_EQ(Value(started, "songName"), SongId) << "no shipped song of that id: the id itself";
        EXPECT_EQ(Value(started, "p1BandNames"), Core::Player::PlayerManager::GetBandConfig(0).value_or("?"));
        EXPECT_EQ(Value(started, "p1Difficulty"), "Easy");
        if (row.mode == GameManager::GameMode::Versus) {
            EXPECT_EQ(Value(started, "p2Difficulty"), "Easy");
            EXPECT_EQ(Value(started, "p2profileId"), "") << "no profile: empty";
            EXPECT_EQ(Value(ended, "p2OverallScore"), "0");
        }
        if (row.mode != GameManager::GameMode::Team) { EXPECT_EQ(Value(started, "p1profileId"), "p1-profile"); }
        // This percentage has no short decimal form, so it is compared through the same conversion
        // to text. The sections below come out even and can be written as plain numbers: the
        // fraction 0.75 is reported as 75.
        EXPECT_EQ(Value(ended, "p1OverallScore"), Analytics::MetricText(run->p1ScoringData.TotalPercent()));
        EXPECT_EQ(Value(ended, "p1SpotScore"), "75");
        EXPECT_EQ(Value(ended, "p1PoseScore"), "50");
        EXPECT_EQ(Value(ended, "p1ClapScore"), "0") << "nothing dealt is 0, not NaN";
        EXPECT_EQ(Value(ended, "p1MiniGameScore"), "0");
        EXPECT_EQ(Value(ended, "p1MovebackWarningsCount"), "2") << "counted afresh at the countdown";
    }
    TeamModeConfiguration::totalRounds = 0;
    TeamModeConfiguration::RestartMatch();
}

TEST_F(GameplayAnalyticsTest, HighScoresPerModeAndTheTeamRoundWinner) {
    struct Case {
        const char* name;
        GameManager::GameMode mode;
        float p1, p2;  // totals, from spots hit of 100
        std::size_t stored;
        Team winner;
    };
    const std::vector<Case> cases{
        {"solo stores player 1", GameManager::GameMode::Solo, 80, 0, 1, Team::None},
        // Equal scores keep the order they came in.
        {"versus stores both, player 1 first", GameManager::GameMode::Versus, 60, 60, 2, Team::None},
        {"team stores nothing; player 1 wins", GameManager::GameMode::Team, 80, 60, 0, Team::One},
        {"team: player 2 wins", GameManager::GameMode::Team, 40, 60, 0, Team::Two},
        {"team: within 0.01 is a tie", GameManager::GameMode::Team, 60, 60, 0, Team::Tie},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        scene = std::make_unique<Kinetra::Testing::HandsFreeWorld>();
        MakeGrids();
        // The rows share one song and one folder. Without this the entries of earlier rows would
        // add up and the expected numbers of stored scores would be wrong.
        Core::HighScores::HighScoreManager::ClearAllHighScores();
        TeamModeConfiguration::RestartMatch();
        TeamModeConfiguration::totalRounds = 3;
        Core::Profiles::ProfileManager::player2ID = "p2-profile";
        StartPlaying(row.mode);
        // With 100 spots dealt and nothing else, the hits equal the percentage: 80 hits are 800 of
        // 1000 points, or 80 %.
        run->p1ScoringData.spotsHit = static_cast<int>(row.p1);
        run->p1ScoringData.spotsTotal = 100;
        run->p2ScoringData.spotsHit = static_cast<int>(row.p2);
        run->p2ScoringData.spotsTotal = 100;
        run->EndGameplay();
        const auto table = Core::HighScores::HighScoreManager::GetHighScoreTable(SongId);
        std::vector<std::pair<std::string, float>> entries;
        // Start sets both players to Easy, so that is the list to read. In Team mode nothing is
        // stored and there may be no table at all, which then counts as no entries.
        if (table)
            for (const auto& entry : table->easyScores) entries.emplace_back(entry.playerID, entry.playerScore);
        // Must stay an ASSERT: the lines below index into entries and would read past its end if
        // too few scores had been stored.
        ASSERT_EQ(entries.size(), row.stored);
        if (row.stored > 0) { EXPECT_EQ(entries[0], std::make_pair(std::string("p1-profile"), row.p1)); }
        if (row.stored > 1) { EXPECT_EQ(entries[1], std::make_pair(std::string("p2-profile"), row.p2)); }
        if (row.mode == GameManager::GameMode::Team) { EXPECT_EQ(TeamModeConfiguration::lastRoundWinner, row.winner); }
    }
    TeamModeConfiguration::totalRounds = 0;
    TeamModeConfiguration::RestartMatch();
}

}  // namespace
}  // namespace Kinetra::Gameplay::Testing
