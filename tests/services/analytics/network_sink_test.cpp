// The service sink against a loopback HTTPS server (Python's ssl, a certificate made here with openssl).
#include "services/analytics/network_sink.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "services/analytics/analytics.h"
#include "services/analytics/analytics_api_config.h"
#include "services/analytics/event_log_sink.h"
#include "support/loopback_https_server.h"
#include "support/temporary_folder.h"

namespace {

using namespace Kinetra::Analytics;
using Kinetra::AnalyticsApiConfig;

// A distinctive value, so a plain text search of bodies, log lines and the event file shows
// whether the key went anywhere but its header.
constexpr const char* Key = "sk-test-5f0c9d1e7a3b";

// Runs the test server in the test's folder and reads back the requests it logged, one JSON object
// per line. The mode picks its behaviour: ok, fail500, redirect or silent.
class HttpsServer {
public:
    HttpsServer(const std::filesystem::path& folder, const std::string& mode)
        : folder_(folder), server_(folder, KINETRA_HTTPS_TEST_SERVER, {"--log", Log().string(), "--mode", mode}) {}
    bool Ready() const { return server_.Ready(); }
    std::string Endpoint() const { return server_.BaseUrl() + "/v1/events"; }
    std::filesystem::path Certificate() const { return server_.Certificate(); }
    std::filesystem::path Log() const { return folder_ / "requests.jsonl"; }
    // Reads the log again on each call, so call it after Deliver has returned. A log that does not
    // exist gives an empty list, which counts as no requests seen.
    std::vector<nlohmann::json> Requests() const {
        std::vector<nlohmann::json> requests;
        std::ifstream file(Log());
        for (std::string line; std::getline(file, line);) requests.push_back(nlohmann::json::parse(line));
        return requests;
    }

private:
    // Has to stay declared before server_: members are initialised in declaration order, and the
    // server's arguments call Log(), which reads folder_.
    std::filesystem::path folder_;
    KinetraTesting::LoopbackHttpsServer server_;
};

AnalyticsApiConfig ConfigFor(const HttpsServer& server) {
    AnalyticsApiConfig config;
    config.endpoint = server.Endpoint();
    config.apiKey = Key;
    config.appId = 42;
    // The certificate is made for the test, so the client must be told to trust it. The failure
    // test clears this field to get a connection that is refused.
    config.caFile = server.Certificate().string();
    return config;
}

const std::vector<AnalyticsEvent> Batch = {{"2026-12-25T04:00:00Z", "game.start", {{"sessionId", "s"}, {"gameId", "g"}}},
                                           {"2026-12-25T04:00:01Z", "game.end", {{"sessionId", "s"}, {"gameId", "g"}}}};

// Short limits keep the failing cases quick. The final 3 counts tries in all, not repeats after
// the first: the server error row sees exactly three requests.
constexpr NetworkSinkTimings Quick{std::chrono::milliseconds(2000), std::chrono::milliseconds(3000), std::chrono::milliseconds(20), 3};

TEST(NetworkSink, PostsTheBatchWithTheKeyOnlyInAHeader) {
    KinetraTesting::TemporaryFolder folder("https-ok");
    HttpsServer server(folder.Path(), "ok");
    ASSERT_TRUE(server.Ready());
    Engine::LogCapture log;
    NetworkSink sink(ConfigFor(server), Quick);
    DeliveryDeadline none;
    sink.Deliver(Batch, none);
    EXPECT_EQ(sink.DeliveredEvents(), 2u);
    const auto requests = server.Requests();
    // Two events make one request, since a batch is sent whole.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]["path"], "/v1/events");
    EXPECT_EQ(requests[0]["headers"]["X-Api-Key"], Key);
    EXPECT_EQ(requests[0]["headers"]["Content-Type"], "application/json");
    // Both sides are parsed first, so this compares content and not spacing or key order.
    EXPECT_EQ(nlohmann::json::parse(requests[0]["body"].get<std::string>()),
              nlohmann::json::parse(NetworkSink::RequestBody(42, Batch)));
    EXPECT_EQ(NetworkSink::RequestBody(42, Batch).find(Key), std::string::npos);
    // Pins the exact opening of the text, 23 characters long: appId comes first, as a bare number,
    // and then the list of events.
    EXPECT_EQ(NetworkSink::RequestBody(42, Batch).substr(0, 23), R"({"appId":42,"events":[{)");
    for (const auto& line : log.Lines()) EXPECT_EQ(line.text.find(Key), std::string::npos) << line.text;
}

TEST(NetworkSink, FailuresAreRetriedThenDroppedAndCounted) {
    struct Row {
        const char* name;
        const char* mode;
        bool trustCertificate;
        std::size_t requestsSeen;
    };
    // The requests seen tell the cases apart. An error answer is tried three times, a redirect
    // ends after one request, and an untrusted certificate stops the connection before any request
    // is sent.
    const Row rows[] = {
        {"server error", "fail500", true, 3},
        {"redirect to http", "redirect", true, 1},
        {"untrusted certificate", "ok", false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        KinetraTesting::TemporaryFolder folder("https-fail");
        HttpsServer server(folder.Path(), row.mode);
        ASSERT_TRUE(server.Ready());
        auto config = ConfigFor(server);
        if (!row.trustCertificate) config.caFile.clear();
        Engine::LogCapture log;
        NetworkSink sink(config, Quick);
        DeliveryDeadline none;
        sink.Deliver(Batch, none);
        EXPECT_EQ(sink.DeliveredEvents(), 0u);
        // Drops are counted in events, not in tries: the batch of two gives 2 even where the
        // server saw three requests.
        EXPECT_EQ(sink.DroppedEvents(), 2u);
        EXPECT_EQ(server.Requests().size(), row.requestsSeen);
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "dropped 2 events"));
        for (const auto& line : log.Lines()) EXPECT_EQ(line.text.find(Key), std::string::npos) << line.text;
    }
}

