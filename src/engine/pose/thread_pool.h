// A small fixed pool of worker threads for the executor's data-parallel loops. The calling thread takes part,
// so a pool of N threads starts N - 1 workers. One loop at a time; calls from several threads are serialised.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace Engine::Pose {

class ThreadPool {
public:
    static constexpr int MaximumThreads = 4;

    // threadCount is clamped to 1..MaximumThreads.
    explicit ThreadPool(int threadCount);
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    int ThreadCount() const { return threadCount; }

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

private:
    using TaskFunction = void (*)(const void* context, int task);

    void Run(int taskCount, TaskFunction function, const void* context);
    void WorkerLoop();
    void RunTasks();

    int threadCount = 1;
    std::vector<std::thread> workers;
    std::mutex callMutex;  // one loop at a time
    std::mutex stateMutex;
    std::condition_variable wake;
    std::condition_variable finished;
    std::uint64_t generation = 0;  // counts loops; a change tells the workers to start
    bool stopping = false;
    int busyWorkers = 0;
    TaskFunction taskFunction = nullptr;
    const void* taskContext = nullptr;
    int taskTotal = 0;
    std::atomic<int> nextTask{0};
};

}  // namespace Engine::Pose
