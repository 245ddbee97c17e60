// The two players' move grids over the camera image: their roots, sizes and places (home, sides
// switched, drawn into each other by some columns), and the debug switches that show the cells and
// their labels. One per scene.
//
// The manager's rectangle covers the camera view: in the scene it is a stretched child of the node
// whose WebcamView fits it to the camera image. The grids are sized from its height and sized and
// placed again whenever that height changes, so they scale with the image. Sizes and places are in
// the manager's units (canvas units).
//
// Scene fields: "p1GridRoot", "p2GridRoot" (rectangles under the manager's, centred on it),
// "p1GridController", "p2GridController".
#pragma once

#include "engine/event.h"
#include "engine/object.h"
#include "engine/render/rect_transform.h"
#include "engine/routine.h"
#include "gameplay/data/move_data.h"
#include "gameplay/grid/move_grid_controller.h"
#include "toolkit/memory/scene_singleton.h"

namespace Kinetra::Gameplay {

class GridManager : public Orvo::CommonToolkit::MemoryManagement::SceneSingleton<GridManager> {
public:
    static constexpr float EdgeInset = 50;          // top and bottom of the manager's rectangle
    static constexpr float HomeGap = 25;            // between each grid and the centre line at home
    static constexpr float FullBodyAspect = 0.625f;
    static constexpr float ArmsOnlySoloAspect = 1.0f;
    static constexpr float ArmsOnlyOverlapAspect = 0.9f;

    Engine::Live<Engine::RectTransform> p1GridRoot;
    Engine::Live<Engine::RectTransform> p2GridRoot;
    Engine::Live<MoveGridController> p1GridController;
    Engine::Live<MoveGridController> p2GridController;

    static inline bool MoveGridVisible = false;
    static inline Engine::Event<bool> OnMoveGridVisibilityChanged;
    static inline bool DebugLabelsVisible = false;
    static inline Engine::Event<bool> OnDebugLabelVisibilityChanged;

    // The grid roots of the scene's manager; null without one.
    static Engine::RectTransform* Player1Grid();
    static Engine::RectTransform* Player2Grid();
    // The cell of player index 0 (player 1's grid) or any other index (player 2's); null off the grid
    // or without a manager.
    static Engine::RectTransform* GetCellAtPosition(int playerIndex, Data::GridPosition position);

    void SetGridsToHomePosition(bool swapSides) { SetGridOverlap(0, swapSides); }
    void SetGridOverlapByColumn(int overlappingColumns) { SetGridOverlap(overlappingColumns, false); }
    void SetGridOverlap(int overlappingColumns, bool flip);
    void SetGridSizes(float aspectRatio);
    static float GetOverlapAmount(int overlappingColumns, const Engine::RectTransform& grid);
    static float GetGridColumnWidth(const Engine::RectTransform& grid);
    float GetPlayer1ColumnWidth() const;
    float GetPlayer2ColumnWidth() const;

    static void SetMoveGridVisibility(bool visible);
    static void SetDebugLabelVisibility(bool visible);
    // Handlers of the two switches: cells and labels only, never the moves beside them.
    void ShowMoveGrids(bool visible);
    void ShowDebugLabels(bool visible);

    void OnEnable() override;
    void OnStart() override;
    void OnLateUpdate() override;
    void OnDisable() override;

    template <typename Builder>
    static void Reflect(Builder& type) {
        type.Field("p1GridRoot", &GridManager::p1GridRoot)
            .Field("p2GridRoot", &GridManager::p2GridRoot)
            .Field("p1GridController", &GridManager::p1GridController)
            .Field("p2GridController", &GridManager::p2GridController)
            .Method("SetGridsToHomePosition", &GridManager::SetGridsToHomePosition)
            .Method("SetGridOverlapByColumn", &GridManager::SetGridOverlapByColumn);
    }

private:
    Engine::Routine StartUp();
    Engine::RectTransform* OwnRect() const;

    Engine::EventToken gridVisibilityToken_ = 0;
    Engine::EventToken labelVisibilityToken_ = 0;
    bool subscribed_ = false;
    // The last placement asked for, applied again when the rectangle's height changes.
    bool placed_ = false;
    int lastOverlap_ = 0;
    bool lastFlip_ = false;
    float placedHeight_ = -1;
};

}  // namespace Kinetra::Gameplay
