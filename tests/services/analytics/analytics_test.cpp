/*
 * Follows analytics events from a report to what reaches a sink: the session that stamps and
 * orders them, the worker's bounded queue and the rotating log file. The session belongs to the
 * whole process, so the fixture resets it before and after its tests. The recording sink shares a
 * mutex-guarded state with the test, which can therefore still read the events after the session
 * has taken the sink over. Reading has to wait until the session has ended or the worker has
 * stopped. One test runs a probe program twice, because session ids have to be compared between
 * processes.
 */
#include "services/analytics/analytics.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "services/analytics/analytics_event_keys.h"
#include "services/analytics/analytics_worker.h"
#include "services/analytics/event_log_sink.h"
#include "support/recording_analytics_sink.h"
#include "support/temporary_folder.h"
#include "toolkit/memory/guid.h"

namespace {

using namespace Kinetra::Analytics;
using KinetraTesting::RecordingAnalyticsSink;

// Keeps payload order, so a comparison checks where the keys stand as well as that they are there.
std::vector<std::string> Keys(const AnalyticsEvent& event) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : event.payload) keys.push_back(key);
    return keys;
}

std::vector<std::string> Lines(const std::filesystem::path& path) {
    std::ifstream stream(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

class AnalyticsSessionTest : public ::testing::Test {
protected:
    void SetUp() override { Analytics::ResetSessionForTesting(); }
    void TearDown() override { Analytics::ResetSessionForTesting(); }
    void Start() {
        std::vector<std::unique_ptr<IAnalyticsSink>> sinks;
        sinks.push_back(std::make_unique<RecordingAnalyticsSink>(recorded));
        Analytics::StartSession(std::move(sinks));
    }
    // Ends the session first so that queued events have reached the sink before they are read.
    // Call it last in a test, as later reports are not queued. The list is copied while the lock
    // is held.
    std::vector<AnalyticsEvent> Delivered() {
        Analytics::EndSession();
        const std::lock_guard lock(recorded->mutex);
        return recorded->events;
    }
    // StartSession takes the sink itself by unique_ptr, so this shared state is all the test keeps
    // to read from after the move.
    std::shared_ptr<RecordingAnalyticsSink::Shared> recorded = std::make_shared<RecordingAnalyticsSink::Shared>();
};

TEST_F(AnalyticsSessionTest, StartupGoesFirstAndEarlierEventsQueueBehindIt) {
    // Reported before a session exists, so it has to wait and then follow the startup event. Three
    // events arrive for two reports.
    Analytics::ReportEvent(AnalyticsEventKeys::CREATE_PROFILE_EVENT, {{"profileId", "p"}, {"isUserPhoto", "True"}});
    Start();
    Analytics::ReportEvent(AnalyticsEventKeys::GAME_START_EVENT,
                           {{"gameId", "g"}, {"gameMode", "Solo"}, {"bodyMode", "FullBody"}, {"songName", "Neon Step"}});
    const auto events = Delivered();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].name, "kinetra.startup");
    EXPECT_EQ(Keys(events[0]), std::vector<std::string>{"sessionId"});
    EXPECT_EQ(events[1].name, "profile.create");
    EXPECT_EQ(events[2].name, "game.start");
    EXPECT_EQ(Keys(events[2]), (std::vector<std::string>{"sessionId", "gameId", "gameMode", "bodyMode", "songName"}));
    for (const auto& event : events) {
        EXPECT_EQ(event.payload[0].second, Analytics::SessionId());
        // A final Z marks the time as UTC in ISO 8601.
        EXPECT_EQ(event.time.back(), 'Z') << event.time;
    }
    EXPECT_TRUE(Orvo::CommonToolkit::MemoryManagement::Guid::IsPlainGuid(Analytics::SessionId()));
    EXPECT_EQ(Analytics::BuildDefaultMetrics(), (Metrics{{"sessionId", Analytics::SessionId()}}));
}

TEST_F(AnalyticsSessionTest, AGivenSessionIdIsAnErrorAndTheEventKeepsTheRealOne) {
    Start();
    Engine::LogCapture log;
    Analytics::ReportEvent("video.save", {{"songName", "Neon Step"}, {"sessionId", "forged"}, {"gameId", "g"}});
    const auto events = Delivered();
    ASSERT_EQ(events.size(), 2u);
    // The given sessionId is taken out and not overwritten in place: the real one leads, and
    // songName and gameId keep their order. Index 0 is the startup event.
    EXPECT_EQ(events[1].payload, (Metrics{{"sessionId", Analytics::SessionId()}, {"songName", "Neon Step"}, {"gameId", "g"}}));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "\"video.save\""));
}

TEST_F(AnalyticsSessionTest, NothingIsQueuedAfterTheEnd) {
    Start();
    Analytics::EndSession();
    Analytics::ReportEvent("game.end");
    // The one event is the startup. Delivered ends the session a second time here, which must
    // change nothing.
    EXPECT_EQ(Delivered().size(), 1u);
}

