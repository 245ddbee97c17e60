// Fixed worker pool: a loop is published through one atomic cursor; workers and the caller claim task indices
// from it with compare-exchange, spin briefly between loops and then sleep on an atomic wait.
#include "engine/pose/thread_pool.h"

#include <sched.h>

#include <algorithm>

namespace Engine::Pose {
namespace {

// Long enough to bridge the gaps between the loops of one inference, short enough that an idle pool leaves
// the processor to others within a frame.
constexpr auto WorkerSpin = std::chrono::microseconds(200);
// The caller spins less: when it sleeps, its processor is free for a worker that was descheduled mid-task.
constexpr auto CallerSpin = std::chrono::microseconds(30);

inline void Relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

// Spins until ready() or the time is up; true when ready.
template <typename Ready>
bool SpinUntil(const std::chrono::microseconds limit, const Ready& ready) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (int round = 0;; ++round) {
        if (ready()) return true;
        if ((round & 63) == 63 && std::chrono::steady_clock::now() >= deadline) return false;
        Relax();
    }
}

std::uint32_t LoopOf(const std::uint64_t cursor) { return static_cast<std::uint32_t>(cursor >> 32); }
std::uint64_t TaskOf(const std::uint64_t cursor) { return cursor & 0xFFFFFFFFu; }

}  // namespace

int ThreadPool::AvailableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(CPU_COUNT(&set), 1);
    return std::max(static_cast<int>(std::thread::hardware_concurrency()), 1);
}

ThreadPool::ThreadPool(const int requestedThreads)
    : threadCount(std::clamp(requestedThreads, 1, std::min(MaximumThreads, AvailableCores()))) {
    workers.reserve(static_cast<std::size_t>(threadCount - 1));
    for (int index = 1; index < threadCount; ++index) workers.emplace_back([this] { WorkerLoop(); });
}

ThreadPool::~ThreadPool() {
    stopping.store(true);
    published.fetch_add(1);
    published.notify_all();
    for (auto& worker : workers) worker.join();
}

void ThreadPool::RunTasks(const std::uint32_t loop, std::uint64_t position, const TaskFunction function,
                          const void* context, const int total) {
    while (LoopOf(position) == loop && TaskOf(position) < static_cast<std::uint64_t>(total)) {
        if (!cursor.compare_exchange_weak(position, position + 1)) continue;  // position now holds the current value
        function(context, static_cast<int>(TaskOf(position)));
        if (unfinished.fetch_sub(1) == 1 && callerSleeping.load()) unfinished.notify_one();
        position = cursor.load();
    }
}

void ThreadPool::Run(const int taskCount, const TaskFunction function, const void* context) {
    const std::lock_guard callLock(callMutex);
    const std::uint32_t loop = ++loopCount;
    // Closed first: a late worker that read the previous loop's cursor fails its claim from here on, so it
    // never pairs an old position with the fields written below.
    cursor.store(static_cast<std::uint64_t>(loop) << 32 | Closed);
    loopFunction.store(function);
    loopContext.store(context);
    loopTotal.store(taskCount);
    unfinished.store(taskCount);
    const std::uint64_t start = static_cast<std::uint64_t>(loop) << 32;
    cursor.store(start);
    published.store(loop);
    if (sleepingWorkers.load() > 0) published.notify_all();

    RunTasks(loop, start, function, context, taskCount);
    // Only tasks already claimed by workers remain.
    if (SpinUntil(CallerSpin, [this] { return unfinished.load() == 0; })) return;
    callerSleeping.store(true);
    for (int left = unfinished.load(); left != 0; left = unfinished.load()) unfinished.wait(left);
    callerSleeping.store(false);
}

void ThreadPool::WorkerLoop() {
    std::uint32_t seenLoop = 0;
    while (!stopping.load()) {
        // A loop newer than the last one taken part in, and published (not being set up).
        auto newLoop = [&] {
            const std::uint64_t position = cursor.load();
            return LoopOf(position) != seenLoop && TaskOf(position) != Closed;
        };
        if (!SpinUntil(WorkerSpin, [&] { return newLoop() || stopping.load(); })) {
            sleepingWorkers.fetch_add(1);
            while (!stopping.load() && published.load() == seenLoop) published.wait(seenLoop);
            sleepingWorkers.fetch_sub(1);
            continue;
        }
        if (stopping.load()) return;
        if (const auto delay = workerDelay.load(); delay > 0) std::this_thread::sleep_for(std::chrono::microseconds(delay));
        const std::uint64_t position = cursor.load();
        if (TaskOf(position) == Closed) continue;
        seenLoop = LoopOf(position);
        RunTasks(seenLoop, position, loopFunction.load(), loopContext.load(), loopTotal.load());
    }
}

}  // namespace Engine::Pose
