/*
 * Checks that a component placed in a scene sets the game's state, mode and body mode from the
 * names in its string fields. The game's settings are static and outlive each World, so the tests
 * put them back to a known start before every run and again at the end. Each run adds the
 * component, fills in its fields, steps the world once and reads the settings back through
 * GameManager. The second test also listens to the state event, to see the order in which the
 * settings change.
 */
#include "testing/debugview/game_state_on_start.h"

#include <gtest/gtest.h>

#include "core/game_manager.h"
#include "engine/node.h"
#include "engine/world.h"

namespace Kinetra::Testing::DebugView {
namespace {

using Core::GameManager;

struct StartCase {
    const char* name;
    const char* state;
    const char* mode;
    const char* bodyMode;
    GameManager::GameState expectedState;
    GameManager::GameMode expectedMode;
    GameManager::BodyMode expectedBodyMode;
};

// Each case starts from Idle, Solo, FullBody.
TEST(GameStateOnStart, SetsTheNamedModeAndStateWhenItsSceneStarts) {
    const StartCase cases[] = {
        {"state only", "Calibration", "", "", GameManager::GameState::Calibration, GameManager::GameMode::Solo,
         GameManager::BodyMode::FullBody},
        {"two players, arms only", "Play", "Versus", "ArmsOnly", GameManager::GameState::Play,
         GameManager::GameMode::Versus, GameManager::BodyMode::ArmsOnly},
        {"last state name", "SongSelection", "Team", "FullBody", GameManager::GameState::SongSelection,
         GameManager::GameMode::Team, GameManager::BodyMode::FullBody},
        {"unknown names change nothing", "Dancing", "Trio", "Legs", GameManager::GameState::Idle,
         GameManager::GameMode::Solo, GameManager::BodyMode::FullBody},
        {"empty state leaves the state", "", "Versus", "", GameManager::GameState::Idle, GameManager::GameMode::Versus,
         GameManager::BodyMode::FullBody},
    };
    // The expected values hold only because all three settings are reset for each case: the
    // "unknown names" case would otherwise keep Team from the case before it.
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        GameManager::SetGameState(GameManager::GameState::Idle);
        GameManager::SetGameMode(GameManager::GameMode::Solo);
        GameManager::SetBodyMode(GameManager::BodyMode::FullBody);
        Engine::World world;
        auto& component = world.CreateNode("Start").AddComponent<GameStateOnStart>();
        component.state = testCase.state;
        component.mode = testCase.mode;
        component.bodyMode = testCase.bodyMode;
        // AddComponent alone must change nothing, since the fields are filled in after it; the
        // names take effect in the first Step.
        EXPECT_EQ(GameManager::CurrentGameState(), GameManager::GameState::Idle) << "before the first frame";
        world.Step(1.0 / 60.0);
        EXPECT_EQ(GameManager::CurrentGameState(), testCase.expectedState);
        EXPECT_EQ(GameManager::CurrentGameMode(), testCase.expectedMode);
        EXPECT_EQ(GameManager::CurrentBodyMode(), testCase.expectedBodyMode);
    }
    GameManager::SetGameState(GameManager::GameState::Idle);
    GameManager::SetGameMode(GameManager::GameMode::Solo);
}

TEST(GameStateOnStart, ModeIsSetBeforeTheStateSoPlayersExistWhenTrackingStarts) {
    GameManager::SetGameState(GameManager::GameState::Idle);
    GameManager::SetGameMode(GameManager::GameMode::Solo);
    // Starts as Solo, so the test fails both when the state changes before the mode and when no
    // state event arrives at all.
    GameManager::GameMode modeWhenStateChanged = GameManager::GameMode::Solo;
    Engine::ScopedSubscription<GameManager::GameState> watch(
        GameManager::OnGameStateChanged, [&](GameManager::GameState) { modeWhenStateChanged = GameManager::CurrentGameMode(); });
    Engine::World world;
    auto& component = world.CreateNode("Start").AddComponent<GameStateOnStart>();
    component.mode = "Versus";
    world.Step(1.0 / 60.0);
    EXPECT_EQ(modeWhenStateChanged, GameManager::GameMode::Versus);
    // The check stands before this reset because watch is still subscribed, and a further state
    // change would overwrite the recorded mode.
    GameManager::SetGameState(GameManager::GameState::Idle);
    GameManager::SetGameMode(GameManager::GameMode::Solo);
}

}  // namespace
}  // namespace Kinetra::Testing::DebugView
