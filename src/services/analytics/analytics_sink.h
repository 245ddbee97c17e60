// Where analytics events go: the local event log, and the analytics service when one is configured.
// Sinks run on the analytics worker thread only, one batch at a time.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <vector>

#include "services/analytics/analytics_event.h"

namespace Kinetra::Analytics {

// Tells a sink in the middle of slow work that the process is closing and by when it must give up.
class DeliveryDeadline {
public:
    using Clock = std::chrono::steady_clock;
    // Past the deadline (only set once the worker is stopping).
    bool Passed() const {
        const auto at = deadline_.load(std::memory_order_acquire);
        return at != 0 && Clock::now().time_since_epoch().count() >= at;
    }
    // Time left, or `fallback` while no deadline is set.
    std::chrono::milliseconds Remaining(std::chrono::milliseconds fallback) const {
        const auto at = deadline_.load(std::memory_order_acquire);
        if (at == 0) return fallback;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::duration(at) - Clock::now().time_since_epoch());
        return std::max(std::chrono::milliseconds(0), std::min(left, fallback));
    }
    void Set(Clock::time_point at) { deadline_.store(std::max<Clock::rep>(1, at.time_since_epoch().count()), std::memory_order_release); }

private:
    std::atomic<Clock::rep> deadline_{0};
};

class IAnalyticsSink {
public:
    virtual ~IAnalyticsSink() = default;
    // Delivers a batch in order. Failures are the sink's to log and count; nothing is thrown.
    virtual void Deliver(const std::vector<AnalyticsEvent>& batch, const DeliveryDeadline& deadline) = 0;
};

}  // namespace Kinetra::Analytics
