#include "toolkit/sequencing/base_mono_perform.h"

#include "engine/log.h"
#include "toolkit/sequencing/routine_runner.h"

namespace Orvo::CommonToolkit::Sequencing {

Engine::RoutineHandle BaseMonoPerform::StartPerformRoutine(bool immediate) {
    return RoutineRunner::StartRoutine(PerformRoutine(immediate));
}

void BaseMonoPerform::LogPerforming() const {
    if (log) Engine::Log::Info("Performing ", NodeName());
}

void BaseMonoPerform::LogFinished() const {
    if (log) Engine::Log::Info("Finished Performing ", NodeName());
}

void BaseMonoAction::Perform(bool immediate) {
    status = ActionStatus::Running;
    LogPerforming();
    onActionStart.Invoke(immediate);
    PerformImpl(immediate);
    LogFinished();
    status = ActionStatus::Finished;
    onActionFinished.Invoke(immediate);
}

Engine::Routine BaseMonoAction::PerformRoutine(bool immediate) {
    Perform(immediate);
    co_return;
}

void BaseMonoRoutine::Perform(bool immediate) { StartPerformRoutine(immediate); }

Engine::Routine BaseMonoRoutine::PerformRoutine(bool immediate) {
    // The routine runs on the shared runner and may outlive this component.
    const Engine::Live<BaseMonoRoutine> self(this);
    LogPerforming();
    status = ActionStatus::Running;
    onActionStart.Invoke(immediate);
    // Nested rather than started apart, so the finish follows the work's end in the same frame.
    co_await PerformRoutineImpl(immediate);
    if (!self) co_return;
    LogFinished();
    status = ActionStatus::Finished;
    onActionFinished.Invoke(immediate);
}

}  // namespace Orvo::CommonToolkit::Sequencing
