// A hands-free world with the two players' grids over a camera view and the game's move templates,
// for tests of moves and the move manager. Moves are made as the move manager makes them: from the
// template under the player's grid, the player set, then configured.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/game_manager.h"
#include "engine/render/register.h"
#include "core/game_configuration.h"
#include "gameplay/grid/grid_manager.h"
#include "gameplay/moves/player_events.h"
#include "gameplay/moves/move_manager.h"
#include "gameplay/moves/touch.h"
#include "gameplay/song_preview.h"
#include "support/hands_free_fixture.h"
#include "players/player.h"
#include "players/player_manager.h"
#include "tracking/webcam/webcam_texture_manager.h"

namespace Kinetra::Gameplay::Testing {

using Core::GameManager;
using Data::UIPointType;

struct MoveResult {
    int player = -1;
    BaseMove<>* move = nullptr;
};

class MoveFixture : public ::testing::Test {
protected:
    static constexpr double Frame = 1.0 / 64.0;  // exact in binary, so sums of frames are exact

    void SetUp() override {
        Engine::RegisterRenderComponents();
        RegisterGameplayComponents();
        GameManager::SetGameMode(GameManager::GameMode::Versus);
        GameManager::SetBodyMode(GameManager::BodyMode::FullBody);
        GameManager::SetGameState(GameManager::GameState::Play);
        GameplayConfiguration::SetGameplayModifier(GameplayModifier::Standard);
        WebcamManagement::WebcamTextureManager::mirrorCameraImage = true;
        Core::Player::PlayerManager::ConfigureNewPlayers(2);
        // Player 1 wears Red, Yellow, Purple, DarkGreen; player 2 DarkBlue, LightGreen, LightBlue, Pink.
        Core::Player::PlayerManager::players[0]->calibratedColorIndexes = {0, 1, 5, 6};
        Core::Player::PlayerManager::players[1]->calibratedColorIndexes = {3, 2, 7, 4};
        scored_ = MoveResults::playerScored.Subscribe([this](int player, BaseMove<>& move) { scored.push_back({player, &move}); });
        missed_ = MoveResults::playerMissed.Subscribe([this](int player, BaseMove<>& move) { missed.push_back({player, &move}); });
    }
    void TearDown() override {
        MoveResults::playerScored.Unsubscribe(scored_);
        MoveResults::playerMissed.Unsubscribe(missed_);
        scene.reset();
        Core::Player::PlayerManager::players.clear();
        GameManager::SetGameState(GameManager::GameState::Idle);
        GameManager::SetGameMode(GameManager::GameMode::Solo);
        GameplayConfiguration::SetGameplayModifier(GameplayModifier::Standard);
        WebcamManagement::WebcamTextureManager::mirrorCameraImage = true;
        MoveManager::p1AutoCompleteMoves = false;
        MoveManager::p2AutoCompleteMoves = false;
    }

    // The camera view covers the screen; the grid manager is stretched over it and started.
    void MakeGrids() {
        Engine::Node& view = scene->AddRect("CameraView", {960, 540}, {1920, 1080});
        Engine::Node& grids = scene->world->CreateNode("Grids", &view);
        auto& rect = grids.AddComponent<Engine::RectTransform>();
        rect.anchorMin = glm::vec2(0.0f);
        rect.anchorMax = glm::vec2(1.0f);
        rect.sizeDelta = glm::vec2(0.0f);
        gridManager = &grids.AddComponent<GridManager>();
        for (int player = 0; player < 2; ++player) {
            Engine::Node& grid = scene->world->CreateNode(player == 0 ? "P1 grid" : "P2 grid", &grids);
            auto& gridRect = grid.AddComponent<Engine::RectTransform>();
            auto& controller = grid.AddComponent<MoveGridController>();
            (player == 0 ? gridManager->p1GridRoot : gridManager->p2GridRoot) = &gridRect;
            (player == 0 ? gridManager->p1GridController : gridManager->p2GridController) = &controller;
            grid.SetActive(false);
        }
        for (int frame = 0; frame < 3; ++frame) scene->Step(Frame);
    }

    // A touch spot as the move manager makes one.
    MoveTypes::Touch& MakeTouch(int player, UIPointType limb, Data::GridPosition cell, float lifespan = 5000) {
        const Engine::Node* original = scene->world->Template("TouchMove");
        EXPECT_NE(original, nullptr);
        auto* grid = player == 0 ? GridManager::Player1Grid() : GridManager::Player2Grid();
        Engine::Node& object = scene->world->Instantiate(*original, &grid->GetNode());
        auto& touch = *object.GetComponent<MoveTypes::Touch>();
        touch.targetPlayerIndex = player;
        touch.Configure(std::make_shared<Data::MoveData>(limb, MoveType::TOUCH, cell, lifespan, ""));
        return touch;
    }

    // The move's centre in canvas units (the screen's pixels).
    static glm::vec2 CentreOf(const BaseMove<>& move) {
        auto* rect = move.GetNode().GetComponent<Engine::RectTransform>();
        rect->ApplyLayoutUpwards();
        const glm::vec3 pivot = rect->WorldPivot();
        return {pivot.x, pivot.y};
    }

    Kinetra::Testing::TestMarker& AddHand(int player, UIPointType limb, glm::vec2 at) {
        auto& marker = scene->AddMarker(at);
        marker.playerIndex = player;
        marker.pointType = limb;
        return marker;
    }

    void MakeAlive(BaseMove<>& move) {
        move.SetLeadInProgress(1);
        move.SetMoveState(MoveState::ALIVE);
    }

    std::unique_ptr<Kinetra::Testing::HandsFreeWorld> scene = std::make_unique<Kinetra::Testing::HandsFreeWorld>();
    GridManager* gridManager = nullptr;
    std::vector<MoveResult> scored;
    std::vector<MoveResult> missed;

private:
    Engine::EventToken scored_ = 0;
    Engine::EventToken missed_ = 0;
};

}  // namespace Kinetra::Gameplay::Testing
