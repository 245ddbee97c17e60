#include "services/analytics/network_sink.h"

#include <thread>

#include <curl/curl.h>
#include <nlohmann/json.hpp>

#include "engine/log.h"

namespace Kinetra::Analytics {
namespace {

struct GlobalCurl {
    GlobalCurl() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

std::size_t DiscardBody(char*, std::size_t size, std::size_t count, void*) { return size * count; }

// Aborts a transfer in progress once the closing deadline has passed.
int CheckDeadline(void* deadline, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const DeliveryDeadline*>(deadline)->Passed() ? 1 : 0;
}

}  // namespace

NetworkSink::NetworkSink(AnalyticsApiConfig config, NetworkSinkTimings timings)
    : config_(std::move(config)), timings_(timings) {
    static GlobalCurl global;
    curl_ = curl_easy_init();
    if (!curl_) Engine::Log::Error("Analytics: cannot start the HTTP client; events are not sent to a service");
}

NetworkSink::~NetworkSink() {
    if (curl_) curl_easy_cleanup(static_cast<CURL*>(curl_));
}

std::string NetworkSink::RequestBody(std::int32_t appId, const std::vector<AnalyticsEvent>& batch) {
    nlohmann::ordered_json body;
    body["appId"] = appId;
    body["events"] = nlohmann::ordered_json::array();
    for (const auto& event : batch) {
        nlohmann::ordered_json item;
        item["time"] = event.time;
        item["event"] = event.name;
        item["payload"] = nlohmann::ordered_json::object();
        for (const auto& [key, value] : event.payload) item["payload"][key] = value;
        body["events"].push_back(std::move(item));
    }
    return body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

NetworkSink::Outcome NetworkSink::Post(const std::string& body, const DeliveryDeadline& deadline, std::string& failure) {
    CURL* curl = static_cast<CURL*>(curl_);
    curl_easy_reset(curl);
    char errorText[CURL_ERROR_SIZE] = {};
    const std::string keyHeader = "X-Api-Key: " + config_.apiKey;
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    headers = curl_slist_append(headers, keyHeader.c_str());
    const auto timeout = deadline.Remaining(timings_.requestTimeout);
    curl_easy_setopt(curl, CURLOPT_URL, config_.endpoint.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 3L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!config_.caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, config_.caFile.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::min(timings_.connectTimeout, std::max(timeout, std::chrono::milliseconds(1))).count()));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max(timeout, std::chrono::milliseconds(1)).count()));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, DiscardBody);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, CheckDeadline);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &deadline);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    const CURLcode result = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
    curl_slist_free_all(headers);
    if (result != CURLE_OK) {
        // curl's own text names the host and the TLS or socket problem; it never sees the key in a URL.
        failure = errorText[0] ? errorText : curl_easy_strerror(result);
        return result == CURLE_UNSUPPORTED_PROTOCOL ? Outcome::Refused : Outcome::Retry;
    }
    if (status >= 200 && status < 300) return Outcome::Delivered;
    failure = "the service answered HTTP " + std::to_string(status);
    return status == 408 || status == 429 || status >= 500 ? Outcome::Retry : Outcome::Refused;
}

void NetworkSink::Deliver(const std::vector<AnalyticsEvent>& batch, const DeliveryDeadline& deadline) {
    if (batch.empty()) return;
    if (!curl_) {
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
