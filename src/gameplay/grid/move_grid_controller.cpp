#include "gameplay/grid/move_grid_controller.h"

#include <string>

#include "engine/log.h"
#include "engine/node.h"
#include "engine/render/graphic.h"
#include "engine/render/text.h"
#include "engine/world.h"

namespace Kinetra::Gameplay {
namespace {

// One axis of a cell: edges at index * (size + 5) / 6 from the low side, so fractions of the grid
// plus constant offsets; the width comes out as (size - 25) / 6 for every size.
void PlaceAxis(int index, float& anchorMin, float& anchorMax, float& offsetMin, float& offsetMax) {
    const float count = MoveGridController::Columns;
    const float spacing = MoveGridController::CellSpacing;
    anchorMin = static_cast<float>(index) / count;
    anchorMax = static_cast<float>(index + 1) / count;
    offsetMin = spacing * static_cast<float>(index) / count;
    offsetMax = (spacing * static_cast<float>(index) - spacing * (count - 1)) / count;
}

}  // namespace

MoveGridController::CellPlacement MoveGridController::PlacementOf(Data::GridPosition position) {
    CellPlacement placement;
    PlaceAxis(position.x, placement.anchorMin.x, placement.anchorMax.x, placement.offsetMin.x, placement.offsetMax.x);
    // Row 0 is the top: rows count down from the grid's upper edge (UI y points up).
    PlaceAxis(Rows - 1 - position.y, placement.anchorMin.y, placement.anchorMax.y, placement.offsetMin.y,
              placement.offsetMax.y);
    return placement;
}

Engine::RectTransform* MoveGridController::GetCellAtPosition(Data::GridPosition position) const {
    if (!position.IsOnGrid()) return nullptr;
    const auto index = static_cast<std::size_t>(position.y * Columns + position.x);
    return index < gridLocations.size() ? gridLocations[index].Get() : nullptr;
}

void MoveGridController::OnCreate() {
    if (gridLocations.empty()) BuildCells();
    if (gridLocations.size() != CellCount)
        Engine::Log::Error("Move grid '", GetNode().Path(), "' has ", gridLocations.size(), " cells instead of ", CellCount);
}

void MoveGridController::BuildCells() {
    Engine::World& world = GetWorld();
    const Engine::Node* cell = world.Template(cellTemplate);
    const Engine::Node* label = labelTemplate.empty() ? nullptr : world.Template(labelTemplate);
    if (!cell) return;  // the template's problem is logged once by the world
    gridLocations.reserve(CellCount);
    debugLabels.reserve(LabelCount);
    // Cells first, in row-major order, so a move added later is a later sibling and draws in front.
    for (int y = 0; y < Rows; ++y)
        for (int x = 0; x < Columns; ++x) {
            Engine::Node& node = world.Instantiate(*cell, &GetNode());
            node.SetName("Cell " + std::to_string(x) + "," + std::to_string(y));
            auto* rect = node.GetComponent<Engine::RectTransform>();
            if (!rect) rect = &node.AddComponent<Engine::RectTransform>();
            const CellPlacement placement = PlacementOf({x, y});
            rect->anchorMin = placement.anchorMin;
            rect->anchorMax = placement.anchorMax;
            rect->pivot = glm::vec2(0.5f);
            rect->SetOffsetMin(placement.offsetMin);
            rect->SetOffsetMax(placement.offsetMax);
            gridLocations.emplace_back(rect);
            if (!label) continue;
            Engine::Node& text = world.Instantiate(*label, &node);
            text.SetName("Label");
            if (auto* widget = text.GetComponent<Engine::Text>()) widget->text = std::to_string(x) + "," + std::to_string(y);
            debugLabels.emplace_back(&text);
        }
    if (label) {
        Engine::Node& text = world.Instantiate(*label, &GetNode());
        text.SetName("Grid label");
        if (auto* rect = text.GetComponent<Engine::RectTransform>()) {
            rect->anchorMin = rect->anchorMax = glm::vec2(0.5f, 1.0f);
            rect->pivot = glm::vec2(0.5f, 0.0f);
            rect->anchoredPosition = glm::vec2(0.0f, 4.0f);
            rect->sizeDelta = glm::vec2(200.0f, 30.0f);
        }
        if (auto* widget = text.GetComponent<Engine::Text>()) widget->text = gridName.empty() ? GetNode().Name() : gridName;
        debugLabels.emplace_back(&text);
    }
    // Built hidden, as in play; the grid manager shows them on request.
    SetCellsVisible(false);
    ToggleDebugLabels(false);
}

void MoveGridController::SetCellsVisible(bool visible) {
    cellsVisible_ = visible;
    for (const auto& cell : gridLocations) {
        if (!cell) continue;
        // The cell's own graphics only: its label has its own switch.
        for (auto* graphic : cell->GetNode().GetComponents<Engine::Graphic>()) graphic->SetEnabled(visible);
    }
}

void MoveGridController::ToggleDebugLabels(bool visible) {
    for (const auto& label : debugLabels)
        if (label) label->SetActive(visible);
}

}  // namespace Kinetra::Gameplay
