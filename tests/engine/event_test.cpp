/*
 * Tests the order, removal and thread safety of event handlers. Subscribe returns a token that
 * Unsubscribe takes back, and Raise calls the handlers one after another on the raising thread, so
 * an exception from one reaches the caller and keeps the later ones from running.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/event.h"

using Engine::Event;
using Engine::EventToken;

TEST(EventTest, HandlersRunInSubscriptionOrderAndUnsubscribeByToken) {
    Event<int> event;
    std::vector<int> calls;
    event.Subscribe([&](int value) { calls.push_back(value * 1); });
    const EventToken second = event.Subscribe([&](int value) { calls.push_back(value * 10); });
    event.Subscribe([&](int value) { calls.push_back(value * 100); });
    event.Raise(2);
    // Using a spent token again must change nothing: Raise(3) still gives 3 and 300, and just the
    // 30 is missing.
    event.Unsubscribe(second);
    event.Unsubscribe(second);
    event.Raise(3);
    EXPECT_EQ(calls, (std::vector<int>{2, 20, 200, 3, 300}));
}

TEST(EventTest, AThrowingHandlerStopsTheRest) {
    Event<> event;
    int reached = 0;
    event.Subscribe([&] { ++reached; });
    event.Subscribe([] { throw std::runtime_error("stop"); });
    event.Subscribe([&] { ++reached; });
    EXPECT_THROW(event.Raise(), std::runtime_error);
    EXPECT_EQ(reached, 1);
}

TEST(EventTest, HandlersAddedDuringARaiseRunFromTheNextRaise) {
    Event<> event;
    int late = 0;
    // Each raise adds one more handler. The second raise runs the one added by the first and adds
    // another that has to wait, so late is 1 and not 2.
    event.Subscribe([&] { event.Subscribe([&] { ++late; }); });
    event.Raise();
    EXPECT_EQ(late, 0);
    event.Raise();
    EXPECT_EQ(late, 1);
}

TEST(EventTest, SubscribingFromManyThreadsWhileRaisingLosesNothing) {
    Event<int> event;
    std::atomic<long> total{0};
    const EventToken keeper = event.Subscribe([&](int value) { total += value; });
    std::atomic<bool> running{true};
    std::thread raiser([&] {
        while (running) event.Raise(0);
    });
    std::vector<std::thread> workers;
    for (int thread = 0; thread < 4; ++thread) {
        workers.emplace_back([&] {
            for (int round = 0; round < 500; ++round) {
                const EventToken token = event.Subscribe([](int) {});
                event.Unsubscribe(token);
            }
        });
    }
    // The workers are joined before the raiser is stopped, so raising goes on through all 4 × 500
    // subscribe and unsubscribe pairs.
    for (auto& worker : workers) worker.join();
    running = false;
    raiser.join();
    EXPECT_EQ(event.HandlerCount(), 1u) << "every temporary handler was removed, the keeper stayed";
    event.Unsubscribe(keeper);
    EXPECT_EQ(event.HandlerCount(), 0u);
}
