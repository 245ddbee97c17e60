// The move grid: cells by position, their geometry at any grid size, the two grids' sizes and places
// in each mode, and the debug switches, which show cells and labels but leave the moves alone.
#include "gameplay/grid/grid_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/game_manager.h"
#include "engine/node.h"
#include "engine/render/image.h"
#include "engine/render/register.h"
#include "engine/world.h"
#include "gameplay/grid/move_grid_controller.h"
#include "players/player.h"
#include "players/player_manager.h"

namespace Kinetra::Gameplay {
namespace {

using Core::GameManager;
using Data::GridPosition;

// Sizes and places are floats built from divisions, so they are compared within a thousandth of a
// unit.
constexpr float Tolerance = 1e-3f;

// A grid manager of a given size holding two grids whose cells come from the shipped templates.
class GridFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The component types are registered before a test builds nodes that use them.
        Engine::RegisterRenderComponents();
        GameManager::SetGameMode(GameManager::GameMode::Versus);
        GameManager::SetBodyMode(GameManager::BodyMode::FullBody);
        // The switches are static and outlive a manager, so each test starts with both of them
        // off.
        GridManager::MoveGridVisible = false;
        GridManager::DebugLabelsVisible = false;
    }
    void TearDown() override {
        // Players and modes are static as well. Without this a scale of 0.5 set in one test would
        // shrink the grids of the next.
        Core::Player::PlayerManager::players.clear();
        GameManager::SetGameMode(GameManager::GameMode::Solo);
        GameManager::SetBodyMode(GameManager::BodyMode::FullBody);
    }

    // The manager stretched over a camera view; its rectangle is `height` high after the start-up insets.
    GridManager& MakeManager(float height = 1000.0f, bool runStartUp = true) {
        Engine::Node& view = world.CreateNode("CameraView", world.CreateScene("Gameplay"));
        // The two insets are added here because the manager takes them off again, which leaves
        // exactly `height` for the grids.
        view.AddComponent<Engine::RectTransform>().sizeDelta = glm::vec2(2000.0f, height + 2 * GridManager::EdgeInset);
        cameraView = view.GetComponent<Engine::RectTransform>();
        Engine::Node& root = world.CreateNode("Grids", &view);
        auto& rect = root.AddComponent<Engine::RectTransform>();
        // Anchors at opposite corners with no extra size make the rectangle fill its parent, so it
        // follows the camera view when that is resized.
        rect.anchorMin = glm::vec2(0.0f);
        rect.anchorMax = glm::vec2(1.0f);
        rect.sizeDelta = glm::vec2(0.0f);
        auto& manager = root.AddComponent<GridManager>();
        // The grids are handed over before the first step, so they are in place when the manager
        // starts up.
        manager.p1GridRoot = &AddGrid(root, "P1", manager.p1GridController);
        manager.p2GridRoot = &AddGrid(root, "P2", manager.p2GridController);
        if (runStartUp) {
            // AddGrid leaves the grids inactive, and start-up happens while the world is stepped.
            // Tests that read sizes, places or cells do so after these steps.
            world.Step(1.0 / 60);
            world.Step(1.0 / 60);
            world.Step(1.0 / 60);
        }
        return manager;
    }

    // Also fills in the manager's handle to the controller, so the manager and the test look at
    // the same grid.
    Engine::RectTransform& AddGrid(Engine::Node& parent, const std::string& name, Engine::Live<MoveGridController>& controller) {
        Engine::Node& node = world.CreateNode(name, &parent);
        auto& rect = node.AddComponent<Engine::RectTransform>();
        rect.sizeDelta = glm::vec2(625.0f, 1000.0f);
        controller = &node.AddComponent<MoveGridController>();
        node.SetActive(false);  // the manager activates the grids it uses
        return rect;
    }

    // Gives a cell's rectangle in its grid's coordinates: the node's local position is added to
    // the rectangle around its own pivot. The layout is applied first, because a size set just
    // before might not have reached the node yet.
    static Engine::Rect LocalRectOf(const Engine::RectTransform& cell) {
        cell.ApplyLayoutUpwards();
        const glm::vec3 position = cell.GetNode().LocalPosition();
        const Engine::Rect own = cell.GetRect();
        return {position.x + own.x, position.y + own.y, own.width, own.height};
    }

    Engine::World world;
    // Points into a node of the world above and is null until MakeManager has run.
    Engine::RectTransform* cameraView = nullptr;
};

