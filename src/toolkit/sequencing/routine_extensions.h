// Compositions of routines on an owner component: all at once (every routine starts at once; the
// composition ends when the last has ended) or one after another. The compositions are meant to run
// on the owner (owner.StartRoutine(WaitAll(owner, ...))), so their routines stop with it. Stopping an
// all-at-once composition leaves the routines it started running; stopping a sequential one stops the
// routine it is waiting for, which runs nested in it.
#pragma once

#include <iterator>
#include <ranges>
#include <vector>

#include "engine/component.h"
#include "engine/routine.h"
#include "toolkit/sequencing/execution_ordering.h"

namespace Orvo::CommonToolkit::Sequencing::RoutineExtensions {

Engine::Routine WaitAll(Engine::Component& owner, std::vector<Engine::Routine> routines);
Engine::Routine WaitSequential(Engine::Component& owner, std::vector<Engine::Routine> routines);
// The sequential composition for Sequential, the all-at-once one otherwise.
Engine::Routine WaitForExecution(Engine::Component& owner, ExecutionOrdering ordering,
                                 std::vector<Engine::Routine> routines);

// Moves the routines of any sequence into an array first.
template <std::ranges::input_range Routines>
std::vector<Engine::Routine> ToArray(Routines&& routines) {
    std::vector<Engine::Routine> array;
    for (auto&& routine : routines) array.push_back(std::move(routine));
    return array;
}

template <std::ranges::input_range Routines>
Engine::Routine WaitAll(Engine::Component& owner, Routines&& routines) {
    return WaitAll(owner, ToArray(std::forward<Routines>(routines)));
}
template <std::ranges::input_range Routines>
Engine::Routine WaitSequential(Engine::Component& owner, Routines&& routines) {
    return WaitSequential(owner, ToArray(std::forward<Routines>(routines)));
}
template <std::ranges::input_range Routines>
Engine::Routine WaitForExecution(Engine::Component& owner, ExecutionOrdering ordering, Routines&& routines) {
    return WaitForExecution(owner, ordering, ToArray(std::forward<Routines>(routines)));
}

}  // namespace Orvo::CommonToolkit::Sequencing::RoutineExtensions
