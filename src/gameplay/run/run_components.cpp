/*
 * Ties component classes to the names by which the scene loader finds them. The one function first
 * runs the shared gameplay registration, then adds the run's own types to the registry singleton,
 * so a single call covers both sets. It creates no component itself; it only hands the registry a
 * type and a name for each class, so it has to run before a scene that uses these names is loaded.
 */
#include "gameplay/run/run_components.h"

#include "engine/reflection.h"
#include "gameplay/run/frame_sequence_lifespan_controller.h"
#include "gameplay/song_preview.h"
#include "gameplay/run/frame_sequence_text.h"
#include "gameplay/run/gameplay_manager.h"
#include "gameplay/run/minigame_score_display_controller.h"
#include "gameplay/run/oscillating_rect_transform_scalar.h"
#include "gameplay/run/play_driver.h"
#include "gameplay/run/player_frame_controller.h"
#include "gameplay/run/player_score_view_controller.h"
#include "gameplay/run/score_counter_controller.h"
#include "gameplay/run/score_view_controller.h"
#include "gameplay/run/populate_song_select.h"
#include "gameplay/run/song_select_item.h"
#include "gameplay/run/song_selection_manager.h"
#include "gameplay/run/static_game_mode_callout_animation_controller.h"
#include "gameplay/run/ui_progress_animation.h"

namespace Kinetra::Gameplay {

void RegisterRunComponents() {
    // The gameplay scene holds the grids and the move manager too.
    RegisterGameplayComponents();
    // Each string is spelled exactly like its class. The compiler checks the template argument but
    // not the text, so renaming a class leaves the old string compiling; change the string only
    // together with the scenes that refer to it.
    auto& registry = Engine::ComponentRegistry::Instance();
    registry.Register<GameplayManager>("GameplayManager");
    registry.Register<ScoreViewController>("ScoreViewController");
    registry.Register<ScoreCounterController>("ScoreCounterController");
    registry.Register<PlayerScoreViewController>("PlayerScoreViewController");
    registry.Register<PlayerFrameController>("PlayerFrameController");
    registry.Register<PlayDriver>("PlayDriver");
    registry.Register<SceneModeDriver>("SceneModeDriver");
    registry.Register<SongSelectionManager>("SongSelectionManager");
    registry.Register<PopulateSongSelect>("PopulateSongSelect");
    registry.Register<SongSelectItem>("SongSelectItem");
    registry.Register<FrameSequenceText>("FrameSequenceText");
    registry.Register<FrameSequenceLifespanController>("FrameSequenceLifespanController");
    registry.Register<MinigameScoreDisplayController>("MinigameScoreDisplayController");
    registry.Register<UILocalPositionProgressAnimation>("UILocalPositionProgressAnimation");
    registry.Register<UILocalScaleProgressAnimation>("UILocalScaleProgressAnimation");
    registry.Register<StaticGameModeCalloutAnimationController>("StaticGameModeCalloutAnimationController");
    registry.Register<OscillatingRectTransformScalar>("OscillatingRectTransformScalar");
}

}  // namespace Kinetra::Gameplay