TEST_F(GridFixture, CellsAreFoundByColumnAndRowAndNothingOffTheGrid) {
    GridManager& manager = MakeManager();
    const MoveGridController& grid = *manager.p1GridController;
    // Six columns by six rows make 36 cells. There is one label more than there are cells, at
    // index 36.
    ASSERT_EQ(grid.gridLocations.size(), 36u);
    ASSERT_EQ(grid.debugLabels.size(), 37u);
    struct Case {
        const char* name;
        GridPosition position;
        std::optional<std::size_t> index;
    };
    // The index is row times 6 plus column, so {2, 3} gives 3 * 6 + 2 = 20. Checking the index
    // alone would not do: {6, 0} would give 6, the first cell of the next row, and {-1, 5} would
    // give 29, also a real cell. Column and row each need their own limits.
    const std::vector<Case> cases{
        {"top left", {0, 0}, 0u},
        {"bottom right", {5, 5}, 35u},
        {"row-major", {2, 3}, 20u},
        {"column 6 is not the next row", {6, 0}, std::nullopt},
        {"row above the grid", {0, -1}, std::nullopt},
        {"column left of the grid", {-1, 5}, std::nullopt},
        {"far past the array", {0, 6}, std::nullopt},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const Engine::RectTransform* cell = grid.GetCellAtPosition(row.position);
        if (!row.index) {
            EXPECT_EQ(cell, nullptr);
            // The static lookup must refuse the same positions as the grid's own.
            EXPECT_EQ(GridManager::GetCellAtPosition(0, row.position), nullptr);
            continue;
        }
        EXPECT_EQ(cell, grid.gridLocations[*row.index].Get());
        EXPECT_EQ(GridManager::GetCellAtPosition(0, row.position), cell);
        // Player 1 is served from the second grid at the same index, so the two grids share one
        // numbering.
        EXPECT_EQ(GridManager::GetCellAtPosition(1, row.position), manager.p2GridController->gridLocations[*row.index].Get());
    }
}

TEST_F(GridFixture, EveryGridSizeKeepsFiveUnitsBetweenCellsAndRowZeroAtTheTop) {
    GridManager& manager = MakeManager();
    Engine::RectTransform& grid = *manager.p1GridRoot;
    // The sizes are the usual shape, one with uneven fractions and a tiny one. They give columns
    // of 100, 62.5 and 5 units and rows of 162.5, 47.5 and 5.
    for (const glm::vec2 size : {glm::vec2(625.0f, 1000.0f), glm::vec2(400.0f, 310.0f), glm::vec2(55.0f, 55.0f)}) {
        SCOPED_TRACE(std::to_string(size.x) + " x " + std::to_string(size.y));
        grid.SetSizeWithCurrentAnchors(Engine::Axis::Horizontal, size.x);
        grid.SetSizeWithCurrentAnchors(Engine::Axis::Vertical, size.y);
        // Six cells have five gaps of 5 units between them, hence the 25. The gaps stay fixed
        // while the cells take up the change in size.
        const float column = (size.x - 25) / 6;
        const float rowHeight = (size.y - 25) / 6;
        EXPECT_NEAR(GridManager::GetGridColumnWidth(grid), column, Tolerance);
        // The origin is the middle of the grid and y grows upwards, so the first column starts at
        // minus half the width and the top edge is at plus half the height.
        const float left = -size.x / 2;
        const float top = size.y / 2;
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6; ++x) {
                const Engine::Rect cell = LocalRectOf(*manager.p1GridController->GetCellAtPosition({x, y}));
                ASSERT_NEAR(cell.width, column, Tolerance) << x << "," << y;
                ASSERT_NEAR(cell.height, rowHeight, Tolerance) << x << "," << y;
                ASSERT_NEAR(cell.x, left + x * (column + 5), Tolerance) << x << "," << y;
                // The upper edge of the cell is compared, and it moves down by one cell and one
                // gap per row. At 1000 high, row 1 begins at 500 - 167.5 = 332.5.
                ASSERT_NEAR(cell.y + cell.height, top - y * (rowHeight + 5), Tolerance) << x << "," << y;
            }
    }
}

TEST_F(GridFixture, OverlapAmountsFollowTheColumnWidth) {
    GridManager& manager = MakeManager();
    Engine::RectTransform& grid = *manager.p1GridRoot;
    grid.SetSizeWithCurrentAnchors(Engine::Axis::Horizontal, 625);
    struct Case {
        const char* name;
        int columns;
        float amount;
    };
    // The amount is half the width of the columns that overlap, gaps included, since each grid
    // moves by half. Five columns give (5 * 100 + 4 * 5) / 2 = 260, and six give 625 / 2 = 312.5,
    // the most there is. Home is -25: a distance kept from the middle instead of an overlap.
    for (const Case& row : std::vector<Case>{{"home", 0, -25}, {"negative acts as home", -3, -25}, {"one column", 1, 50},
                                            {"twisted phase", 5, 260}, {"eight acts as six", 8, 312.5f}}) {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(GridManager::GetOverlapAmount(row.columns, grid), row.amount, Tolerance);
    }
    EXPECT_NEAR(GridManager::GetGridColumnWidth(grid), 100, Tolerance);
}