TEST(AnalyticsSessionIds, OnePerProcessAndANewOneInTheNext) {
    KinetraTesting::TemporaryFolder data("analytics-probe");
    for (int run = 0; run < 2; ++run) {
        const std::string command = std::string(KINETRA_ANALYTICS_PROBE) + " '" + data.Path().string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    const auto lines = Lines(EventLogSink::FilePath(data.Path() / "analytics"));
    ASSERT_EQ(lines.size(), 4u);
    std::vector<std::string> sessions;
    for (const auto& line : lines) {
        const auto event = nlohmann::json::parse(line);
        sessions.push_back(event["payload"]["sessionId"]);
    }
    EXPECT_EQ(nlohmann::json::parse(lines[0])["event"], "kinetra.startup");
    EXPECT_EQ(nlohmann::json::parse(lines[2])["event"], "kinetra.startup");
    EXPECT_EQ(sessions[0], sessions[1]);
    EXPECT_EQ(sessions[2], sessions[3]);
    EXPECT_NE(sessions[0], sessions[2]);
}

// The number in the payload lets a test tell which events were dropped and in what order the
// others came.
AnalyticsEvent Numbered(int number) { return {"2026-12-25T04:00:00Z", "event", {{"number", std::to_string(number)}}}; }

TEST(AnalyticsWorkerQueue, AFullQueueDropsTheOldestAndCountsThem) {
    auto recorded = std::make_shared<RecordingAnalyticsSink::Shared>();
    // While hold is set the sink does not return, so nothing leaves the queue as it fills and the
    // dropped count is exact.
    recorded->hold = true;
    std::vector<std::unique_ptr<IAnalyticsSink>> sinks;
    sinks.push_back(std::make_unique<RecordingAnalyticsSink>(recorded));
    Engine::LogCapture log;
    AnalyticsWorker worker(std::move(sinks));
    // The first event holds the worker inside the sink; the next 1,500 meet a full queue.
    worker.Enqueue(Numbered(0));
    {
        // Once holding is set, event 0 has left the queue. Filling it any sooner could count event
        // 0 among the queued ones and shift the numbers below by one.
        std::unique_lock lock(recorded->mutex);
        recorded->changed.wait(lock, [&] { return recorded->holding; });
    }
    for (int number = 1; number <= 1500; ++number) worker.Enqueue(Numbered(number));
    // 1,500 events meet room for 1,000, so numbers 1 to 500 go and 501 to 1500 stay.
    EXPECT_EQ(worker.DroppedEvents(), 500u);
    {
        const std::lock_guard lock(recorded->mutex);
        recorded->hold = false;
    }
    recorded->changed.notify_all();
    worker.Stop();
    // Read without the lock, which relies on Stop having ended the deliveries. 1,001 is event 0
    // plus the 1,000 that were kept.
    ASSERT_EQ(recorded->events.size(), 1001u);
    EXPECT_EQ(recorded->events[0].payload[0].second, "0");
    for (int index = 1; index <= 1000; ++index)
        ASSERT_EQ(recorded->events[static_cast<std::size_t>(index)].payload[0].second, std::to_string(500 + index));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "500 oldest events dropped"));
}

TEST(AnalyticsEventLog, OneJsonLinePerEventRotatedAndBounded) {
    KinetraTesting::TemporaryFolder folder("event-log");
    const AnalyticsEvent sample{"2026-12-25T04:00:00.5Z", "game.end", {{"sessionId", "s"}, {"gameId", "g"}, {"songName", "Ünïcode"}}};
    EXPECT_EQ(sample.ToJson(),
              R"({"time":"2026-12-25T04:00:00.5Z","event":"game.end","payload":{"sessionId":"s","gameId":"g","songName":"Ünïcode"}})");
    // Each line is a little over 70 bytes, so 120 events come to nearly nine times the 1,000-byte
    // limit and force repeated rotation.
    EventLogSink sink(folder.Path(), 1000);
    DeliveryDeadline none;
    for (int batch = 0; batch < 60; ++batch) sink.Deliver({Numbered(batch * 2), Numbered(batch * 2 + 1)}, none);
    for (int generation = 0; generation <= EventLogSink::KeptFiles; ++generation) {
        SCOPED_TRACE(generation);
        const auto path = EventLogSink::FilePath(folder.Path(), generation);
        ASSERT_TRUE(std::filesystem::exists(path));
        EXPECT_LE(std::filesystem::file_size(path), 1000u);
        for (const auto& line : Lines(path)) EXPECT_NO_THROW(nlohmann::json::parse(line)) << line;
    }
    // One generation past the kept ones must not exist, which shows that old files are removed and
    // do not pile up.
    EXPECT_FALSE(std::filesystem::exists(EventLogSink::FilePath(folder.Path(), EventLogSink::KeptFiles + 1)));
    const auto newest = Lines(EventLogSink::FilePath(folder.Path()));
    EXPECT_EQ(nlohmann::json::parse(newest.back())["payload"]["number"], "119");
    const auto older = Lines(EventLogSink::FilePath(folder.Path(), 1));
    EXPECT_EQ(std::stoi(nlohmann::json::parse(older.back())["payload"]["number"].get<std::string>()) + 1,
              std::stoi(nlohmann::json::parse(newest.front())["payload"]["number"].get<std::string>()))
        << "no event lost between files";
}

}  // namespace
