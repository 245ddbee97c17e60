// Fixed worker pool: workers sleep on a condition variable between loops and pull task indices from a counter.
#include "engine/pose/thread_pool.h"

#include <algorithm>

namespace Engine::Pose {

ThreadPool::ThreadPool(const int requestedThreads) : threadCount(std::clamp(requestedThreads, 1, MaximumThreads)) {
    workers.reserve(static_cast<std::size_t>(threadCount - 1));
    for (int index = 1; index < threadCount; ++index) workers.emplace_back([this] { WorkerLoop(); });
}

ThreadPool::~ThreadPool() {
    {
        const std::lock_guard lock(stateMutex);
        stopping = true;
    }
    wake.notify_all();
    for (auto& worker : workers) worker.join();
}

void ThreadPool::RunTasks() {
    for (int task = nextTask.fetch_add(1); task < taskTotal; task = nextTask.fetch_add(1)) taskFunction(taskContext, task);
}

void ThreadPool::Run(const int taskCount, const TaskFunction function, const void* context) {
    const std::lock_guard callLock(callMutex);
    {
        const std::lock_guard lock(stateMutex);
        taskFunction = function;
        taskContext = context;
        taskTotal = taskCount;
        nextTask.store(0);
        busyWorkers = static_cast<int>(workers.size());
        ++generation;
    }
    wake.notify_all();
    RunTasks();
    std::unique_lock lock(stateMutex);
    finished.wait(lock, [this] { return busyWorkers == 0; });
}

void ThreadPool::WorkerLoop() {
    std::uint64_t seenGeneration = 0;
    while (true) {
        {
            std::unique_lock lock(stateMutex);
            wake.wait(lock, [&] { return stopping || generation != seenGeneration; });
            if (stopping) return;
            seenGeneration = generation;
        }
        RunTasks();
        {
            const std::lock_guard lock(stateMutex);
            --busyWorkers;
        }
        finished.notify_one();
    }
}

}  // namespace Engine::Pose
