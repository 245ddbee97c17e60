// Routines across frames as C++20 coroutines.
//
//   Engine::Routine Blink(Node& node) {
//       while (true) {
//           node.SetActive(!node.ActiveSelf());
//           co_await Engine::Wait::Seconds(0.5);
//       }
//   }
//   component.StartRoutine(Blink(node));
//
// Starting a routine runs it synchronously up to its first wait. Every wait but EndOfFrame lasts at
// least until the next frame. `co_await AnotherRoutine()` starts the other routine (also synchronously)
// and resumes once it has finished; stopping the outer routine stops the inner one. A routine started
// from a component stops when the component is disabled or destroyed, or its node deactivated.
// A routine that throws is logged and ends. Main thread only.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/object.h"

namespace Engine {

class Component;
class RoutineScheduler;
struct RoutineState;

struct WaitCondition {
    enum class Kind { NextFrame, EndOfFrame, ScaledSeconds, RealSeconds, Predicate, Routine };
    Kind kind = Kind::NextFrame;
    std::uint64_t notBeforeFrame = 0;
    double until = 0;
    std::function<bool()> predicate;
    std::shared_ptr<RoutineState> awaited;
};

class [[nodiscard]] Routine {
public:
    struct promise_type {
        WaitCondition wait;
        RoutineState* state = nullptr;
        std::exception_ptr exception;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { exception = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }

    bool IsValid() const { return static_cast<bool>(handle_); }
    Handle Release() { return std::exchange(handle_, {}); }

    // Awaiting a routine from another routine runs it as a nested routine.
    struct NestedAwaiter {
        Handle child;
        std::shared_ptr<RoutineState> childState;
        bool await_ready() const noexcept { return !child; }
        bool await_suspend(Handle parent);
        void await_resume() const noexcept {}
    };
    NestedAwaiter operator co_await() && { return NestedAwaiter{Release(), nullptr}; }

private:
    explicit Routine(Handle handle) : handle_(handle) {}
    Handle handle_;
};

// What one running routine is; shared between the scheduler and handles.
struct RoutineState {
    Routine::Handle handle;
    RoutineScheduler* scheduler = nullptr;
    Live<Component> owner;
    bool hasOwner = false;
    bool finished = false;
    bool resuming = false;
    std::shared_ptr<RoutineState> child;
    std::weak_ptr<RoutineState> parent;  // the routine waiting on this one, if nested
    std::weak_ptr<RoutineState> self;

    RoutineState() = default;
    RoutineState(const RoutineState&) = delete;
    RoutineState& operator=(const RoutineState&) = delete;
    ~RoutineState();
};

// A started routine, as its starter sees it; awaitable from another routine.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::shared_ptr<RoutineState> state) : state_(std::move(state)) {}

    bool IsRunning() const {
        const auto state = state_.lock();
        return state && !state->finished;
    }
    std::shared_ptr<RoutineState> State() const { return state_.lock(); }
    friend bool operator==(const RoutineHandle& left, const RoutineHandle& right) {
        return left.state_.lock() == right.state_.lock();
    }

    // Trivially destructible on purpose: g++ 12 may destroy a co_await temporary twice, so an
    // awaiter must own nothing. The state is alive while the awaiting expression runs.
    struct Awaiter {
        RoutineState* awaited = nullptr;
        bool await_ready() const noexcept { return !awaited || awaited->finished; }
        void await_suspend(Routine::Handle parent) const;
        void await_resume() const noexcept {}
    };
    Awaiter operator co_await() const { return Awaiter{state_.lock().get()}; }

private:
    std::weak_ptr<RoutineState> state_;
};

// The waits a routine can `co_await`.
struct Wait {
    // Owns nothing (see RoutineHandle::Awaiter): a predicate lives on the heap until the awaiting
    // routine takes it over. An awaiter made but never awaited leaks its predicate.
    struct Awaiter {
        WaitCondition::Kind kind = WaitCondition::Kind::NextFrame;
        double seconds = 0;
        std::function<bool()>* predicate = nullptr;
        bool await_ready() const noexcept { return false; }
        void await_suspend(Routine::Handle routine);
        void await_resume() const noexcept {}
    };
    static_assert(std::is_trivially_destructible_v<Awaiter>);

