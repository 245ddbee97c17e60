// One player's 6 x 6 move grid: the 36 cell rectangles in row-major order (index = y * 6 + x) and 37
// debug labels (one per cell, then the grid's own). Row 0 is the top row and column 0 the left one,
// as the choreography and the song tool have them.
//
// The cells are made from a template when the scene does not list them, hung from the grid by
// anchor fractions with fixed offsets, so any grid size keeps 5 units between neighbouring columns
// (and rows), no outer margin, and columns (width - 25) / 6 wide. Moves are not cells: they live
// beside the cells under the grid root and nothing here touches them.
//
// Scene fields: "cellTemplate" and "labelTemplate" (template names; "MoveGridCell", "MoveGridLabel"),
// "gridName" (the text of the 37th label), "gridLocations", "debugLabels" (left empty: built).
#pragma once

#include <array>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/render/rect_transform.h"
#include "gameplay/data/move_data.h"

namespace Kinetra::Gameplay {

class MoveGridController : public Engine::Component {
public:
    static constexpr int Columns = 6;
    static constexpr int Rows = 6;
    static constexpr int CellCount = Columns * Rows;
    static constexpr int LabelCount = CellCount + 1;
    static constexpr float CellSpacing = 5;

    std::string cellTemplate = "MoveGridCell";
    std::string labelTemplate = "MoveGridLabel";
    std::string gridName;
    std::vector<Engine::Live<Engine::RectTransform>> gridLocations;
    std::vector<Engine::Live<Engine::Node>> debugLabels;

    // The cell at a grid position; null for a position off the 6 x 6 grid (x and y checked apart,
    // so (6, 0) is not taken for (0, 1)).
    Engine::RectTransform* GetCellAtPosition(Data::GridPosition position) const;
    // Shows or hides the cell graphics only (the moves under the same root stay as they are).
    void SetCellsVisible(bool visible);
    void ToggleDebugLabels(bool visible);

    // The anchors and offsets that place cell (x, y) in a grid of any size.
    struct CellPlacement {
        glm::vec2 anchorMin{0.0f};
        glm::vec2 anchorMax{0.0f};
        glm::vec2 offsetMin{0.0f};
        glm::vec2 offsetMax{0.0f};
    };
    static CellPlacement PlacementOf(Data::GridPosition position);

    void OnCreate() override;

    template <typename Builder>
    static void Reflect(Builder& type) {
        type.Field("cellTemplate", &MoveGridController::cellTemplate)
            .Field("labelTemplate", &MoveGridController::labelTemplate)
            .Field("gridName", &MoveGridController::gridName)
            .Field("gridLocations", &MoveGridController::gridLocations)
            .Field("debugLabels", &MoveGridController::debugLabels)
            .Method("ToggleDebugLabels", &MoveGridController::ToggleDebugLabels);
    }

private:
    void BuildCells();
    bool cellsVisible_ = true;
};

}  // namespace Kinetra::Gameplay
