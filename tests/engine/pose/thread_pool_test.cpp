// The executor's worker pool.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "engine/pose/thread_pool.h"

namespace Engine::Pose {
namespace {

TEST(ThreadPoolTest, RunsEveryTaskOnceAndClampsTheThreadCount) {
    EXPECT_EQ(ThreadPool(0).ThreadCount(), 1);
    EXPECT_EQ(ThreadPool(16).ThreadCount(), ThreadPool::MaximumThreads);
    ThreadPool pool(4);
    std::vector<std::atomic<int>> counts(257);
    for (int round = 0; round < 50; ++round)
        pool.ParallelFor(static_cast<int>(counts.size()), [&](const int task) { counts[static_cast<std::size_t>(task)].fetch_add(1); });
    for (const auto& count : counts) EXPECT_EQ(count.load(), 50);
}

}  // namespace
}  // namespace Engine::Pose
