#include <gtest/gtest.h>

#include "core/game_configuration.h"
#include "core/game_manager.h"

using Kinetra::Core::GameManager;
using Kinetra::Gameplay::GameplayConfiguration;
using Kinetra::Gameplay::GameplayModifier;

namespace {

// Whatever enters calibration starts a fresh run: the modifier of the song left behind must not follow.
TEST(GameplayConfigurationTest, EnteringCalibrationAloneResetsTheModifier) {
    GameplayConfiguration::Initialize();
    const struct {
        const char* name;
        GameManager::GameState state;
        GameplayModifier expected;
    } rows[] = {
        {"play keeps it", GameManager::GameState::Play, GameplayModifier::SwitchSides},
        {"pause keeps it", GameManager::GameState::Paused, GameplayModifier::SwitchSides},
        {"finishing keeps it", GameManager::GameState::Finished, GameplayModifier::SwitchSides},
        {"calibration resets it", GameManager::GameState::Calibration, GameplayModifier::Standard},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        GameplayConfiguration::SetGameplayModifier(GameplayModifier::SwitchSides);
        GameManager::SetGameState(row.state);
        EXPECT_EQ(GameplayConfiguration::CurrentGameplayModifier(), row.expected);
    }
    GameManager::SetGameState(GameManager::GameState::Idle);
    GameplayConfiguration::SetGameplayModifier(GameplayModifier::Standard);
}

}  // namespace
