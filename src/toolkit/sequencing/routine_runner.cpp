/*
 * Static calls are forwarded to the singleton, while requests from other threads pass through one
 * process-wide queue that OnUpdate drains on the main thread. The WaitFor functions only build a
 * composition owned by the runner; their StartWaitFor counterparts also start it and return its
 * handle.
 */
#include "toolkit/sequencing/routine_runner.h"

#include "engine/log.h"
#include "engine/world.h"

namespace Orvo::CommonToolkit::Sequencing {

MainThreadQueue& RoutineRunner::OnNextUpdate() {
    // Initialization of a local static is thread-safe, so the first call may come from any thread.
    static MainThreadQueue queue;
    return queue;
}

Engine::RoutineHandle RoutineRunner::StartRoutine(Engine::Routine routine) {
    // The qualified name reaches the base member; plain StartRoutine would find this static
    // function again and recurse without end.
    return Instance()->Component::StartRoutine(std::move(routine));
}

void RoutineRunner::StopRoutine(const Engine::RoutineHandle& handle) {
    // Stopping goes through the current world, not Instance(), so it does not create a runner
    // merely to stop something.
    if (!handle.State() || !Engine::World::HasCurrent()) return;
    Engine::World::Current().Routines().Stop(handle);
}

Engine::RoutineHandle RoutineRunner::StartWaitForAll(std::vector<Engine::Routine> routines) {
    return StartRoutine(WaitForAll(std::move(routines)));
}

Engine::Routine RoutineRunner::WaitForAll(std::vector<Engine::Routine> routines) {
    return RoutineExtensions::WaitAll(*Instance(), std::move(routines));
}

Engine::RoutineHandle RoutineRunner::StartWaitForSequential(std::vector<Engine::Routine> routines) {
    return StartRoutine(WaitForSequential(std::move(routines)));
}

Engine::Routine RoutineRunner::WaitForSequential(std::vector<Engine::Routine> routines) {
    return RoutineExtensions::WaitSequential(*Instance(), std::move(routines));
}

Engine::RoutineHandle RoutineRunner::StartWaitForExecution(ExecutionOrdering ordering,
                                                           std::vector<Engine::Routine> routines) {
    return StartRoutine(WaitForExecution(ordering, std::move(routines)));
}

Engine::Routine RoutineRunner::WaitForExecution(ExecutionOrdering ordering, std::vector<Engine::Routine> routines) {
    return RoutineExtensions::WaitForExecution(*Instance(), ordering, std::move(routines));
}

void RoutineRunner::StartRoutineOnMainThread(Engine::Routine routine,
                                             std::function<void(Engine::RoutineHandle)> returnRoutine) {
    if (!returnRoutine) return;
    // std::function needs a copyable callable; the routine itself is move-only.
    auto pending = std::make_shared<Engine::Routine>(std::move(routine));
    OnNextUpdate().Enqueue([pending, returnRoutine = std::move(returnRoutine)] {
        // Moving out of the shared routine leaves it empty, so this action may run only once,
        // which the queue ensures by deleting each item after its run.
        returnRoutine(StartRoutine(std::move(*pending)));
    });
}

void RoutineRunner::StopRoutineOnMainThread(Engine::RoutineHandle handle, std::function<void()> routineStopped) {
    OnNextUpdate().Enqueue([handle = std::move(handle), routineStopped = std::move(routineStopped)] {
        // The stop comes first so that the callback can rely on it. An empty handle is skipped by
        // StopRoutine, but the callback still runs.
        StopRoutine(handle);
        if (routineStopped) routineStopped();
    });
}

void RoutineRunner::OnUpdate() {
    if (instance.Get() != this) return;
    OnNextUpdate().RunQueued();
}

}  // namespace Orvo::CommonToolkit::Sequencing
