/*
 * Drives coroutines through their waits. An awaiter stores a WaitCondition in the suspended
 * routine's promise and Arm turns it into absolute frames and times; RunPhase later tests it with
 * IsReady and calls Resume. When a routine finishes, Resume also continues whoever awaited it, so
 * a chain of routines can unwind within one frame. Stopped and finished states stay in running_
 * until Purge, which lets routines start and stop others while the list is being walked. The
 * `finished` and `resuming` flags decide when a coroutine frame may be destroyed.
 */
#include "engine/routine.h"

#include <algorithm>

#include "engine/component.h"
#include "engine/frame_time.h"
#include "engine/log.h"

namespace Engine {

// Resume and StopState clear the handle once they destroy the frame, so this frees only a frame
// that is still there.
RoutineState::~RoutineState() {
    if (handle) handle.destroy();
}

void Wait::Awaiter::await_suspend(Routine::Handle routine) {
    auto& promise = routine.promise();
    promise.wait = WaitCondition();
    promise.wait.kind = kind;
    // Still a duration here; Arm adds the current time to make it a deadline.
    promise.wait.until = seconds;
    if (predicate) {
        promise.wait.predicate = std::move(*predicate);
        // The awaiter has no destructor to do this, so the heap copy is freed as soon as its
        // content has moved into the promise.
        delete predicate;
        predicate = nullptr;
    }
    if (promise.state && promise.state->scheduler) promise.state->scheduler->Arm(promise.wait);
}

void RoutineHandle::Awaiter::await_suspend(Routine::Handle parent) const {
    auto& promise = parent.promise();
    promise.wait = WaitCondition();
    promise.wait.kind = WaitCondition::Kind::Routine;
    // The awaiter holds a bare pointer; going through `self` gives the wait shared ownership, so
    // the awaited state outlives its removal from running_.
    promise.wait.awaited = awaited->self.lock();
    if (promise.state && promise.state->scheduler) promise.state->scheduler->Arm(promise.wait);
}

bool Routine::NestedAwaiter::await_suspend(Handle parent) {
    RoutineState* parentState = parent.promise().state;
    if (!parentState || !parentState->scheduler) {
        // Not under a scheduler: nothing can resume the parent later, so run nothing.
        child.destroy();
        // Returning false resumes the parent at once, as if the child had finished.
        return false;
    }
    // Runs the child up to its first wait while the parent still counts as resuming, so a child
    // that finishes here does not resume the parent itself; the check below lets the parent simply
    // carry on.
    childState = parentState->scheduler->StartNested(child, *parentState);
    if (childState->finished) return false;
    auto& promise = parent.promise();
    promise.wait = WaitCondition();
    promise.wait.kind = WaitCondition::Kind::Routine;
    promise.wait.awaited = childState;
    // This link is what makes StopState on the parent reach the child.
    parentState->child = childState;
    parentState->scheduler->Arm(promise.wait);
    return true;
}

RoutineScheduler::~RoutineScheduler() { StopAll(); }

// Example: Seconds(0.5) awaited in frame 100 at time 2.0 gets notBeforeFrame 101 and until 2.5.
void RoutineScheduler::Arm(WaitCondition& condition) const {
    const std::uint64_t frame = time_.frameCount;
    switch (condition.kind) {
        case WaitCondition::Kind::EndOfFrame:
            // Awaited in the frame phase of frame 7, this is due at the end of frame 7; awaited in
            // the end-of-frame phase itself, it moves to frame 8.
            condition.notBeforeFrame = inEndOfFramePhase_ ? frame + 1 : frame;
            break;
        case WaitCondition::Kind::ScaledSeconds:
            condition.notBeforeFrame = frame + 1;
            condition.until += time_.time;
            break;
        case WaitCondition::Kind::RealSeconds:
            condition.notBeforeFrame = frame + 1;
            condition.until += time_.realtimeSinceStartup;
            break;
        case WaitCondition::Kind::Routine:
            // A finished inner routine hands control back within the same frame.
            condition.notBeforeFrame = frame;
            break;
        default:
            condition.notBeforeFrame = frame + 1;
            break;
    }
}

RoutineHandle RoutineScheduler::Start(Routine routine, Component* owner) {
    auto state = std::make_shared<RoutineState>();
    state->handle = routine.Release();
    // An empty routine gives a handle that is not running, as nothing keeps its state alive after
    // the return.
    if (!state->handle) {
        state->finished = true;
        return RoutineHandle(state);
    }
    state->scheduler = this;
    state->owner = owner;
    // An empty `owner` alone cannot tell a routine started without an owner from one whose owner
    // is gone; RunPhase stops only the latter.
    state->hasOwner = owner != nullptr;
    state->self = state;
    state->handle.promise().state = state.get();
    // Listed before its first step, so that a stop call made during that step finds it.
    running_.push_back(state);
    Resume(state);
    return RoutineHandle(state);
}

std::shared_ptr<RoutineState> RoutineScheduler::StartNested(Routine::Handle child, RoutineState& parent) {
    auto state = std::make_shared<RoutineState>();
    state->handle = child;
    state->scheduler = this;
    // The child takes over the parent's owner, so owner checks and StopAllOwnedBy apply to it
    // directly.
    state->owner = parent.owner;
    state->hasOwner = parent.hasOwner;
    // Weak, because the parent holds its child strongly and two strong links would keep both alive
    // forever.
    state->parent = parent.self;
    state->self = state;
    child.promise().state = state.get();
    running_.push_back(state);
    Resume(state);
    return state;
}

void RoutineScheduler::Resume(const std::shared_ptr<RoutineState>& state) {
    if (state->finished) return;
    // While this is set, StopState only marks the routine finished: destroying a coroutine that is
    // not suspended is undefined behaviour.
    state->resuming = true;
    state->handle.resume();
    state->resuming = false;
    if (state->finished) {
        // Stopped from inside its own step: the frame can go now that it is suspended.
        StopState(*state);
        return;
    }
    if (state->handle.done()) {
        state->finished = true;
        if (auto exception = state->handle.promise().exception) {
            try {
                std::rethrow_exception(exception);
            } catch (const std::exception& error) {
                Log::Error("Routine failed: ", error.what());
            } catch (...) {
                Log::Error("Routine failed with an unknown error");
            }
        }
        // Frees the routine's locals before anyone waiting on it continues.
        state->handle.destroy();
        state->handle = {};
        // A routine waiting on this nested one carries on in the same frame.
        if (auto parent = state->parent.lock(); parent && !parent->finished && !parent->resuming && parent->handle &&
                                                parent->handle.promise().wait.awaited == state) {
            // Dropped before the parent runs, because its next nested await stores a new child
            // here.
            parent->child.reset();
            Resume(parent);
        }
        // So does one awaiting its handle.
        for (std::size_t index = 0; index < running_.size(); ++index) {
            // Indexing and a copied pointer are needed because Resume may start routines, and the
            // growing vector would invalidate iterators and references.
            const auto waiter = running_[index];
            if (waiter != state && !waiter->finished && !waiter->resuming && waiter->handle &&
                waiter->handle.promise().wait.kind == WaitCondition::Kind::Routine &&
                waiter->handle.promise().wait.awaited == state)
                Resume(waiter);
        }
    }
}

// Stops the innermost child first. Nobody is resumed here: a routine awaiting a stopped one finds
// it finished when RunPhase next tests its wait. Repeating the call is harmless, as the handle is
// cleared.
void RoutineScheduler::StopState(RoutineState& state) {
    state.finished = true;
    if (state.child) {
        StopState(*state.child);
        state.child.reset();
    }
    if (!state.resuming && state.handle) {
        state.handle.destroy();
        state.handle = {};
    }
}

void RoutineScheduler::Stop(const RoutineHandle& handle) {
    if (auto state = handle.State()) StopState(*state);
}

void RoutineScheduler::StopAllOwnedBy(const Component* owner) {
    if (!owner) return;
    for (const auto& state : running_) {
        // Besides the given owner's routines, this also ends those whose owner no longer exists.
        if (state->hasOwner && !state->finished && (state->owner.Get() == owner || !state->owner))
            StopState(*state);
    }
}

void RoutineScheduler::StopAll() {
    for (const auto& state : running_) StopState(*state);
    running_.clear();
}

bool RoutineScheduler::IsReady(const WaitCondition& condition, Phase phase) const {
    if (time_.frameCount < condition.notBeforeFrame) return false;
    using Kind = WaitCondition::Kind;
    // End-of-frame waits are ready only in the end-of-frame phase, and all other kinds only in the
    // frame phase.
    if ((condition.kind == Kind::EndOfFrame) != (phase == Phase::EndOfFrame)) return false;
    switch (condition.kind) {
        case Kind::NextFrame:
        case Kind::EndOfFrame: return true;
        case Kind::ScaledSeconds: return time_.time >= condition.until;
        case Kind::RealSeconds: return time_.realtimeSinceStartup >= condition.until;
        case Kind::Predicate: return condition.predicate();
        case Kind::Routine: return !condition.awaited || condition.awaited->finished;
    }
    return false;
}

void RoutineScheduler::RunPhase(Phase phase) {
    // Routines started during this pass are not in the snapshot; they already ran their first step.
    const std::size_t count = running_.size();
    for (std::size_t index = 0; index < count; ++index) {
        // A copy, so the state survives and stays reachable even if resuming it makes running_
        // reallocate.
        const std::shared_ptr<RoutineState> state = running_[index];
        if (state->finished) continue;
        if (state->hasOwner && !state->owner) {
            StopState(*state);
            continue;
        }
        if (IsReady(state->handle.promise().wait, phase)) {
            // A child ended through StopState is still linked here, since only normal completion
            // clears the link.
            if (state->child && state->child->finished) state->child.reset();
            Resume(state);
        }
    }
    // Erasing inside the loop would shift later entries and make the index skip some of them.
    Purge();
}

void RoutineScheduler::RunFramePhase() { RunPhase(Phase::Frame); }

void RoutineScheduler::RunEndOfFramePhase() {
    inEndOfFramePhase_ = true;
    RunPhase(Phase::EndOfFrame);
    inEndOfFramePhase_ = false;
}

void RoutineScheduler::Purge() {
    std::erase_if(running_, [](const auto& state) { return state->finished; });
}

std::size_t RoutineScheduler::RunningCount() const {
    return static_cast<std::size_t>(
        std::count_if(running_.begin(), running_.end(), [](const auto& state) { return !state->finished; }));
}

}  // namespace Engine
