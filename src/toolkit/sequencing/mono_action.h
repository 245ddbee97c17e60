// Something a scene can perform, at once or as a routine across frames, announcing its start and end.
#pragma once

#include "engine/routine.h"
#include "engine/wired_event.h"

namespace Orvo::CommonToolkit::Sequencing {

class IMonoAction {
public:
    virtual ~IMonoAction() = default;

    // Raised with the immediate flag of the run.
    virtual Engine::WiredEvent<bool>& OnActionStart() = 0;
    virtual Engine::WiredEvent<bool>& OnActionFinished() = 0;
    virtual void Perform() = 0;
    virtual void Perform(bool immediate) = 0;
    virtual void PerformImmediate() = 0;
    virtual Engine::Routine PerformRoutine() = 0;
    virtual Engine::Routine PerformRoutine(bool immediate) = 0;
};

}  // namespace Orvo::CommonToolkit::Sequencing
