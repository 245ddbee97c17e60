/*
 * Tests two bounded queues that drop their oldest items: one takes its size when built, the other
 * takes a limit that can change later. Each is filled from a single thread first, where the exact
 * contents are known, and then by four threads at once. The order of items between threads is open
 * in those runs, so only the final size, and for the first queue the order within each thread, is
 * checked. The workers are joined before the results are read.
 */
#include "toolkit/collections/fixed_size_queue.h"
#include "toolkit/collections/fixed_sized_queue.h"

#include <algorithm>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace Orvo::CommonToolkit::CollectionManagement {
namespace {

TEST(FixedSizeQueue, KeepsTheNewestItems) {
    struct Case {
        int size;
        int enqueued;
        std::vector<int> kept;
    };
    // With size 3 and five items, 1 and 2 are pushed out and 3, 4, 5 stay. With only two items
    // nothing is dropped.
    const Case cases[] = {
        {3, 5, {3, 4, 5}},
        {3, 2, {1, 2}},
        {1, 4, {4}},
        {0, 3, {}},
    };
    for (const Case& c : cases) {
        FixedSizeQueue<int> queue(c.size);
        for (int item = 1; item <= c.enqueued; ++item) queue.Enqueue(item);
        EXPECT_EQ(queue.ToArray(), c.kept) << "size " << c.size << ", " << c.enqueued << " enqueued";
        EXPECT_EQ(queue.Count(), static_cast<int>(c.kept.size()));
    }
    EXPECT_THROW(FixedSizeQueue<int>(-1), std::invalid_argument);

    FixedSizeQueue<int> queue(2);
    queue.Enqueue(1);
    queue.Enqueue(2);
    int front = 0;
    ASSERT_TRUE(queue.TryPeek(front));
    // Peeking leaves the item in place, so the dequeue that follows must hand out 1 again.
    EXPECT_EQ(front, 1);
    ASSERT_TRUE(queue.TryDequeue(front));
    EXPECT_EQ(front, 1);
    queue.Clear();
    EXPECT_TRUE(queue.IsEmpty());
    EXPECT_FALSE(queue.TryDequeue(front));
}

TEST(FixedSizeQueue, ThreadsEnqueuingAtOnceLeaveExactlyTheSizeOfNewestItems) {
    constexpr int Size = 8;
    constexpr int Threads = 4;
    constexpr int PerThread = 2000;
    FixedSizeQueue<int> queue(Size);
    std::vector<std::thread> workers;
    for (int thread = 0; thread < Threads; ++thread) {
        workers.emplace_back([&queue, thread] {
            // Each thread writes its own range of numbers, thread 1 for example 2000 to 3999, so
            // an item shows who enqueued it.
            for (int item = 0; item < PerThread; ++item) queue.Enqueue(thread * PerThread + item);
        });
    }
    for (std::thread& worker : workers) worker.join();
    const std::vector<int> kept = queue.ToArray();
    ASSERT_EQ(kept.size(), static_cast<std::size_t>(Size));
    // Trimming under the lock never drops below the size; each thread's items keep their order.
    for (int thread = 0; thread < Threads; ++thread) {
        std::vector<int> own;
        // Integer division undoes the numbering: 4003 / 2000 is 2, so that item came from thread
        // 2.
        std::copy_if(kept.begin(), kept.end(), std::back_inserter(own),
                     [thread](int item) { return item / PerThread == thread; });
        EXPECT_TRUE(std::is_sorted(own.begin(), own.end()));
    }
}

TEST(FixedSizedQueue, TrimsToItsLimitOnceSet) {
    Kinetra::Utility::FixedSizedQueue<int> queue;
    EXPECT_EQ(queue.Limit(), 0);
    queue.Enqueue(1);
    EXPECT_EQ(queue.Count(), 0);  // limit 0 keeps nothing
    queue.SetLimit(2);
    for (int item = 1; item <= 5; ++item) queue.Enqueue(item);
    EXPECT_EQ(queue.ToArray(), (std::vector<int>{4, 5}));
    queue.SetLimit(-1);
    // The limit is applied during an enqueue, so one more item is added before the queue is
    // checked.
    queue.Enqueue(6);  // a negative limit empties the queue and stops
    EXPECT_TRUE(queue.IsEmpty());
}

TEST(FixedSizedQueue, ThreadsEnqueuingAtOnceEndWithinTheLimit) {
    Kinetra::Utility::FixedSizedQueue<int> queue;
    queue.SetLimit(5);
    std::vector<std::thread> workers;
    for (int thread = 0; thread < 4; ++thread) {
        workers.emplace_back([&queue] {
            for (int item = 0; item < 2000; ++item) queue.Enqueue(item);
        });
    }
    for (std::thread& worker : workers) worker.join();
    // Trimming without a lock may overshoot while threads race, never past the limit once they are done.
    EXPECT_LE(queue.Count(), 5);
    EXPECT_GE(queue.Count(), 1);
}

}  // namespace
}  // namespace Orvo::CommonToolkit::CollectionManagement
