#include "toolkit/sequencing/routine_extensions.h"

namespace Orvo::CommonToolkit::Sequencing::RoutineExtensions {
namespace {

// The owner goes in by handle: a routine may outlive the component it was started for.
Engine::Routine AllAtOnce(Engine::Live<Engine::Component> owner, std::vector<Engine::Routine> routines) {
    if (!owner) co_return;
    std::vector<Engine::RoutineHandle> started;
    started.reserve(routines.size());
    for (Engine::Routine& routine : routines) started.push_back(owner->StartRoutine(std::move(routine)));
    for (const Engine::RoutineHandle& handle : started) co_await handle;
}

Engine::Routine OneAfterAnother(Engine::Live<Engine::Component> owner, std::vector<Engine::Routine> routines) {
    for (Engine::Routine& routine : routines) {
        if (!owner) co_return;
        // Nested, so the next routine starts in the frame the previous one ends.
        co_await std::move(routine);
    }
}

}  // namespace

Engine::Routine WaitAll(Engine::Component& owner, std::vector<Engine::Routine> routines) {
    return AllAtOnce(Engine::Live<Engine::Component>(owner), std::move(routines));
}

Engine::Routine WaitSequential(Engine::Component& owner, std::vector<Engine::Routine> routines) {
    return OneAfterAnother(Engine::Live<Engine::Component>(owner), std::move(routines));
}

Engine::Routine WaitForExecution(Engine::Component& owner, ExecutionOrdering ordering,
                                 std::vector<Engine::Routine> routines) {
    if (ordering == ExecutionOrdering::Sequential) return WaitSequential(owner, std::move(routines));
    return WaitAll(owner, std::move(routines));
}

}  // namespace Orvo::CommonToolkit::Sequencing::RoutineExtensions