TEST_F(GridFixture, GridsStandAtHomeSwapSidesAndDrawIntoEachOther) {
    // 1000 high at 0.625: the grids are 625 wide, columns 100.
    GridManager& manager = MakeManager(1000);
    Engine::RectTransform& p1 = *manager.p1GridRoot;
    Engine::RectTransform& p2 = *manager.p2GridRoot;
    EXPECT_TRUE(p1.GetNode().ActiveSelf());
    EXPECT_TRUE(p2.GetNode().ActiveSelf());
    EXPECT_NEAR(p1.Size().x, 625, Tolerance);
    EXPECT_NEAR(p1.Size().y, 1000, Tolerance);
    EXPECT_NEAR(manager.GetPlayer1ColumnWidth(), 100, Tolerance);
    struct Case {
        const char* name;
        int columns;
        bool flip;
        float p1x;
        float p2x;
    };
    // Each grid stands half its width less the overlap amount from the middle. Home is 312.5 + 25
    // = 337.5, five columns leave 312.5 - 260 = 52.5, and six leave 0. Switching sides only
    // changes the signs.
    const std::vector<Case> cases{
        {"home", 0, false, -337.5f, 337.5f},
        {"sides switched", 0, true, 337.5f, -337.5f},
        {"five columns over each other", 5, false, -52.5f, 52.5f},
        {"eight columns act as six", 8, false, 0, 0},
        {"negative acts as home", -2, false, -337.5f, 337.5f},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // The rows run on one manager without a reset, so this also shows that each call places
        // the grids from scratch and not from where they stood.
        manager.SetGridOverlap(row.columns, row.flip);
        EXPECT_NEAR(p1.anchoredPosition.x, row.p1x, Tolerance);
        EXPECT_NEAR(p2.anchoredPosition.x, row.p2x, Tolerance);
        EXPECT_NEAR(p1.anchoredPosition.y, 0, Tolerance);
        // Five columns of one grid over five of the other: their edges are a column and a gap apart.
        if (row.columns == 5) {
            // Left edge against left edge: 100 for the column and 5 for the gap, so the first
            // column of one grid lies on the second column of the other.
            EXPECT_NEAR((p2.anchoredPosition.x - p2.Size().x / 2) - (p1.anchoredPosition.x - p1.Size().x / 2), 105, Tolerance);
        }
    }
}

TEST_F(GridFixture, ArmsOnlyOverlapWidensTheGridsAndCalibratedScalesSizeEachPlayer) {
    // The players exist before the manager starts, so their scales are there when the grids are
    // first sized.
    Core::Player::PlayerManager::ConfigureNewPlayers(2);
    Core::Player::PlayerManager::players[1]->calibratedScale = 0.5f;
    GridManager& manager = MakeManager(1000);
    EXPECT_NEAR(manager.p1GridRoot->Size().x, 625, Tolerance);
    // Half of 625, with half of the height below: the scale shrinks both sides and keeps the
    // shape.
    EXPECT_NEAR(manager.p2GridRoot->Size().x, 312.5f, Tolerance);
    EXPECT_NEAR(manager.p2GridRoot->Size().y, 500, Tolerance);
    GameManager::SetBodyMode(GameManager::BodyMode::ArmsOnly);
    manager.SetGridOverlap(4, false);
    // Arms-only grids that overlap are 0.9 times as wide as they are high, here 900 for 1000.
    EXPECT_NEAR(manager.p1GridRoot->Size().x, 900, Tolerance);
    manager.SetGridsToHomePosition(false);
    EXPECT_NEAR(manager.p1GridRoot->Size().x, 625, Tolerance) << "home keeps the full-body shape";
}

TEST_F(GridFixture, SoloUsesOneCentredGridWhateverIsAsked) {
    // The fixture starts in Versus, so the mode is changed before the manager starts up and
    // chooses its grids.
    GameManager::SetGameMode(GameManager::GameMode::Solo);
    GridManager& manager = MakeManager(1000);
    EXPECT_TRUE(manager.p1GridRoot->GetNode().ActiveSelf());
    EXPECT_FALSE(manager.p2GridRoot->GetNode().ActiveSelf());
    // Both an overlap and a switch of sides are asked for, alone and together. Neither may move
    // the single grid from the middle or change its size.
    for (const auto& [columns, flip] : std::vector<std::pair<int, bool>>{{0, true}, {5, false}, {4, true}}) {
        SCOPED_TRACE(std::to_string(columns) + (flip ? " flipped" : ""));
        manager.SetGridOverlap(columns, flip);
        EXPECT_EQ(manager.p1GridRoot->anchoredPosition, glm::vec2(0.0f));
        EXPECT_NEAR(manager.p1GridRoot->Size().x, 625, Tolerance);
    }
    GameManager::SetBodyMode(GameManager::BodyMode::ArmsOnly);
    manager.SetGridOverlap(0, false);
    // As wide as the 1000 units it is high, and wider than the 900 of two overlapping arms-only
    // grids.
    EXPECT_NEAR(manager.p1GridRoot->Size().x, 1000, Tolerance) << "arms-only solo grid is square";
}

