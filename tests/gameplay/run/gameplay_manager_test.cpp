// The run of a song: scoring routes, instructions per mode, the backup timer, pause paths, restart
// and the end, on a scene with grids, the move manager and a run whose music is a stand-in clock.
#include "gameplay/run/gameplay_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../moves/move_fixture.h"
#include "engine/audio/choreography.h"
#include "engine/audio/mixer.h"
#include "engine/audio/music_event_player.h"
#include "gameplay/run/player_frame_controller.h"
#include "gameplay/run/run_components.h"

namespace Kinetra::Gameplay::Testing {
namespace {

using Data::PlayerScoringData;
using Engine::Audio::TrackEvent;

// The music as a clock the world's time drives while it plays.
class ClockRun : public GameplayManager {
public:
    double length = 180;
    double position = 0;
    bool playing = false;
    int starts = 0;

    double SongLength() override { return length; }
    double SongProgessInSeconds() override { return position; }
    bool MusicIsPlaying() override { return playing; }
    void OnUpdate() override {
        if (playing) position += GetWorld().Time().deltaTime;
    }

protected:
    void PlayMusicFromStart() override {
        position = 0;
        playing = true;
        ++starts;
    }
    void PauseMusic() override { playing = false; }
    void ResumeMusic() override { playing = true; }
};

class GameplayRunTest : public MoveFixture {
protected:
    void SetUp() override {
        MoveFixture::SetUp();
        RegisterRunComponents();
        MakeGrids();
        player.Load(std::make_shared<const Engine::Audio::Choreography>(std::vector<Engine::Audio::EventTrack>{}, 48000,
                                                                        std::filesystem::path()));
    }

    void Start(GameManager::GameMode mode = GameManager::GameMode::Solo) {
        GameManager::SetGameMode(mode);
        Engine::Node& moves = scene->world->CreateNode("Moves");
        auto& manager = moves.AddComponent<MoveManager>();
        manager.p1Difficulty = GameDifficulty::Easy;
        manager.p2Difficulty = GameDifficulty::Easy;
        manager.UsePlayer(player);
        Engine::Node& runNode = scene->world->CreateNode("Run");
        run = &runNode.AddComponent<ClockRun>();
        run->SetEnabled(false);
        run->UsePlayer(player);
        Engine::Node& framesNode = scene->world->CreateNode("Frames");
        frames = &framesNode.AddComponent<PlayerFrameController>();
        run->playerFrameController = frames;
        scene->Step(Frame);
        MoveManager::StartGameplay();
    }

    // Past the countdown: the music plays.
    void StartPlaying(GameManager::GameMode mode = GameManager::GameMode::Solo) {
        Start(mode);
        scene->StepFor(4.25, 0.25);
        ASSERT_TRUE(run->playing);
    }

    Engine::Audio::Mixer mixer;
    Engine::Audio::MusicEventPlayer player{mixer};
    ClockRun* run = nullptr;
    PlayerFrameController* frames = nullptr;
};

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
        int PlayerScoringData::*hit;
        int PlayerScoringData::*total;
    };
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
        RecordMoveResult(data, move, row.modifier, true);
        RecordMoveResult(data, move, row.modifier, false);
        EXPECT_EQ(data.*row.hit, 1);
        EXPECT_EQ(data.*row.total, 2);
        EXPECT_EQ(data.TotalPossibleScore(), 2 * (data.TotalPossibleScore() / 2)) << "one kind only";
        PlayerScoringData onlyThis;
        onlyThis.*row.hit = 1;
        onlyThis.*row.total = 2;
        EXPECT_EQ(data.TotalScore(), onlyThis.TotalScore());
        EXPECT_EQ(data.TotalPossibleScore(), onlyThis.TotalPossibleScore());
    }
}

TEST_F(GameplayRunTest, ScoresAndMissesOfBothPlayersReachTheirCounters) {
    StartPlaying(GameManager::GameMode::Versus);
    auto& first = MakeTouch(0, UIPointType::LeftHand, {1, 1});
    MakeAlive(first);
    first.OnMoveCompleted();
    auto& second = MakeTouch(1, UIPointType::LeftHand, {1, 1}, 10);
    MakeAlive(second);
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
    EXPECT_EQ(run->p1ScoringData.spotsTotal, 0);
    EXPECT_EQ(run->p1ScoringData.TotalPercent(), stored);
    EXPECT_FALSE(missed.empty()) << "the move still reports; the run ignores it";
}

TEST_F(GameplayRunTest, AMissRemovedWhilePausedCounts) {
    StartPlaying();
    auto& failing = MakeTouch(0, UIPointType::LeftHand, {1, 1}, 10);
    MakeAlive(failing);
    scene->Step(Frame);
    run->OnPauseButtonHit();
    ASSERT_EQ(GameManager::CurrentGameState(), GameManager::GameState::Paused);
    scene->StepFor(1.5, Frame);
    EXPECT_EQ(run->p1ScoringData.spotsTotal, 1);
}