TEST(NetworkSink, PlainHttpIsNeverContacted) {
    AnalyticsApiConfig config;
    config.endpoint = "http://127.0.0.1:9/v1/events";
    config.apiKey = Key;
    NetworkSink sink(config, Quick);
    DeliveryDeadline none;
    // Capturing starts after the sink is built, so the message found below has to come from
    // Deliver.
    Engine::LogCapture log;
    sink.Deliver(Batch, none);
    EXPECT_EQ(sink.DroppedEvents(), 2u);
    EXPECT_TRUE(log.Contains("dropped 2 events"));
}

// A server that never answers holds up neither ReportEvent nor the end of the session beyond its budget.
TEST(NetworkSink, ASilentServerBlocksNeitherReportingNorExit) {
    KinetraTesting::TemporaryFolder folder("https-silent");
    HttpsServer server(folder.Path(), "silent");
    ASSERT_TRUE(server.Ready());
    // No fixture resets the process-wide session here, so the test does it itself, both now and at
    // its end.
    Analytics::ResetSessionForTesting();
    std::vector<std::unique_ptr<IAnalyticsSink>> sinks;
    // A file sink shares the session with the stuck network sink, to show that one sink's trouble
    // does not cost the other its events.
    sinks.push_back(std::make_unique<EventLogSink>(folder.Path() / "analytics"));
    // Quick is not used here: its limits of a few seconds could end the requests on their own and
    // hide a budget that was ignored.
    sinks.push_back(std::make_unique<NetworkSink>(
        ConfigFor(server), NetworkSinkTimings{std::chrono::milliseconds(60000), std::chrono::milliseconds(60000),
                                              std::chrono::milliseconds(20), 3}));
    Engine::LogCapture log;
    Analytics::StartSession(std::move(sinks));
    for (int event = 0; event < 50; ++event) Analytics::ReportEvent("game.start", {{"gameId", std::to_string(event)}});
    const auto closing = std::chrono::steady_clock::now();
    Analytics::EndSession(std::chrono::milliseconds(500));
    const auto closed = std::chrono::steady_clock::now() - closing;
    // The requests would wait a minute; the budget cuts them at half a second (generous margin here).
    EXPECT_LT(closed, std::chrono::seconds(10));
    std::ifstream events(EventLogSink::FilePath(folder.Path() / "analytics"));
    int lines = 0;
    for (std::string line; std::getline(events, line); ++lines) EXPECT_EQ(line.find(Key), std::string::npos);
    // 51 is the 50 reports plus the startup event.
    EXPECT_EQ(lines, 51) << "the local log got every event";
    for (const auto& line : log.Lines()) EXPECT_EQ(line.text.find(Key), std::string::npos) << line.text;
    Analytics::ResetSessionForTesting();
}

}  // namespace
