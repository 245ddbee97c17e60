// The screen the gameplay benchmarks time: two versus players' grids over a full-screen camera view,
// in play, settled for a few frames.
#pragma once
#include <glm/glm.hpp>

#include "core/game_manager.h"
#include "engine/log.h"
#include "engine/render/register.h"
#include "gameplay/grid/grid_manager.h"
#include "gameplay/grid/move_grid_controller.h"
#include "gameplay/song_preview.h"
#include "players/player.h"
#include "players/player_manager.h"
#include "support/hands_free_fixture.h"

// Builds a two-player versus screen in its constructor and takes it down in its destructor, so a
// benchmark only has to hold one and step its scene. Components are registered and the mode, state
// and players set before any node is made. The grids hang under a camera view, and the manager on
// their parent receives the address of each grid's rect and controller.
struct VersusGridsScreen {
    VersusGridsScreen() {
        using Kinetra::Core::GameManager;
        Engine::Log::SetStderrLevel(Engine::LogLevel::Error);
        Engine::RegisterRenderComponents();
        Kinetra::Gameplay::RegisterGameplayComponents();
        GameManager::SetGameMode(GameManager::GameMode::Versus);
        GameManager::SetGameState(GameManager::GameState::Play);
        Kinetra::Core::Player::PlayerManager::ConfigureNewPlayers(2);
        // The two sets share no index, and together they use 0 to 7 once each.
        Kinetra::Core::Player::PlayerManager::players[0]->calibratedColorIndexes = {0, 1, 5, 6};
        Kinetra::Core::Player::PlayerManager::players[1]->calibratedColorIndexes = {3, 2, 7, 4};
        Engine::Node& view = scene.AddRect("CameraView", {960, 540}, {1920, 1080});
        Engine::Node& grids = scene.world->CreateNode("Grids", &view);
        auto& rect = grids.AddComponent<Engine::RectTransform>();
        // Anchors from 0 to 1 with no size delta stretch this node over its parent, the 1920 by
        // 1080 view.
        rect.anchorMin = glm::vec2(0.0f);
        rect.anchorMax = glm::vec2(1.0f);
        rect.sizeDelta = glm::vec2(0.0f);
        auto& manager = grids.AddComponent<Kinetra::Gameplay::GridManager>();
        for (int player = 0; player < 2; ++player) {
            Engine::Node& grid = scene.world->CreateNode("Grid", &grids);
            auto& gridRect = grid.AddComponent<Engine::RectTransform>();
            auto& controller = grid.AddComponent<Kinetra::Gameplay::MoveGridController>();
            (player == 0 ? manager.p1GridRoot : manager.p2GridRoot) = &gridRect;
            (player == 0 ? manager.p1GridController : manager.p2GridController) = &controller;
            grid.SetActive(false);
        }
        // These frames run before the constructor returns, so first-frame work stays out of a
        // caller's timing.
        for (int frame = 0; frame < 3; ++frame) scene.Step();
    }
    ~VersusGridsScreen() {
        // The world must go first, while the players and the play state still exist. Left to the
        // member's own destruction, it would go only after this body had cleared them.
        scene.world.reset();
        Kinetra::Core::Player::PlayerManager::players.clear();
        Kinetra::Core::GameManager::SetGameState(Kinetra::Core::GameManager::GameState::Idle);
    }
    VersusGridsScreen(const VersusGridsScreen&) = delete;
    VersusGridsScreen& operator=(const VersusGridsScreen&) = delete;

    Kinetra::Testing::HandsFreeWorld scene;
};
