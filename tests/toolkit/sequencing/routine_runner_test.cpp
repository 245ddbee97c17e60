// The shared routine runner: where it lives, its compositions, and requests from other threads.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <list>
#include <thread>

#include <unistd.h>

#include "engine/paths.h"
#include "engine/world.h"
#include "toolkit/sequencing/routine_runner.h"

using namespace Orvo::CommonToolkit::Sequencing;
using Engine::Routine;
using Engine::Wait;
using Engine::World;

namespace {

// The journal is held by reference across suspensions, so it must outlive the routine, while the
// name is taken by value and lives in the coroutine frame. Each pass of the loop gives up one
// frame, which lets the number of frames decide the order of the end entries.
Routine Frames(std::vector<std::string>& journal, std::string name, int frames) {
    journal.push_back(name + " start");
    for (int frame = 0; frame < frames; ++frame) co_await Wait::NextFrame();
    journal.push_back(name + " end");
}

// Never completes by itself, so a handle to it keeps running until someone stops it.
Routine Forever() {
    while (true) co_await Wait::NextFrame();
}

// Gives each test a new world and an empty journal, so neither routines nor entries carry over
// from one test to the next.
class RoutineRunnerTest : public testing::Test {
protected:
    void StepFrames(int count) {
        for (int frame = 0; frame < count; ++frame) world.Step(0.016);
    }
    World world;
    std::vector<std::string> journal;
};

// Compares scene addresses to show that the runner's node sits in the persistent scene. The last
// call passes a handle that belongs to no routine; it must simply return.
TEST_F(RoutineRunnerTest, RunsOnThePersistentSceneAndStopsByHandle) {
    Engine::RoutineHandle handle = RoutineRunner::StartRoutine(Forever());
    EXPECT_EQ(RoutineRunner::Instance()->GetNode().GetScene(), &world.PersistentScene());
    StepFrames(2);
    EXPECT_TRUE(handle.IsRunning());
    RoutineRunner::StopRoutine(handle);
    EXPECT_FALSE(handle.IsRunning());
    RoutineRunner::StopRoutine(Engine::RoutineHandle());
}

TEST_F(RoutineRunnerTest, RoutinesSurviveASceneLoad) {
    // The assets path is shared by the whole process, so the old value is kept to be put back
    // later.
    const auto previous = Engine::Paths::AssetsPath();
    // The process id in the folder name keeps test processes that run at the same time from
    // deleting each other's files.
    const auto folder = std::filesystem::temp_directory_path() / ("kinetra-runner-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "scenes");
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the load reads it.
    std::ofstream(folder / "scenes" / "Next.json") << R"({"objects": [{"name": "Fresh"}]})";
    Engine::Paths::SetAssetsPath(folder);
    Engine::RoutineHandle handle = RoutineRunner::StartRoutine(Forever());
    world.LoadSceneAsync("Next");
    StepFrames(2);
    // Path and folder are put back before the ASSERT below, because a failed ASSERT leaves the
    // test at once and would skip the cleanup.
    Engine::Paths::SetAssetsPath(previous);
    std::filesystem::remove_all(folder);
    ASSERT_EQ(world.ActiveScene().Name(), "Next");
    EXPECT_TRUE(handle.IsRunning());
    RoutineRunner::StopRoutine(handle);
}

TEST_F(RoutineRunnerTest, CompositionsRunAllAtOnceOrOneAfterAnother) {
    struct Case {
        ExecutionOrdering ordering;
        std::vector<std::string> expected;
    };
    // Routine a waits three frames and b one. Run together, both start before either ends and b
    // finishes first; run in sequence, b does not start until a has ended.
    const Case cases[] = {
        {ExecutionOrdering::Parallel, {"a start", "b start", "b end", "a end"}},
        {ExecutionOrdering::Sequential, {"a start", "a end", "b start", "b end"}},
    };
    for (const Case& testCase : cases) {
        journal.clear();
        std::list<Routine> routines;  // any sequence, not only an array
        routines.push_back(Frames(journal, "a", 3));
        routines.push_back(Frames(journal, "b", 1));
        Engine::RoutineHandle handle = RoutineRunner::StartWaitForExecution(testCase.ordering, routines);
        int frames = 0;
        // The limit of ten frames turns a composition that never finishes into a failed check
        // instead of an endless loop.
        while (handle.IsRunning() && frames < 10) {
            world.Step(0.016);
            ++frames;
        }
        EXPECT_EQ(journal, testCase.expected) << static_cast<int>(testCase.ordering);
        EXPECT_FALSE(handle.IsRunning()) << static_cast<int>(testCase.ordering);
    }
}

// The finite routine still runs to its end and writes both entries; only the composition as a
// whole stays open, because it waits for every member.
TEST_F(RoutineRunnerTest, AnAllAtOnceCompositionWithARoutineThatNeverEndsNeverEnds) {
    std::vector<Routine> routines;
    routines.push_back(Frames(journal, "a", 1));
    routines.push_back(Forever());
    Engine::RoutineHandle handle = RoutineRunner::StartWaitForAll(std::move(routines));
    StepFrames(50);
    EXPECT_TRUE(handle.IsRunning());
    EXPECT_EQ(journal, (std::vector<std::string>{"a start", "a end"}));
}

TEST_F(RoutineRunnerTest, ACompositionCanBeAwaitedFromAnotherRoutine) {
    // The lambda must stay a named variable: a coroutine lambda reaches its captures through the
    // closure object, so a temporary closure would be gone by the time the routine resumes.
    auto outer = [&]() -> Routine {
        std::vector<Routine> routines;
        routines.push_back(Frames(journal, "a", 1));
        routines.push_back(Frames(journal, "b", 1));
        co_await RoutineRunner::StartRoutine(RoutineRunner::WaitForSequential(std::move(routines)));
        journal.push_back("outer end");
    };
    RoutineRunner::StartRoutine(outer());
    StepFrames(5);
    EXPECT_EQ(journal, (std::vector<std::string>{"a start", "a end", "b start", "b end", "outer end"}));
}

// With a null callback nobody could receive the handle, so the routine must not run at all; even
// its start entry has to be missing.
TEST_F(RoutineRunnerTest, StartWithoutAReceiverStartsNothing) {
    RoutineRunner::Instance();
    RoutineRunner::StartRoutineOnMainThread(Frames(journal, "a", 1), nullptr);
    StepFrames(2);
    EXPECT_TRUE(journal.empty());
}

// Requests from many threads while frames run: every start is answered with a handle, every stop
// is carried out and reported; nothing queued between two frames is dropped.
TEST_F(RoutineRunnerTest, RequestsFromOtherThreadsWhileFramesRunAreNeverLost) {
    // Fetched on the test thread before any worker exists, so that no worker's request is the
    // first use of the runner.
    RoutineRunner::Instance();
    constexpr int threads = 4;
    constexpr int perThread = 200;
    std::atomic<int> started{0};
    std::atomic<int> stopped{0};
    std::atomic<int> running{0};
    // Counts each body that begins and never counts down, so after all stops it must still read 4
    // * 200 = 800. The closure has to outlive the routines, which reach the counter through it.
    auto waitForever = [&running]() -> Routine {
        running.fetch_add(1);
        while (true) co_await Wait::NextFrame();
    };
    std::vector<std::thread> workers;
    for (int thread = 0; thread < threads; ++thread)
        workers.emplace_back([&] {
            for (int request = 0; request < perThread; ++request) {
                // The stop is requested from inside the start callback, as the handle is first
                // known there. Each request therefore makes two trips through the runner, and the
                // counters tell which of them went missing.
                RoutineRunner::StartRoutineOnMainThread(waitForever(), [&](Engine::RoutineHandle handle) {
                    started.fetch_add(1);
                    RoutineRunner::StopRoutineOnMainThread(handle, [&] { stopped.fetch_add(1); });
                });
                if (request % 16 == 0) std::this_thread::yield();
            }
        });
    std::atomic<bool> joined{false};
    // Joining happens on a thread of its own so that the test thread stays free to step frames
    // while the workers are still sending requests.
    std::thread joiner([&] {
        for (auto& worker : workers) worker.join();
        joined = true;
    });
    // Bounded by wall time only so that a lost request fails the test instead of hanging it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Runs on until the workers are done and all 800 stops are reported. Checking the workers
    // alone would end too early, since requests may still be queued when the last worker exits.
    while ((!joined || stopped.load() < threads * perThread) && std::chrono::steady_clock::now() < deadline)
        world.Step(0.001);
    joiner.join();
    EXPECT_EQ(started.load(), threads * perThread);
    EXPECT_EQ(stopped.load(), threads * perThread);
    EXPECT_EQ(running.load(), threads * perThread);
    EXPECT_EQ(world.Routines().RunningCount(), 0u) << "every started routine was stopped";
}

}  // namespace
