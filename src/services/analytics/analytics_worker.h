// The analytics worker: one thread that takes events from a bounded queue and hands them, in batches
// and in order, to every sink. Enqueue never waits for I/O: it takes a short lock, and when the queue
// is full it drops the oldest event (counted; the worker logs the count).
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "services/analytics/analytics_sink.h"

namespace Kinetra::Analytics {

class AnalyticsWorker {
public:
    static constexpr std::size_t QueueCapacity = 1000;
    static constexpr std::size_t BatchSize = 100;

    explicit AnalyticsWorker(std::vector<std::unique_ptr<IAnalyticsSink>> sinks, std::size_t capacity = QueueCapacity);
    // Stops with the default closing budget.
    ~AnalyticsWorker();
    AnalyticsWorker(const AnalyticsWorker&) = delete;
    AnalyticsWorker& operator=(const AnalyticsWorker&) = delete;

    // Any thread.
    void Enqueue(AnalyticsEvent event);
    // Delivers what is queued, then ends the thread; a sink still busy after `budget` is cut short.
    void Stop(std::chrono::milliseconds budget = std::chrono::milliseconds(2000));

    std::uint64_t DroppedEvents() const;

private:
    void Run();

    std::vector<std::unique_ptr<IAnalyticsSink>> sinks_;
    std::size_t capacity_;
    DeliveryDeadline deadline_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<AnalyticsEvent> queue_;  // guarded by mutex_
    bool stopping_ = false;             // guarded by mutex_
    std::uint64_t dropped_ = 0;         // guarded by mutex_
    std::thread thread_;
};

}  // namespace Kinetra::Analytics
