// A small fixed pool of worker threads for the executor's data-parallel loops. The calling thread takes part,
// so a pool of N threads starts N - 1 workers. One loop at a time; calls from several threads are serialised.
//
// A loop is finished when its tasks are done, not when every worker has checked in: the caller claims tasks
// itself, a worker that wakes late finds nothing left and goes back to waiting, and the loop's state lives
// in the pool, so a late worker never touches a finished loop's body. Idle workers spin briefly before they
// sleep, so back-to-back loops of one inference do not pay a wake-up each.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace Engine::Pose {

class ThreadPool {
public:
    static constexpr int MaximumThreads = 4;

    // threadCount is clamped to 1..min(MaximumThreads, AvailableCores()).
    explicit ThreadPool(int threadCount);
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    int ThreadCount() const { return threadCount; }
    // Processors this process may run on (its affinity mask), at least 1.
    static int AvailableCores();

    // Calls body(task) for every task in [0, taskCount) spread over the threads; returns when all are done.
    // Does not allocate.
    template <typename Body>
    void ParallelFor(const int taskCount, const Body& body) {
        if (taskCount <= 0) return;
        if (threadCount == 1 || taskCount == 1) {
            for (int task = 0; task < taskCount; ++task) body(task);
            return;
        }
        Run(taskCount, [](const void* context, const int task) { (*static_cast<const Body*>(context))(task); }, &body);
    }

    // Tests stand for a descheduled worker with this: every worker sleeps so long after it wakes for a loop
    // and before it looks for tasks.
    void DelayWorkersForTesting(std::chrono::microseconds delay) { workerDelay.store(delay.count()); }

private:
    using TaskFunction = void (*)(const void* context, int task);

    void Run(int taskCount, TaskFunction function, const void* context);
    void WorkerLoop();
    // Claims and runs tasks of loop `loop` from cursor value `cursor` until none are left.
    void RunTasks(std::uint32_t loop, std::uint64_t cursor, TaskFunction function, const void* context, int total);

    // The cursor packs the loop's number (high half) and its next unclaimed task (low half); Closed in the low
    // half marks a loop being set up. A claim is a compare-exchange on the whole, so a worker holding an old
    // loop's number can never take a task of a newer loop.
    static constexpr std::uint64_t Closed = 0xFFFFFFFFu;

    int threadCount = 1;
    std::vector<std::thread> workers;
    std::mutex callMutex;  // one loop at a time
    std::uint32_t loopCount = 0;  // the caller's, under callMutex

    std::atomic<std::uint64_t> cursor{Closed};
    std::atomic<TaskFunction> loopFunction{nullptr};
    std::atomic<const void*> loopContext{nullptr};
    std::atomic<int> loopTotal{0};
    std::atomic<int> unfinished{0};  // tasks of the current loop not yet done

    std::atomic<std::uint32_t> published{0};  // the newest loop's number; sleeping workers wait on it
    std::atomic<int> sleepingWorkers{0};
    std::atomic<bool> callerSleeping{false};
    std::atomic<bool> stopping{false};
    std::atomic<std::int64_t> workerDelay{0};  // microseconds
};

}  // namespace Engine::Pose
