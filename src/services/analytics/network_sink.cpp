/*
 * Posts batches of events to a web service and keeps count of what arrived and what was given up.
 * Deliver builds one body per batch and hands it to Post, which makes a single attempt and sorts
 * the answer into delivered, worth retrying or refused. Each wait watches the shared deadline, so
 * closing the game is not held up by a slow service. The counters are atomic and can be read from
 * other threads.
 */
#include "services/analytics/network_sink.h"

#include <thread>

#include <nlohmann/json.hpp>

#include "engine/log.h"

namespace Kinetra::Analytics {

NetworkSink::NetworkSink(AnalyticsApiConfig config, NetworkSinkTimings timings)
    : config_(std::move(config)), timings_(timings) {
    if (!session_.Usable()) Engine::Log::Error("Analytics: cannot start the HTTP client; events are not sent to a service");
}

NetworkSink::~NetworkSink() = default;

std::string NetworkSink::RequestBody(std::int32_t appId, const std::vector<AnalyticsEvent>& batch) {
    // The ordered type keeps keys in the order they are added; plain nlohmann::json would sort
    // them.
    nlohmann::ordered_json body;
    body["appId"] = appId;
    body["events"] = nlohmann::ordered_json::array();
    for (const auto& event : batch) {
        nlohmann::ordered_json item;
        item["time"] = event.time;
        item["event"] = event.name;
        // Set explicitly so that an event without metrics sends {} and not null. A key that occurs
        // twice keeps its last value.
        item["payload"] = nlohmann::ordered_json::object();
        for (const auto& [key, value] : event.payload) item["payload"][key] = value;
        body["events"].push_back(std::move(item));
    }
    // Invalid UTF-8 is replaced; the default handler would throw out of Deliver, which must not
    // throw.
    return body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

NetworkSink::Outcome NetworkSink::Post(const std::string& body, const DeliveryDeadline& deadline, std::string& failure) {
    Engine::Net::HttpRequest request;
    request.method = Engine::Net::HttpRequest::Method::Post;
    request.url = config_.endpoint;
    request.headers = {"Content-Type: application/json", "X-Api-Key: " + config_.apiKey};
    request.body = body;
    request.caFile = config_.caFile;
    // Remaining can be 0 at the deadline, so at least 1 ms is used. With 1200 ms left, both limits
    // become 1200; with no deadline set they are 5000 and 3000 by default.
    const auto timeout = std::max(deadline.Remaining(timings_.requestTimeout), std::chrono::milliseconds(1));
    request.totalTimeout = timeout;
    request.connectTimeout = std::min(timings_.connectTimeout, timeout);
    // The timeout is fixed before the transfer starts, so this check is what notices a deadline
    // set while it runs.
    const auto response = session_.Perform(request, [&deadline] { return deadline.Passed(); });
    using Result = Engine::Net::HttpResponse::Outcome;
    switch (response.outcome) {
        case Result::Ok: return Outcome::Delivered;
        case Result::HttpError:
            // The error names the status only; the key is in a header, never in a text.
            failure = "the service answered HTTP " + std::to_string(response.status);
            return response.status == 408 || response.status == 429 || response.status >= 500 ? Outcome::Retry : Outcome::Refused;
        case Result::Refused: failure = response.error; return Outcome::Refused;
        default: failure = response.error; return Outcome::Retry;
    }
}

void NetworkSink::Deliver(const std::vector<AnalyticsEvent>& batch, const DeliveryDeadline& deadline) {
    if (batch.empty()) return;
    if (!session_.Usable()) {
        // Counted but not logged, as the constructor has already reported the unusable session.
        dropped_ += batch.size();
        return;
    }
    const std::string body = RequestBody(config_.appId, batch);
    std::string failure;
    for (int attempt = 1; attempt <= timings_.attempts; ++attempt) {
        if (deadline.Passed()) {
            failure = "the game was closing";
            break;
        }
        const Outcome outcome = Post(body, deadline, failure);
        if (outcome == Outcome::Delivered) {
            delivered_ += batch.size();
            return;
        }
        if (outcome == Outcome::Refused) break;
        if (attempt < timings_.attempts) {
            // The pause grows with each attempt: 500 ms, then 1000 ms by default. It is slept in
            // 10 ms steps so that a passed deadline ends it early.
            const auto pauseUntil = DeliveryDeadline::Clock::now() + timings_.retryPause * attempt;
            while (DeliveryDeadline::Clock::now() < pauseUntil && !deadline.Passed())
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    dropped_ += batch.size();
    Engine::Log::Warning("Analytics: dropped ", batch.size(), " events for ", config_.endpoint, " (", failure, "); ",
                         dropped_.load(), " dropped in all");
}

}  // namespace Kinetra::Analytics
