// The shared runner of routines across frames: one scene singleton, created on demand in the
// persistent scene, that owns routines started from anywhere in the game (so they survive the
// objects that asked for them, and scene loads). Everything is static and acts on that instance.
//
// Only StartRoutineOnMainThread and StopRoutineOnMainThread may be called from other threads: they
// queue the request without locks, and the runner carries it out at its next frame. All other calls:
// main thread only.
#pragma once

#include <functional>
#include <memory>
#include <ranges>
#include <vector>

#include "engine/routine.h"
#include "toolkit/memory/scene_singleton.h"
#include "toolkit/sequencing/execution_ordering.h"
#include "toolkit/sequencing/main_thread_queue.h"
#include "toolkit/sequencing/routine_extensions.h"

namespace Orvo::CommonToolkit::Sequencing {

class RoutineRunner : public MemoryManagement::SceneSingleton<RoutineRunner> {
public:
    static constexpr bool KeepAcrossScenes = true;

    static Engine::RoutineHandle StartRoutine(Engine::Routine routine);
    // Nothing for an empty handle.
    static void StopRoutine(const Engine::RoutineHandle& handle);

    static Engine::RoutineHandle StartWaitForAll(std::vector<Engine::Routine> routines);
    static Engine::Routine WaitForAll(std::vector<Engine::Routine> routines);
    static Engine::RoutineHandle StartWaitForSequential(std::vector<Engine::Routine> routines);
    static Engine::Routine WaitForSequential(std::vector<Engine::Routine> routines);
    static Engine::RoutineHandle StartWaitForExecution(ExecutionOrdering ordering, std::vector<Engine::Routine> routines);
    static Engine::Routine WaitForExecution(ExecutionOrdering ordering, std::vector<Engine::Routine> routines);

    template <std::ranges::input_range Routines>
    static Engine::RoutineHandle StartWaitForAll(Routines&& routines) {
        return StartWaitForAll(RoutineExtensions::ToArray(std::forward<Routines>(routines)));
    }
    template <std::ranges::input_range Routines>
    static Engine::Routine WaitForAll(Routines&& routines) {
        return WaitForAll(RoutineExtensions::ToArray(std::forward<Routines>(routines)));
    }
    template <std::ranges::input_range Routines>
    static Engine::RoutineHandle StartWaitForSequential(Routines&& routines) {
        return StartWaitForSequential(RoutineExtensions::ToArray(std::forward<Routines>(routines)));
    }
    template <std::ranges::input_range Routines>
    static Engine::Routine WaitForSequential(Routines&& routines) {
        return WaitForSequential(RoutineExtensions::ToArray(std::forward<Routines>(routines)));
    }
    template <std::ranges::input_range Routines>
    static Engine::RoutineHandle StartWaitForExecution(ExecutionOrdering ordering, Routines&& routines) {
        return StartWaitForExecution(ordering, RoutineExtensions::ToArray(std::forward<Routines>(routines)));
    }
    template <std::ranges::input_range Routines>
    static Engine::Routine WaitForExecution(ExecutionOrdering ordering, Routines&& routines) {
        return WaitForExecution(ordering, RoutineExtensions::ToArray(std::forward<Routines>(routines)));
    }

    // Any thread. At the runner's next frame: starts the routine and hands its handle to
    // `returnRoutine`. Without `returnRoutine` nothing is queued or started.
    static void StartRoutineOnMainThread(Engine::Routine routine, std::function<void(Engine::RoutineHandle)> returnRoutine);
    // Any thread. At the runner's next frame: stops the routine, then calls `routineStopped` if given.
    static void StopRoutineOnMainThread(Engine::RoutineHandle handle, std::function<void()> routineStopped);

    // Runs the work queued for this frame (only on the instance; a duplicate about to go leaves it).
    void OnUpdate() override;

private:
    // Process-wide rather than per instance, so other threads never touch the scene to queue work
    // and work queued while no runner exists waits for the next one.
    static MainThreadQueue& OnNextUpdate();
};

}  // namespace Orvo::CommonToolkit::Sequencing
