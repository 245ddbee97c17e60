/*
 * Moves events from the threads that report them to the sinks, on a thread of its own. Enqueue and
 * Run share the queue, the stop flag and the drop count under one mutex, while the slow delivery
 * happens outside it. Stop sets the sinks' deadline, wakes the thread and waits until the queue is
 * drained.
 */
#include "services/analytics/analytics_worker.h"

#include "engine/log.h"

namespace Kinetra::Analytics {

// A capacity of 0 becomes 1, because Enqueue would otherwise pop from an empty queue. The thread
// is the last member, so everything Run uses exists before it starts.
AnalyticsWorker::AnalyticsWorker(std::vector<std::unique_ptr<IAnalyticsSink>> sinks, std::size_t capacity)
    : sinks_(std::move(sinks)), capacity_(capacity == 0 ? 1 : capacity), thread_([this] { Run(); }) {}

AnalyticsWorker::~AnalyticsWorker() { Stop(); }

void AnalyticsWorker::Enqueue(AnalyticsEvent event) {
    {
        const std::lock_guard lock(mutex_);
        // Events arriving after Stop are discarded without being counted as dropped.
        if (stopping_) return;
        if (queue_.size() >= capacity_) {
            queue_.pop_front();
            ++dropped_;
        }
        queue_.push_back(std::move(event));
    }
    wake_.notify_one();
}

void AnalyticsWorker::Stop(std::chrono::milliseconds budget) {
    {
        const std::lock_guard lock(mutex_);
        if (stopping_ && !thread_.joinable()) return;
        // Only the first call sets the deadline; a later one cannot extend it with a new budget.
        if (!stopping_) deadline_.Set(DeliveryDeadline::Clock::now() + budget);
        stopping_ = true;
    }
    wake_.notify_one();
    // A thread cannot join itself, so a call from the worker thread only raises the flag.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

std::uint64_t AnalyticsWorker::DroppedEvents() const {
    const std::lock_guard lock(mutex_);
    return dropped_;
}

void AnalyticsWorker::Run() {
    std::uint64_t reportedDropped = 0;
    std::vector<AnalyticsEvent> batch;
    while (true) {
        std::uint64_t dropped = 0;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            // Stopping alone does not end the loop: 250 queued events still go out as 100, 100 and
            // 50.
            if (queue_.empty()) return;  // stopping and drained
            const std::size_t count = std::min(queue_.size(), BatchSize);
            batch.assign(std::make_move_iterator(queue_.begin()), std::make_move_iterator(queue_.begin() + static_cast<std::ptrdiff_t>(count)));
            queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(count));
            dropped = dropped_;
        }
        // A drop always leaves a newer event queued, so a later batch gets here and reports it.
        if (dropped != reportedDropped) {
            Engine::Log::Warning("Analytics: the event queue was full; ", dropped - reportedDropped, " oldest events dropped (",
                                 dropped, " in all)");
            reportedDropped = dropped;
        }
        for (const auto& sink : sinks_) sink->Deliver(batch, deadline_);
    }
}

}  // namespace Kinetra::Analytics
