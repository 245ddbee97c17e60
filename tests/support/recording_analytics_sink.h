// Test helper: an analytics sink that keeps every delivered event, and can hold the worker inside
// Deliver until released (to fill the queue behind it).
#pragma once

#include <condition_variable>
#include <mutex>
#include <vector>

#include "services/analytics/analytics_sink.h"

namespace KinetraTesting {

class RecordingAnalyticsSink : public Kinetra::Analytics::IAnalyticsSink {
public:
    struct Shared {
        std::mutex mutex;
        std::condition_variable changed;
        std::vector<Kinetra::Analytics::AnalyticsEvent> events;
        bool hold = false;     // Deliver waits while set
        bool holding = false;  // the worker is waiting inside Deliver
    };

    explicit RecordingAnalyticsSink(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}

    void Deliver(const std::vector<Kinetra::Analytics::AnalyticsEvent>& batch,
                 const Kinetra::Analytics::DeliveryDeadline&) override {
        std::unique_lock lock(shared_->mutex);
        shared_->holding = true;
        shared_->changed.notify_all();
        shared_->changed.wait(lock, [this] { return !shared_->hold; });
        shared_->holding = false;
        shared_->events.insert(shared_->events.end(), batch.begin(), batch.end());
        shared_->changed.notify_all();
    }

private:
    std::shared_ptr<Shared> shared_;
};

}  // namespace KinetraTesting