TEST_F(GameplayRunTest, TheBackupTimerEndsTheRunAtTheSongsLength) {
    StartPlaying();
    scene->StepFor(179.5, 0.25);
    EXPECT_FALSE(run->gameplayEnding);
    scene->StepFor(0.75, 0.25);
    EXPECT_TRUE(run->gameplayEnding);
    EXPECT_EQ(GameManager::CurrentGameState(), GameManager::GameState::Finished);
}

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
    const std::vector<Case> paths{
        {"button", [](GameplayManager& r) { r.OnPauseButtonHit(); }},
        {"focus lost", [](GameplayManager& r) { r.OnApplicationFocus(false); }},
        {"minimised", [](GameplayManager& r) { r.OnApplicationPause(true); }},
        {"audio interrupted", [](GameplayManager& r) { r.OnAudioInterrupt(); }},
    };
    for (const Case& path : paths) {
        SCOPED_TRACE(path.name);
        scene = std::make_unique<Kinetra::Testing::HandsFreeWorld>();
        MakeGrids();
        Start();
        scene->StepFor(1, 0.25);
        path.path(*run);
        EXPECT_FALSE(run->isPaused) << "countdown";
        scene->StepFor(3.5, 0.25);
        path.path(*run);
        EXPECT_TRUE(run->isPaused) << "play";
        EXPECT_FALSE(run->playing);
        path.path(*run);
        EXPECT_TRUE(run->isPaused) << "paused: again changes nothing";
        run->OnResumeButtonHit();
        run->EndGameplay();
        path.path(*run);
        EXPECT_FALSE(run->isPaused) << "finished";
    }
}

TEST_F(GameplayRunTest, AResumeWhilePlayingStartsNoSecondTimer) {
    StartPlaying();
    scene->StepFor(50, 0.25);
    run->OnResumeButtonHit();  // not paused: nothing happens
    run->OnPauseButtonHit();
    run->OnRestartButtonHit();
    scene->StepFor(4.25, 0.25);  // the new countdown
    EXPECT_EQ(run->starts, 2);
    // A stray timer from the first run would end this one at 130 s of the old clock.
    scene->StepFor(170, 0.25);
    EXPECT_FALSE(run->gameplayEnding);
    scene->StepFor(10.5, 0.25);
    EXPECT_TRUE(run->gameplayEnding);
}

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
    GameManager::OnGameStateChanged.Unsubscribe(token);
    EXPECT_EQ(nested, 1);
    EXPECT_TRUE(run->isPaused);
    EXPECT_EQ(GameManager::CurrentGameState(), GameManager::GameState::Paused);
    run->OnResumeButtonHit();
    EXPECT_FALSE(run->isPaused) << "the lock was released";
}

TEST_F(GameplayRunTest, RestartStartsFresh) {
    StartPlaying(GameManager::GameMode::Versus);
    run->p1ScoringData.OnSpotHit();
    run->OnGameInstructionReceived(TrackEvent(0, 1, std::string("Start_CashGrab")));
    run->OnGameInstructionReceived(TrackEvent(0, 1, std::string("Start_Twisted")));
    run->OnPauseButtonHit();
    run->OnRestartButtonHit();
    EXPECT_EQ(run->p1ScoringData.spotsTotal, 0);
    EXPECT_EQ(GameplayConfiguration::CurrentGameplayModifier(), GameplayModifier::Standard);
    EXPECT_FALSE(run->isPaused);
    EXPECT_EQ(GameManager::CurrentGameState(), GameManager::GameState::Play);
    EXPECT_FLOAT_EQ(frames->TargetX(0), -PlayerFrameController::standardHorizontalMargin);
    EXPECT_FLOAT_EQ(frames->YRotation(), 0.0f);
    scene->StepFor(4.25, 0.25);
    EXPECT_EQ(run->starts, 2);
}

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
    scene->StepFor(180, 0.5);  // the backup timer, had it survived
    GameplayManager::OnSongFinished.Unsubscribe(token);
    EXPECT_EQ(finished, 1);
}

TEST_F(GameplayRunTest, SwitchingSidesAndBackLeavesTheFramesUnturned) {
    StartPlaying(GameManager::GameMode::Versus);
    frames->PlaySwitchSidesAnimation(true);
    scene->StepFor(1.25, Frame);
    EXPECT_FLOAT_EQ(frames->YRotation(), PlayerFrameController::flipped);
    frames->PlaySwitchSidesAnimation(false);
    scene->StepFor(1.25, Frame);
    EXPECT_FLOAT_EQ(frames->YRotation(), -360.0f);
    const glm::quat rotation = frames->GetNode().LocalRotation();
    EXPECT_NEAR(std::abs(rotation.w), 1.0f, 1e-5f) << "-360 is no turn at all";
    frames->PlayKinetraTimeAnimation(true);
    EXPECT_FLOAT_EQ(frames->TargetX(0), 322.0f);
    EXPECT_FLOAT_EQ(frames->TargetX(1), -322.0f);
    frames->PlayKinetraTimeAnimation(false);
    EXPECT_FLOAT_EQ(frames->TargetX(0), -175.0f);
    EXPECT_FLOAT_EQ(frames->TargetX(1), 175.0f);
}

}  // namespace
}  // namespace Kinetra::Gameplay::Testing
