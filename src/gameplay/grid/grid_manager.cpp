/*
 * Sizes and places the two players' grids inside the manager's rectangle and passes the visibility
 * switches on to the grid controllers. Start-up insets the rectangle, waits a frame, activates the
 * roots and puts them at home; after that the late update repeats the last placement when the
 * height changes. SetGridOverlap sizes the grids before it moves them, because their distance from
 * the centre comes from their widths. The visibility flags are static, so they outlast a manager
 * and are read again when one is enabled.
 */
#include "gameplay/grid/grid_manager.h"

#include <algorithm>

#include "core/game_manager.h"
#include "engine/node.h"
#include "players/player.h"
#include "players/player_manager.h"

namespace Kinetra::Gameplay {
namespace {

using Core::GameManager;

bool IsSolo() { return GameManager::CurrentGameMode() == GameManager::GameMode::Solo; }

// An index outside the list or an empty slot gives scale 1, so the grids can be sized without that
// player.
float CalibratedScaleOf(int playerIndex) {
    const auto& players = Core::Player::PlayerManager::players;
    if (playerIndex < 0 || static_cast<std::size_t>(playerIndex) >= players.size() || !players[playerIndex]) return 1;
    return players[static_cast<std::size_t>(playerIndex)]->calibratedScale;
}

void SetSize(Engine::RectTransform& grid, float width, float height) {
    grid.SetSizeWithCurrentAnchors(Engine::Axis::Horizontal, width);
    grid.SetSizeWithCurrentAnchors(Engine::Axis::Vertical, height);
}

}  // namespace

Engine::RectTransform* GridManager::Player1Grid() { return HasInstance() ? instance->p1GridRoot.Get() : nullptr; }
Engine::RectTransform* GridManager::Player2Grid() { return HasInstance() ? instance->p2GridRoot.Get() : nullptr; }

Engine::RectTransform* GridManager::GetCellAtPosition(int playerIndex, Data::GridPosition position) {
    if (!HasInstance()) return nullptr;
    const auto& controller = playerIndex == 0 ? instance->p1GridController : instance->p2GridController;
    return controller ? controller->GetCellAtPosition(position) : nullptr;
}

Engine::RectTransform* GridManager::OwnRect() const { return GetNode().GetComponent<Engine::RectTransform>(); }

void GridManager::OnEnable() {
    // Subscribed while enabled (not only once on creation), so a re-enabled manager still hears the
    // switches; the current flags apply at once.
    if (!subscribed_) {
        gridVisibilityToken_ = OnMoveGridVisibilityChanged.Subscribe([this](bool visible) { ShowMoveGrids(visible); });
        labelVisibilityToken_ = OnDebugLabelVisibilityChanged.Subscribe([this](bool visible) { ShowDebugLabels(visible); });
        subscribed_ = true;
    }
    ShowMoveGrids(MoveGridVisible);
    ShowDebugLabels(DebugLabelsVisible);
}

void GridManager::OnDisable() {
    if (!subscribed_) return;
    OnMoveGridVisibilityChanged.Unsubscribe(gridVisibilityToken_);
    OnDebugLabelVisibilityChanged.Unsubscribe(labelVisibilityToken_);
    subscribed_ = false;
}

void GridManager::OnStart() { StartRoutine(StartUp()); }

Engine::Routine GridManager::StartUp() {
    if (auto* own = OwnRect()) {
        // On a stretched rectangle these offsets take 50 units off the bottom and the top: a
        // parent 1080 high leaves 980 for the grids.
        own->SetOffsetMin(glm::vec2(0.0f, EdgeInset));
        own->SetOffsetMax(glm::vec2(0.0f, -EdgeInset));
    }
    co_await Engine::Wait::NextFrame();
    if (p1GridRoot) p1GridRoot->GetNode().SetActive(true);
    if (p2GridRoot) p2GridRoot->GetNode().SetActive(!IsSolo());
    // A grid builds its cells when first active, hidden: show what the switches ask for.
    ShowMoveGrids(MoveGridVisible);
    ShowDebugLabels(DebugLabelsVisible);
    const bool soloArmsOnly = IsSolo() && GameManager::IsArmsOnly();
    SetGridSizes(soloArmsOnly ? ArmsOnlySoloAspect : FullBodyAspect);
    // Also sets placed_, which lets the late update follow the height from here on.
    SetGridOverlap(0, false);
    co_await Engine::Wait::NextFrame();
}

void GridManager::OnLateUpdate() {
    // The grids follow the image: a new height sizes and places them again as last asked.
    if (!placed_) return;
    const auto* own = OwnRect();
    // SetGridSizes records the new height, so one change leads to one new placement.
    if (own && glm::abs(own->Size().y - placedHeight_) > 0.01f) SetGridOverlap(lastOverlap_, lastFlip_);
}

// The player's scale multiplies width and height alike, which keeps the aspect: height 980, aspect
// 0.625 and scale 0.8 give 490 by 784. Solo play ignores the scale.
void GridManager::SetGridSizes(float aspectRatio) {
    const auto* own = OwnRect();
    const float height = own ? own->Size().y : 0.0f;
    const float s1 = IsSolo() ? 1.0f : CalibratedScaleOf(0);
    const float s2 = IsSolo() ? 1.0f : CalibratedScaleOf(1);
    if (p1GridRoot) SetSize(*p1GridRoot, height * aspectRatio * s1, height * s1);
    if (p2GridRoot) SetSize(*p2GridRoot, height * aspectRatio * s2, height * s2);
    placedHeight_ = height;
}

float GridManager::GetGridColumnWidth(const Engine::RectTransform& grid) {
    // Six columns have five gaps of 5 between them: a grid 625 wide gives (625 - 25) / 6 = 100.
    return (grid.Size().x - MoveGridController::CellSpacing * (MoveGridController::Columns - 1)) / MoveGridController::Columns;
}

float GridManager::GetPlayer1ColumnWidth() const { return p1GridRoot ? GetGridColumnWidth(*p1GridRoot) : 0.0f; }
float GridManager::GetPlayer2ColumnWidth() const { return p2GridRoot ? GetGridColumnWidth(*p2GridRoot) : 0.0f; }

// Returns how far one grid reaches past the centre line, half the shared width since both grids
// move. With columns 100 wide, 2 columns give (200 + 5) / 2 = 102.5. Zero or fewer columns give
// -25, a gap instead of an overlap, and more than 6 count as 6.
float GridManager::GetOverlapAmount(int overlappingColumns, const Engine::RectTransform& grid) {
    if (overlappingColumns <= 0) return -HomeGap;
    const int columns = std::min(overlappingColumns, MoveGridController::Columns);
    return (GetGridColumnWidth(grid) * static_cast<float>(columns) +
            static_cast<float>(columns - 1) * MoveGridController::CellSpacing) * 0.5f;
}

void GridManager::SetGridOverlap(int overlappingColumns, bool flip) {
    placed_ = true;
    lastOverlap_ = overlappingColumns;
    lastFlip_ = flip;
    if (IsSolo()) {
        // One grid, always centred: switching sides and the twisted phase leave it alone.
        SetGridSizes(GameManager::IsArmsOnly() ? ArmsOnlySoloAspect : FullBodyAspect);
        if (p1GridRoot) p1GridRoot->anchoredPosition = glm::vec2(0.0f);
        if (p2GridRoot) p2GridRoot->anchoredPosition = glm::vec2(0.0f);
        return;
    }
    SetGridSizes(overlappingColumns > 0 && GameManager::IsArmsOnly() ? ArmsOnlyOverlapAspect : FullBodyAspect);
    const float direction = flip ? -1.0f : 1.0f;
    if (p1GridRoot) {
        const float overlap = GetOverlapAmount(overlappingColumns, *p1GridRoot);
        // A grid 625 wide with an overlap of 102.5 is centred at -210, so its right edge lies at
        // 102.5. At home the overlap of -25 puts the centre at -337.5. A flip changes the sign and
        // with it the side.
        p1GridRoot->anchoredPosition = glm::vec2(-direction * (p1GridRoot->Size().x / 2 - overlap), 0.0f);
    }
    if (p2GridRoot) {
        const float overlap = GetOverlapAmount(overlappingColumns, *p2GridRoot);
        p2GridRoot->anchoredPosition = glm::vec2(direction * (p2GridRoot->Size().x / 2 - overlap), 0.0f);
    }
}

// The flag is stored before the event goes out, so a manager that is disabled now and misses the
// event picks the value up in OnEnable.
void GridManager::SetMoveGridVisibility(bool visible) {
    MoveGridVisible = visible;
    OnMoveGridVisibilityChanged.Raise(visible);
}

void GridManager::SetDebugLabelVisibility(bool visible) {
    DebugLabelsVisible = visible;
    OnDebugLabelVisibilityChanged.Raise(visible);
}

void GridManager::ShowMoveGrids(bool visible) {
    MoveGridVisible = visible;
    if (p1GridController) p1GridController->SetCellsVisible(visible);
    if (p2GridController && !IsSolo()) p2GridController->SetCellsVisible(visible);
}

void GridManager::ShowDebugLabels(bool visible) {
    DebugLabelsVisible = visible;
    if (p1GridController) p1GridController->ToggleDebugLabels(visible);
    if (p2GridController && !IsSolo()) p2GridController->ToggleDebugLabels(visible);
}

}  // namespace Kinetra::Gameplay