    static Awaiter NextFrame() { return Make(WaitCondition::Kind::NextFrame); }
    static Awaiter EndOfFrame() { return Make(WaitCondition::Kind::EndOfFrame); }
    // Scaled game time: stretched by the time scale, frozen at scale 0.
    static Awaiter Seconds(double seconds) { return Make(WaitCondition::Kind::ScaledSeconds, seconds); }
    // Real time: ignores the time scale.
    static Awaiter RealSeconds(double seconds) { return Make(WaitCondition::Kind::RealSeconds, seconds); }
    // Checked once per frame from the next frame on.
    // g++ 12 destroys a temporary of a co_await expression twice. A capturing lambda written straight
    // into `co_await Wait::Until(...)` is such a temporary, so only conditions that own nothing
    // (capturing pointers, references, plain values) may be passed as temporaries; name any other
    // condition first: `auto ready = [owned] {...}; co_await Wait::Until(ready);`.
    template <typename Condition>
    static constexpr bool SafeAsTemporary = std::is_lvalue_reference_v<Condition> ||
                                            std::is_trivially_destructible_v<std::remove_cvref_t<Condition>> ||
                                            std::is_same_v<std::remove_cvref_t<Condition>, std::function<bool()>>;

    template <typename Condition>
    static Awaiter Until(Condition&& condition) {
        static_assert(SafeAsTemporary<Condition>,
                      "a condition that owns resources must be a named variable (g++ 12 co_await temporaries)");
        Awaiter awaiter = Make(WaitCondition::Kind::Predicate);
        awaiter.predicate = new std::function<bool()>(std::forward<Condition>(condition));
        return awaiter;
    }
    template <typename Condition>
    static Awaiter While(Condition&& condition) {
        static_assert(SafeAsTemporary<Condition>,
                      "a condition that owns resources must be a named variable (g++ 12 co_await temporaries)");
        std::function<bool()> inner(std::forward<Condition>(condition));
        return Until(std::function<bool()>([inner = std::move(inner)] { return !inner(); }));
    }

private:
    static Awaiter Make(WaitCondition::Kind kind, double seconds = 0) {
        Awaiter awaiter;
        awaiter.kind = kind;
        awaiter.seconds = seconds;
        return awaiter;
    }
};

struct FrameTime;

// Runs every routine of one world. The world calls RunFramePhase and RunEndOfFramePhase.
class RoutineScheduler {
public:
    explicit RoutineScheduler(const FrameTime& time) : time_(time) {}
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // Starts a routine, owned by `owner` when given; runs it up to its first wait before returning.
    RoutineHandle Start(Routine routine, Component* owner = nullptr);
    void Stop(const RoutineHandle& handle);
    void StopAllOwnedBy(const Component* owner);
    void StopAll();

    void RunFramePhase();
    void RunEndOfFramePhase();
    std::size_t RunningCount() const;

    // Used by the awaiters: fills in the frame bookkeeping of a new wait.
    void Arm(WaitCondition& condition) const;
    std::shared_ptr<RoutineState> StartNested(Routine::Handle child, RoutineState& parent);

private:
    enum class Phase { Frame, EndOfFrame };
    void RunPhase(Phase phase);
    bool IsReady(const WaitCondition& condition, Phase phase) const;
    void Resume(const std::shared_ptr<RoutineState>& state);
    void StopState(RoutineState& state);
    void Purge();

    const FrameTime& time_;
    std::vector<std::shared_ptr<RoutineState>> running_;
    bool inEndOfFramePhase_ = false;
};

}  // namespace Engine
