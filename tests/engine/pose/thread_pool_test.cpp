// The executor's worker pool: every loop size on every thread count gives what one thread gives, and workers
// that arrive late (descheduled, here a sleep) neither hold a loop up nor run a task of a later loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <vector>

#include "engine/pose/thread_pool.h"

namespace Engine::Pose {
namespace {

// Runs one loop and returns, per task, how often it ran times a value only that task computes.
std::vector<long> RunLoop(ThreadPool& pool, const int taskCount, const int salt) {
    std::vector<std::atomic<long>> cells(static_cast<std::size_t>(taskCount));
    pool.ParallelFor(taskCount, [&](const int task) {
        cells[static_cast<std::size_t>(task)].fetch_add(static_cast<long>(task) * task + salt);
    });
    std::vector<long> result;
    for (const auto& cell : cells) result.push_back(cell.load());
    return result;
}

TEST(ThreadPoolTest, ThreadCountIsClampedToTheAvailableCores) {
    const int available = ThreadPool::AvailableCores();
    EXPECT_GE(available, 1);
    EXPECT_EQ(ThreadPool(0).ThreadCount(), 1);
    EXPECT_EQ(ThreadPool(-3).ThreadCount(), 1);
    EXPECT_EQ(ThreadPool(16).ThreadCount(), std::min(ThreadPool::MaximumThreads, available));
}

TEST(ThreadPoolTest, EveryLoopSizeOnEveryThreadCountMatchesOneThread) {
    struct SizeCase {
        const char* name;
        int tasks;
    };
    const SizeCase sizes[] = {
        {"no tasks", 0}, {"one task", 1}, {"fewer tasks than threads", 3}, {"as many as threads", 4}, {"many tasks", 1000},
    };
    for (const int threads : {0, 1, 2, 4}) {
        ThreadPool pool(threads);
        ThreadPool single(1);
        for (const auto& size : sizes) {
            SCOPED_TRACE(std::string(size.name) + " on " + std::to_string(threads) + " threads");
            for (int round = 0; round < 20; ++round) ASSERT_EQ(RunLoop(pool, size.tasks, round), RunLoop(single, size.tasks, round));
        }
    }
}

// Workers that sleep after every wake-up reach most loops after the caller has finished them alone; they must
// find nothing to do there and must not run a task of the loop after with the finished loop's body.
TEST(ThreadPoolTest, LoopsFinishCorrectlyWhileWorkersArriveLate) {
    ThreadPool pool(4);
    pool.DelayWorkersForTesting(std::chrono::microseconds(300));
    for (int loop = 0; loop < 300; ++loop) {
        const int taskCount = 1 + loop % 37;
        std::vector<int> owner(static_cast<std::size_t>(taskCount), -1);
        std::vector<std::atomic<int>> runs(static_cast<std::size_t>(taskCount));
        pool.ParallelFor(taskCount, [&](const int task) {
            owner[static_cast<std::size_t>(task)] = loop;
            runs[static_cast<std::size_t>(task)].fetch_add(1);
            // Some tasks take long enough for a late worker to join while the loop still runs.
            if (task == 0 && loop % 10 == 0) std::this_thread::sleep_for(std::chrono::microseconds(500));
        });
        for (int task = 0; task < taskCount; ++task) {
            ASSERT_EQ(owner[static_cast<std::size_t>(task)], loop) << "loop " << loop << " task " << task;
            ASSERT_EQ(runs[static_cast<std::size_t>(task)].load(), 1) << "loop " << loop << " task " << task;
        }
    }
}

TEST(ThreadPoolTest, IdleWorkersSleepAndWakeForTheNextLoop) {
    ThreadPool pool(3);
    ThreadPool single(1);
    for (int round = 0; round < 3; ++round) {
        // Longer than the workers' spin, so they are asleep when the loop is published.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_EQ(RunLoop(pool, 64, round), RunLoop(single, 64, round)) << "round " << round;
    }
}

}  // namespace
}  // namespace Engine::Pose
