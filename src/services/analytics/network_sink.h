// Sends analytics batches to the configured service: one HTTPS POST per batch, verified TLS only
// (redirects too), the API key in a request header and never in the address or a log. A batch that
// fails is retried a few times with a short pause, then dropped and counted.
//
// Request: POST <endpoint>, "Content-Type: application/json", "X-Api-Key: <apiKey>", body
//   {"appId":123,"events":[{"time":"…Z","event":"game.start","payload":{"sessionId":"…",…}},…]}
// Any 2xx answer is success; 408, 429 and 5xx and transport errors are retried; other answers drop
// the batch at once.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

#include "engine/net/http_session.h"
#include "services/analytics/analytics_api_config.h"
#include "services/analytics/analytics_sink.h"

namespace Kinetra::Analytics {

struct NetworkSinkTimings {
    std::chrono::milliseconds connectTimeout{3000};
    std::chrono::milliseconds requestTimeout{5000};
    std::chrono::milliseconds retryPause{500};
    int attempts = 3;
};

class NetworkSink : public IAnalyticsSink {
public:
    explicit NetworkSink(AnalyticsApiConfig config, NetworkSinkTimings timings = {});
    ~NetworkSink() override;
    NetworkSink(const NetworkSink&) = delete;
    NetworkSink& operator=(const NetworkSink&) = delete;

    void Deliver(const std::vector<AnalyticsEvent>& batch, const DeliveryDeadline& deadline) override;

    static std::string RequestBody(std::int32_t appId, const std::vector<AnalyticsEvent>& batch);

    std::uint64_t DeliveredEvents() const { return delivered_.load(); }
    std::uint64_t DroppedEvents() const { return dropped_.load(); }

private:
    enum class Outcome { Delivered, Retry, Refused };
    Outcome Post(const std::string& body, const DeliveryDeadline& deadline, std::string& failure);

    AnalyticsApiConfig config_;
    NetworkSinkTimings timings_;
    Engine::Net::HttpSession session_;
    std::atomic<std::uint64_t> delivered_{0};
    std::atomic<std::uint64_t> dropped_{0};
};

}  // namespace Kinetra::Analytics
