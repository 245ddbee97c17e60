// Base of scene components that perform an action: the start and finish events, the status, and the
// optional "Performing <name>" / "Finished Performing <name>" log lines. BaseMonoAction performs at once,
// BaseMonoRoutine across frames; both run their routines on the shared RoutineRunner, so a run goes on
// when this component is disabled, and ends at its next step when the component is destroyed. The
// work of a BaseMonoRoutine runs nested in its PerformRoutine: stopping one stops both.
//
// Scene fields: those of MonoIdentifiable, "onActionStart", "onActionFinished", "log".
// Scene methods: "Perform", "PerformImmediate".
#pragma once

#include "engine/routine.h"
#include "engine/wired_event.h"
#include "toolkit/memory/mono_identifiable.h"
#include "toolkit/sequencing/action_status.h"
#include "toolkit/sequencing/mono_action.h"

namespace Orvo::CommonToolkit::Sequencing {

class BaseMonoPerform : public MemoryManagement::MonoIdentifiable, public IMonoAction {
public:
    Engine::WiredEvent<bool> onActionStart;
    Engine::WiredEvent<bool> onActionFinished;
    bool log = false;
    ActionStatus status = ActionStatus::NotStarted;

    Engine::WiredEvent<bool>& OnActionStart() override { return onActionStart; }
    Engine::WiredEvent<bool>& OnActionFinished() override { return onActionFinished; }

    void Perform() override { Perform(false); }
    void Perform(bool immediate) override = 0;
    void PerformImmediate() override { Perform(true); }
    Engine::Routine PerformRoutine() override { return PerformRoutine(false); }
    Engine::Routine PerformRoutine(bool immediate) override = 0;
    // Starts PerformRoutine(immediate) on the shared runner.
    virtual Engine::RoutineHandle StartPerformRoutine(bool immediate);

    template <typename Builder> static void Reflect(Builder& type) {
        MonoIdentifiable::Reflect(type);
        type.Field("onActionStart", &BaseMonoPerform::onActionStart)
            .Field("onActionFinished", &BaseMonoPerform::onActionFinished)
            .Field("log", &BaseMonoPerform::log)
            .Method("Perform", static_cast<void (BaseMonoPerform::*)()>(&BaseMonoPerform::Perform))
            .Method("PerformImmediate", &BaseMonoPerform::PerformImmediate);
    }

protected:
    void LogPerforming() const;
    void LogFinished() const;
};

// Performs at once; PerformImpl does the work.
class BaseMonoAction : public BaseMonoPerform {
public:
    using BaseMonoPerform::Perform;
    using BaseMonoPerform::PerformRoutine;

    void Perform(bool immediate) override;
    // A routine that performs on its first step and ends.
    Engine::Routine PerformRoutine(bool immediate) override;

protected:
    virtual void PerformImpl(bool immediate) = 0;
};

// Performs across frames; PerformRoutineImpl is the work.
class BaseMonoRoutine : public BaseMonoPerform {
public:
    using BaseMonoPerform::Perform;
    using BaseMonoPerform::PerformRoutine;

    // Starts PerformRoutine(immediate) on the shared runner.
    void Perform(bool immediate) override;
    Engine::Routine PerformRoutine(bool immediate) override;

protected:
    virtual Engine::Routine PerformRoutineImpl(bool immediate) = 0;
};

}  // namespace Orvo::CommonToolkit::Sequencing
