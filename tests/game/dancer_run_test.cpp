// Simulated dancers play the tests' own short song (songs/dancer-moves, from make_dancer_song.py: every
// move kind, hands and feet, the bonus round, switch sides and the twisted phase, in 16.75 s, nothing
// where a figure standing still rests a limb) in the gameplay scene the --play way, through the real
// pose model: figure pixels -> pose model -> players -> bands -> judging.
// One process per row (the game's managers are process-wide). The idle and perfect rows together show
// the camera is really in the loop. Skips itself without the model files.
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "engine/audio/audio_system.h"
#include "engine/camera/camera_source.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "engine/pose/pose_model.h"
#include "engine/render/display.h"
#include "engine/render/render_loop.h"
#include "engine/world.h"
#include "game/core_systems.h"
#include "game/game_components.h"
#include "gameplay/data/song_lookup.h"
#include "gameplay/moves/move_manager.h"
#include "gameplay/song_preview.h"
#include "gameplay/run/gameplay_manager.h"
#include "gameplay/run/play_driver.h"
#include "testing/debugview/debug_view_components.h"
#include "testing/simulation/dancer.h"
#include "testing/simulation/simulated_camera.h"
#include "tracking/bodytracking/pose_model_skeletal_point_provider.h"

namespace Kinetra {
namespace {

using Core::GameManager;
using Gameplay::Data::PlayerScoringData;

struct Outcome {
    PlayerScoringData p1, p2;
    std::string p1Track, p2Track;
};

struct DancerRow {
    const char* name;
    const char* script;  // under assets/ ("sim/...") or the tests' scripts ("tests:...")
    GameManager::GameMode mode;
    Gameplay::GameDifficulty difficulty;
    GameManager::BodyMode body;
    // Pauses this far into the song for two seconds (0: never).
    double pauseAtSecond;
    std::function<void(const Outcome&)> check;
};

void PrintTo(const DancerRow& row, std::ostream* out) { *out << row.name; }

int Hits(const PlayerScoringData& s) {
    return s.spotsHit + s.clapsHit + s.straightSwipesHit + s.curvedSwipesHit + s.posesHit + s.minigameHit;
}
int Dealt(const PlayerScoringData& s) {
    return s.spotsTotal + s.clapsTotal + s.straightSwipesTotal + s.curvedSwipesTotal + s.posesTotal + s.minigameTotal;
}

// Each kind hit at least once (the bonus round's moves count as the minigame) and 90 % of the points.
void ExpectEveryKind(const PlayerScoringData& s) {
    EXPECT_GT(s.spotsHit, 0);
    EXPECT_GT(s.clapsHit, 0);
    EXPECT_GT(s.straightSwipesHit, 0);
    EXPECT_GT(s.curvedSwipesHit, 0);
    EXPECT_GT(s.posesHit, 0);
    EXPECT_GE(s.TotalPercent(), 90.0f);
}

// And at least 90 % of the moves.
void ExpectNearlyAll(const PlayerScoringData& s) {
    EXPECT_GE(Hits(s) * 10, Dealt(s) * 9) << Hits(s) << " of " << Dealt(s);
    ExpectEveryKind(s);
}

// The moves of a perfect Solo run on the short song, Easy: the unpaused run hits all of them.
void ExpectEverything(const Outcome& o) {
    EXPECT_EQ(Hits(o.p1), Dealt(o.p1));
    EXPECT_EQ(o.p1.TotalPercent(), 100.0f);
    EXPECT_EQ(o.p1Track, "P1_Solo_Easy");
}

const DancerRow rows[] = {
    {"PerfectSoloEasyFullBody", "sim/solo-dancer.json", GameManager::GameMode::Solo, Gameplay::GameDifficulty::Easy,
     GameManager::BodyMode::FullBody, 0, ExpectEverything},
    {"PerfectSoloHardFullBody", "sim/solo-dancer.json", GameManager::GameMode::Solo, Gameplay::GameDifficulty::Hard,
     GameManager::BodyMode::FullBody, 0,
     [](const Outcome& o) {
         EXPECT_EQ(o.p1Track, "P1_Solo_Hard");
         ExpectNearlyAll(o.p1);
     }},
    {"PerfectArmsOnly", "sim/solo-dancer.json", GameManager::GameMode::Solo, Gameplay::GameDifficulty::Easy,
     GameManager::BodyMode::ArmsOnly, 0,
     [](const Outcome& o) {
         EXPECT_EQ(o.p1Track, "P1_Solo_Easy_HandsOnly");
         ExpectEveryKind(o.p1);
     }},
    {"IdleScoresNothing", "sim/idle.json", GameManager::GameMode::Solo, Gameplay::GameDifficulty::Easy, GameManager::BodyMode::FullBody,
     0,
     [](const Outcome& o) {
         EXPECT_GT(Dealt(o.p1), 0) << "the song's moves were dealt and missed";
         EXPECT_EQ(Hits(o.p1), 0);
         EXPECT_EQ(o.p1.TotalPercent(), 0.0f);
     }},
    // Judging looks at the limb, not at a point: the other hand on every spot scores none of them. Hands
    // only, and the bonus round's touches left unchecked: the pose model at times swaps limbs that cross
    // (a foot, or a hand reaching far across for the other hand's spot, is read as the other one).
    {"WrongLimbMissesEveryTouch", "tests:wrong-limb-dancer.json", GameManager::GameMode::Solo, Gameplay::GameDifficulty::Easy,
     GameManager::BodyMode::ArmsOnly, 0,
     [](const Outcome& o) {
         EXPECT_GT(o.p1.spotsTotal, 0);
         EXPECT_EQ(o.p1.spotsHit, 0);
     }},
    // Seeded: seed 11 leaves out the same four of nine moves every run (the first touch, the foot touch,
    // the curved swipe and the clap: 75.5 %, one bonus touch late). The pose carries most of the points,
    // so a run that keeps it scores well above half; seeds leaving out fewer moves score above the band
    // (seeds 2 and 7: 83.0 and 84.9 %). The band holds the pinned run with room for one more late miss.
    {"SloppyLeavesOutSomeMoves", "tests:sloppy-dancer.json", GameManager::GameMode::Solo, Gameplay::GameDifficulty::Easy,
     GameManager::BodyMode::FullBody, 0,
     [](const Outcome& o) {
         EXPECT_LT(Hits(o.p1), Dealt(o.p1));
         EXPECT_GT(Hits(o.p1), 0);
         EXPECT_GE(o.p1.TotalPercent(), 55.0f);
         EXPECT_LE(o.p1.TotalPercent(), 80.0f);
     }},
    {"VersusThePerfectDancerWins", "sim/versus-dancers.json", GameManager::GameMode::Versus, Gameplay::GameDifficulty::Easy,
     GameManager::BodyMode::FullBody, 0,
     [](const Outcome& o) {
         EXPECT_EQ(o.p1Track, "P1_Versus_Easy");
         EXPECT_EQ(o.p2Track, "P2_Versus_Easy");
         EXPECT_GT(Dealt(o.p2), 0) << "player 2's track was played on its own grid";
         EXPECT_GT(Hits(o.p2), 0);
         EXPECT_TRUE(o.p1.didWinOverall);
         EXPECT_FALSE(o.p2.didWinOverall);
     }},
    // Paused 4 s into the song for two seconds: moves alive before the pause are still judged, and the
    // run ends as the unpaused one does.
    {"PauseAndResumeKeepTheResults", "sim/solo-dancer.json", GameManager::GameMode::Solo, Gameplay::GameDifficulty::Easy,
     GameManager::BodyMode::FullBody, 4.0, ExpectEverything},
};

class DancerRun : public testing::TestWithParam<DancerRow> {};

TEST_P(DancerRun, PlaysTheShortSongToTheEnd) {
    const DancerRow& row = GetParam();
    SCOPED_TRACE(row.name);
    if (!std::filesystem::exists(Engine::Pose::PoseModelData::InstalledPath()))
        GTEST_SKIP() << "no pose model at " << Engine::Pose::PoseModelData::InstalledPath();
    const std::string script = row.script;
    const std::filesystem::path path = script.starts_with("tests:")
                                           ? std::filesystem::path(KINETRA_TEST_SCRIPTS) / script.substr(6)
                                           : Engine::Paths::Asset(script);
    Testing::Simulation::RegisterSimulatedCamera();
    Engine::CameraSettings::SetSource(Engine::CameraSource::Parse("sim:" + path.string()));
    Engine::CameraSettings::SetPacing(Engine::CameraPacing::Stepped);
    Core::RegisterGameComponents();
    Core::BodyTracking::RegisterPoseComponents();
    Gameplay::RegisterGameplayComponents();
    Testing::DebugView::RegisterDebugViewComponents();
    Engine::Paths::SetPersistentDataPath(std::filesystem::path(testing::TempDir()) / ("dancer-run-" + std::string(row.name)));
    Gameplay::PlayRequest request;
    request.song = Gameplay::AddSongFolder(std::filesystem::path(KINETRA_TEST_SONGS) / "dancer-moves").guid;
    request.mode = row.mode;
    request.difficulty = row.difficulty;
    request.body = row.body;
    Gameplay::PlayDriver::request = request;

    Engine::LogCapture log;
    Engine::World world;
    Engine::Audio::AudioSystem audio(world, Engine::Audio::AudioClock::Stepped);
    auto display = Engine::Display::Open({.headless = true, .width = 1280, .height = 720, .title = "test"});
    Engine::RenderLoop loop(world, *display);
    Core::CoreSystems::PlaceInPersistentScene(world);
    auto load = world.LoadSceneAsync("Gameplay");

    Gameplay::GameplayManager* run = nullptr;
    int pausedFrames = 0;
    // The song is 17.5 s; a run that never ends fails instead of hanging.
    for (int frame = 0; frame < 60 * 40 && !(run && run->gameplayEnding); ++frame) {
        world.Step(1.0 / 60.0);
        ASSERT_FALSE(load->failed) << load->error;
        ASSERT_TRUE(Gameplay::PlayDriver::failure.empty()) << Gameplay::PlayDriver::failure;
        if (!run && Gameplay::GameplayManager::HasInstance()) run = Gameplay::GameplayManager::Instance();
        if (!run) continue;
        // Paused once the song is past the point, for two seconds, then resumed.
        if (row.pauseAtSecond > 0 && pausedFrames == 0 && !run->isPaused && run->SongProgessInSeconds() >= row.pauseAtSecond && run->CanPause())
            run->TogglePause();
        if (run->isPaused && pausedFrames >= 0 && ++pausedFrames == 120) {
            run->TogglePause();
            pausedFrames = -1;
        }
    }
    ASSERT_NE(run, nullptr);
    ASSERT_TRUE(run->gameplayEnding) << "the song did not end";
    if (row.pauseAtSecond > 0) {
        EXPECT_EQ(pausedFrames, -1) << "paused and resumed";
    }
    Outcome outcome{run->p1ScoringData, run->p2ScoringData, "", ""};
    const auto* moves = Gameplay::MoveManager::Instance();
    if (moves->p1EventTrack) outcome.p1Track = moves->p1EventTrack->Name();
    if (moves->p2EventTrack) outcome.p2Track = moves->p2EventTrack->Name();
    std::printf("%s: player 1 %.1f%% (%d of %d), player 2 %.1f%% (%d of %d)\n", row.name, static_cast<double>(outcome.p1.TotalPercent()),
                Hits(outcome.p1), Dealt(outcome.p1), static_cast<double>(outcome.p2.TotalPercent()), Hits(outcome.p2), Dealt(outcome.p2));
    // Which moves a sloppy dancer left out, for a row that fails.
    for (const std::string& text : log.Texts(Engine::LogLevel::Information))
        if (text.find("Simulated dancer") != std::string::npos) std::printf("  %s\n", text.c_str());
    row.check(outcome);
}

INSTANTIATE_TEST_SUITE_P(ShortSong, DancerRun, testing::ValuesIn(rows),
                         [](const testing::TestParamInfo<DancerRow>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace Kinetra
