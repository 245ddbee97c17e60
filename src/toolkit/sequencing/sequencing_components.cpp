/*
 * Ties each component type to the name that scene files use for it, so changing a string here
 * breaks scenes that hold the old name. Registration has to precede loading a scene that names one
 * of these components.
 */
#include "toolkit/sequencing/sequencing_components.h"

#include "engine/reflection.h"
#include "toolkit/sequencing/enable_node_action.h"
#include "toolkit/sequencing/fade_canvas_group_routine.h"
#include "toolkit/sequencing/routine_runner.h"
#include "toolkit/sequencing/time_scaler.h"
#include "toolkit/sequencing/timer.h"

namespace Orvo::CommonToolkit::Sequencing {

void RegisterSequencingComponents() {
    auto& registry = Engine::ComponentRegistry::Instance();
    registry.Register<RoutineRunner>("RoutineRunner");
    registry.Register<EnableNodeAction>("EnableNodeAction");
    registry.Register<FadeCanvasGroupRoutine>("FadeCanvasGroupRoutine");
    registry.Register<TimeScaler>("TimeScaler");
    registry.Register<Kinetra::Utility::Timer>("Timer");
}

}  // namespace Orvo::CommonToolkit::Sequencing
