/*
 * Resets the modifier each time the state is set to Calibration, even if it already was; other
 * states leave it alone.
 */
#include "core/game_configuration.h"

namespace Kinetra::Gameplay {

void GameplayConfiguration::Initialize() {
    Core::GameManager::OnGameStateChanged.Subscribe(&GameplayConfiguration::GameStateChanged);
}

void GameplayConfiguration::GameStateChanged(Core::GameManager::GameState newGameState) {
    if (newGameState == Core::GameManager::GameState::Calibration) SetGameplayModifier(GameplayModifier::Standard);
}

}  // namespace Kinetra::Gameplay