TEST_F(GridFixture, GridsFollowTheHeightOfTheCameraView) {
    GridManager& manager = MakeManager(1000);
    // This height includes the insets. The grids come out at 600, so the two insets together take
    // 100.
    cameraView->SetSizeWithCurrentAnchors(Engine::Axis::Vertical, 700);
    world.Step(1.0 / 60);
    EXPECT_NEAR(manager.p1GridRoot->Size().y, 600, Tolerance);
    // The width follows at 0.625 times the height: 600 * 0.625 = 375.
    EXPECT_NEAR(manager.p1GridRoot->Size().x, 375, Tolerance);
    // Half the new width plus the home distance of 25, so 212.5 to the left. A resize has to place
    // the grids again, not just scale them.
    EXPECT_NEAR(manager.p1GridRoot->anchoredPosition.x, -(375.0f / 2 + 25), Tolerance) << "placed again at home";
}

TEST_F(GridFixture, DebugSwitchesShowCellsAndLabelsAndLeaveMovesAsTheyAre) {
    GridManager& manager = MakeManager();
    // A move beside the cells: its dot hidden before pop-in, its ring shown.
    Engine::Node& move = world.CreateNode("Move", &manager.p1GridRoot->GetNode());
    move.AddComponent<Engine::RectTransform>();
    auto& ring = move.AddComponent<Engine::Image>();
    Engine::Node& dotNode = world.CreateNode("Dot", &move);
    dotNode.AddComponent<Engine::RectTransform>();
    auto& dot = dotNode.AddComponent<Engine::Image>();
    // The dot is hidden twice over, by its component and by its node, so a switch that wrongly
    // turned on either one would be noticed.
    dot.SetEnabled(false);
    dotNode.SetActive(false);

    // Cell 7, the second column of the second row, stands for the whole grid.
    const auto cellShown = [&](const Engine::Live<MoveGridController>& grid) {
        return grid->gridLocations[7]->GetNode().GetComponent<Engine::Image>()->Enabled();
    };
    EXPECT_FALSE(cellShown(manager.p1GridController)) << "cells are hidden in play";
    EXPECT_FALSE(manager.p1GridController->debugLabels[36]->ActiveSelf());
    // On, off and on again, so both directions are tried and the second change starts from a state
    // the switch itself has set.
    for (const bool shown : {true, false, true}) {
        SCOPED_TRACE(shown ? "shown" : "hidden");
        GridManager::SetMoveGridVisibility(shown);
        GridManager::SetDebugLabelVisibility(shown);
        EXPECT_EQ(cellShown(manager.p1GridController), shown);
        EXPECT_EQ(cellShown(manager.p2GridController), shown);
        EXPECT_EQ(manager.p1GridController->debugLabels[0]->ActiveSelf(), shown);
        EXPECT_EQ(manager.p1GridController->debugLabels[36]->ActiveSelf(), shown);
        // The move sits under the same grid node as the cells. Switching each image below the grid
        // would hide this ring or show the dot.
        EXPECT_TRUE(ring.Enabled());
        EXPECT_FALSE(dot.Enabled());
        EXPECT_FALSE(dotNode.ActiveSelf());
    }
    // The switches are static, so they are left off for whatever runs next.
    GridManager::SetMoveGridVisibility(false);
    GridManager::SetDebugLabelVisibility(false);
}

TEST_F(GridFixture, ANewManagerShowsTheCurrentSwitchesAndADisabledOneNoLongerListens) {
    // The field is set directly, before any manager exists, so the cells can only be shown because
    // the new manager reads it at start-up.
    GridManager::MoveGridVisible = true;
    GridManager& manager = MakeManager();
    EXPECT_TRUE(manager.p1GridController->gridLocations[0]->GetNode().GetComponent<Engine::Image>()->Enabled());
    manager.SetEnabled(false);
    GridManager::SetMoveGridVisibility(false);
    // The cells keep their old state: a disabled manager is not told of the change.
    EXPECT_TRUE(manager.p1GridController->gridLocations[0]->GetNode().GetComponent<Engine::Image>()->Enabled());
    manager.SetEnabled(true);
    // Enabling applies the current value of the switch, so a change missed in the meantime is
    // caught up without another call.
    EXPECT_FALSE(manager.p1GridController->gridLocations[0]->GetNode().GetComponent<Engine::Image>()->Enabled());
}

}  // namespace
}  // namespace Kinetra::Gameplay
