/*
 * Checks when coroutine routines run, wait and end, by stepping a world by hand and reading the
 * log lines the routines leave behind. A component starts and owns each routine; World::Step then
 * resumes it when its wait is over. The tests cover waits on frames, on scaled and real time, on
 * conditions and on other routines. They also cover the ways a routine ends early: its owner goes
 * away, it is stopped from outside or by itself, or it throws.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/world.h"

using namespace Engine;

namespace {

// Has no behaviour of its own; it only gives the routines an owner.
struct Host : Component {};

// The world must exist before the host node; keep construction order explicit.
class RoutineFixture : public testing::Test {
protected:
    World world;
    Host& host = world.CreateNode("Host").AddComponent<Host>();
    std::vector<std::string> steps;
    void Frames(int count, double delta = 0.1) {
        for (int index = 0; index < count; ++index) world.Step(delta);
    }
};

// A coroutine keeps its by-value parameters in its own frame, so wait and name last across the
// suspension. The vector is held by reference and must outlive the routine.
Routine Waiter(std::vector<std::string>& steps, Wait::Awaiter wait, std::string name) {
    steps.push_back(name + ":begin");
    co_await std::move(wait);
    steps.push_back(name + ":end");
}

TEST_F(RoutineFixture, FirstStepRunsSynchronouslyAndWaitsResumeInTheirFrames) {
    // StartRoutine runs the body up to its first co_await before it returns, so both begin lines
    // are there before any Step.
    host.StartRoutine(Waiter(steps, Wait::NextFrame(), "next"));
    host.StartRoutine(Waiter(steps, Wait::EndOfFrame(), "end"));
    EXPECT_EQ(steps, (std::vector<std::string>{"next:begin", "end:begin"}));
    world.Step(0.1);
    EXPECT_EQ(steps, (std::vector<std::string>{"next:begin", "end:begin", "next:end", "end:end"}));
}

TEST_F(RoutineFixture, ScaledAndRealSecondsUnderTimeScale) {
    struct Case {
        float timeScale;
        bool real;
        int framesUntilDone;  // frames of 0.1 s for a 0.5 s wait
    };
    // A scaled wait counts 0.1 * timeScale a frame. At 0.5 that is 0.05, so ten frames; at 2 it is
    // 0.2, and 0.5 / 0.2 = 2.5 takes three. Real waits take five at any scale, even with time
    // stopped.
    const Case cases[] = {{1.0f, false, 5}, {0.5f, false, 10}, {0.5f, true, 5}, {2.0f, false, 3}, {0.0f, true, 5}};
    for (const Case& testCase : cases) {
        World caseWorld;
        Host& caseHost = caseWorld.CreateNode("Host").AddComponent<Host>();
        caseWorld.SetTimeScale(testCase.timeScale);
        std::vector<std::string> caseSteps;
        caseHost.StartRoutine(Waiter(caseSteps, testCase.real ? Wait::RealSeconds(0.5) : Wait::Seconds(0.5), "w"));
        int frames = 0;
        // Two entries mean begin and end are both logged. The cap of 50 turns a wait that never
        // ends into a failed check instead of a hang.
        while (caseSteps.size() < 2 && frames < 50) {
            caseWorld.Step(0.1);
            ++frames;
        }
        EXPECT_EQ(frames, testCase.framesUntilDone) << "scale " << testCase.timeScale << " real " << testCase.real;
    }
}

Routine Inner(std::vector<std::string>& steps) {
    steps.push_back("inner:begin");
    co_await Wait::NextFrame();
    co_await Wait::NextFrame();
    steps.push_back("inner:end");
}

Routine Outer(std::vector<std::string>& steps) {
    steps.push_back("outer:begin");
    // Awaiting a Routine directly runs it as part of this one: it starts at once, and stopping the
    // outer routine stops it too.
    co_await Inner(steps);
    steps.push_back("outer:after-inner");
    co_await Wait::NextFrame();
    steps.push_back("outer:end");
}

TEST_F(RoutineFixture, NestedRoutineResumesItsParentInTheFrameItEnds) {
    host.StartRoutine(Outer(steps));
    EXPECT_EQ(steps, (std::vector<std::string>{"outer:begin", "inner:begin"}));
    // Frame one takes Inner to its second wait. Frame two ends it, and Outer goes on in that same
    // frame up to its own wait.
    Frames(2);
    EXPECT_EQ(steps, (std::vector<std::string>{"outer:begin", "inner:begin", "inner:end", "outer:after-inner"}));
    Frames(1);
    EXPECT_EQ(steps.back(), "outer:end");
}

Routine Forever(int& ticks) {
    while (true) {
        ++ticks;
        co_await Wait::NextFrame();
    }
}

TEST_F(RoutineFixture, RoutinesStopWithTheirOwner) {
    struct Case {
        const char* what;
        // The lambdas below capture nothing, so they convert to plain function pointers.
        void (*stop)(World&, Host&);
    };
    const Case cases[] = {
        {"disable", [](World&, Host& owner) { owner.SetEnabled(false); }},
        {"deactivate", [](World&, Host& owner) { owner.GetNode().SetActive(false); }},
        {"destroy", [](World& owningWorld, Host& owner) { owningWorld.Destroy(owner.GetNode()); }},
    };
    for (const Case& testCase : cases) {
        World caseWorld;
        Host& caseHost = caseWorld.CreateNode("Host").AddComponent<Host>();
        int ticks = 0;
        caseHost.StartRoutine(Forever(ticks));
        caseWorld.Step(0.1);
        // One tick from the start itself and one from the step.
        EXPECT_EQ(ticks, 2);
        testCase.stop(caseWorld, caseHost);
        caseWorld.Step(0.1);
        caseWorld.Step(0.1);
        // One more tick as the owner stops is tolerated, but a routine still running would reach 4
        // after two steps.
        EXPECT_LE(ticks, 3) << testCase.what;
        EXPECT_EQ(caseWorld.Routines().RunningCount(), 0u) << testCase.what;
    }
}

TEST_F(RoutineFixture, StoppingAnOuterRoutineStopsTheInnerOne) {
    auto handle = host.StartRoutine(Outer(steps));
    host.StopRoutine(handle);
    // The pair would need three frames to finish, so five would show any step that still ran.
    Frames(5);
    EXPECT_EQ(steps, (std::vector<std::string>{"outer:begin", "inner:begin"}));
    EXPECT_FALSE(handle.IsRunning());
}

TEST_F(RoutineFixture, WaitUntilAndAwaitingAnotherRoutine) {
    bool ready = false;
    // Takes what it needs as parameters instead of captures: parameters are kept in the coroutine
    // frame, while captures stay in the lambda object.
    auto gate = [](bool& flag, std::vector<std::string>& log) -> Routine {
        co_await Wait::Until([&flag] { return flag; });
        log.push_back("gate:open");
    };
    auto first = host.StartRoutine(gate(ready, steps));
    auto follower = [](RoutineHandle awaited, std::vector<std::string>& log) -> Routine {
        // Awaiting a handle waits for a routine that was started on its own, unlike awaiting a
        // Routine, which starts it.
        co_await awaited;
        log.push_back("follower:done");
    };
    host.StartRoutine(follower(first, steps));
    Frames(3);
    EXPECT_TRUE(steps.empty());
    ready = true;
    Frames(1);
    EXPECT_EQ(steps, (std::vector<std::string>{"gate:open", "follower:done"})) << "the follower goes on in the same frame";
}

TEST_F(RoutineFixture, AThrowingRoutineIsLoggedAndEnds) {
    LogCapture captured;
    auto failing = []() -> Routine {
        co_await Wait::NextFrame();
        throw std::runtime_error("boom");
    };
    auto handle = host.StartRoutine(failing());
    // The exception must not leave Step; the routine ends and the message goes to the log.
    Frames(1);
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_TRUE(captured.Contains(LogLevel::Error, "boom"));
}

TEST_F(RoutineFixture, ARoutineThatStopsItselfMidStep) {
    // Passed by reference because the handle is not known until StartRoutine returns. The routine
    // waits a frame before reading it, and by then it has been assigned.
    RoutineHandle self;
    auto stopper = [](Host& owner, RoutineHandle& own, std::vector<std::string>& log) -> Routine {
        co_await Wait::NextFrame();
        // Stopping does not cut the running step short. The body goes on to its next co_await,
        // logs "after-stop" on the way, and is not resumed from there.
        owner.StopRoutine(own);
        log.push_back("after-stop");
        co_await Wait::NextFrame();
        log.push_back("never");
    };
    self = host.StartRoutine(stopper(host, self, steps));
    Frames(3);
    EXPECT_EQ(steps, (std::vector<std::string>{"after-stop"}));
}

}  // namespace

namespace {

// Conditions that own something are named before they are awaited (g++ 12 destroys co_await temporaries
// twice); the wait must then release what they hold exactly once.
TEST_F(RoutineFixture, AConditionReleasesWhatItOwnsOnce) {
    auto owned = std::make_shared<int>(0);
    auto waiter = [](std::shared_ptr<int> value) -> Routine {
        auto ready = [value] { return *value > 0; };
        co_await Wait::Until(ready);
        // With the value at 1, ready is true and gone is false, so both waits end and the routine
        // finishes within the three frames.
        auto gone = [value] { return *value > 1; };
        co_await Wait::While(gone);
    };
    host.StartRoutine(waiter(owned));
    *owned = 1;
    Frames(3);
    // Just the test's own pointer is left. A copy still held by a condition or by the coroutine
    // frame would keep the count above 1.
    EXPECT_EQ(owned.use_count(), 1);
}

}  // namespace
