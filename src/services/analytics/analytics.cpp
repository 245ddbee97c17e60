#include "services/analytics/analytics.h"

#include <deque>
#include <mutex>

#include "engine/data_folder.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "engine/reflection.h"
#include "services/analytics/analytics_api_config.h"
#include "services/analytics/analytics_event_keys.h"
#include "services/analytics/analytics_worker.h"
#include "services/analytics/event_log_sink.h"
#include "services/analytics/network_sink.h"
#include "toolkit/memory/guid.h"
#include "toolkit/sequencing/date_time.h"

namespace Kinetra::Analytics {
namespace {

enum class SessionState { NotStarted, Running, Ended };

// The process-wide session. ReportEvent may come from any thread, so it is guarded.
struct Session {
    std::mutex mutex;
    SessionState state = SessionState::NotStarted;
    std::deque<AnalyticsEvent> waiting;  // reported before the start
    std::uint64_t droppedWaiting = 0;
    std::unique_ptr<AnalyticsWorker> worker;
};

Session& TheSession() {
    static Session session;
    return session;
}

AnalyticsEvent MakeEvent(std::string_view eventName, const Metrics& additionalMetrics) {
    AnalyticsEvent event;
    event.time = Orvo::CommonToolkit::Sequencing::DateTime::UtcNow().ToRoundTripString();
    event.name = std::string(eventName);
    event.payload.reserve(additionalMetrics.size() + 1);
    event.payload.emplace_back(AnalyticsEventKeys::SESSION_ID_METRIC, Analytics::SessionId());
    for (const auto& entry : additionalMetrics) {
        if (entry.first == AnalyticsEventKeys::SESSION_ID_METRIC) {
            Engine::Log::Error("Analytics event \"", event.name, "\": \"sessionId\" is set by the session and cannot be given");
            continue;
        }
        event.payload.push_back(entry);
    }
    return event;
}

}  // namespace

const std::string& Analytics::SessionId() {
    static const std::string id = Orvo::CommonToolkit::MemoryManagement::Guid::NewGuid();
    return id;
}

Metrics Analytics::BuildDefaultMetrics() { return {{AnalyticsEventKeys::SESSION_ID_METRIC, SessionId()}}; }

void Analytics::ReportEvent(std::string_view eventName, const Metrics& additionalMetrics) {
    AnalyticsEvent event = MakeEvent(eventName, additionalMetrics);
    Session& session = TheSession();
    const std::lock_guard lock(session.mutex);
    switch (session.state) {
        case SessionState::Running: session.worker->Enqueue(std::move(event)); break;
        case SessionState::NotStarted:
            if (session.waiting.size() >= AnalyticsWorker::QueueCapacity) {
                session.waiting.pop_front();
                ++session.droppedWaiting;
            }
            session.waiting.push_back(std::move(event));
            break;
        case SessionState::Ended: break;
    }
}

void Analytics::StartSession(std::vector<std::unique_ptr<IAnalyticsSink>> sinks) {
    Session& session = TheSession();
    const std::lock_guard lock(session.mutex);
    if (session.state != SessionState::NotStarted) return;
    session.worker = std::make_unique<AnalyticsWorker>(std::move(sinks));
    session.state = SessionState::Running;
    session.worker->Enqueue(MakeEvent(AnalyticsEventKeys::STARTUP_EVENT, {}));
    for (auto& event : session.waiting) session.worker->Enqueue(std::move(event));
    session.waiting.clear();
    if (session.droppedWaiting > 0)
        Engine::Log::Warning("Analytics: ", session.droppedWaiting, " events reported before start-up were dropped");
}

void Analytics::StartSession(const std::filesystem::path& dataFolder) {
    const AnalyticsSettings settings = ResolveAnalyticsSettings(dataFolder, ProcessEnvironment);
    std::vector<std::unique_ptr<IAnalyticsSink>> sinks;
    if (settings.enabled) {
        // The event log belongs to the game that holds the data folder.
        if (Engine::DataFolder::SavingEnabled()) sinks.push_back(std::make_unique<EventLogSink>(dataFolder / "analytics"));
        if (settings.network) {
            Engine::Log::Info("Analytics: events also go to ", settings.network->endpoint);
            sinks.push_back(std::make_unique<NetworkSink>(*settings.network));
        }
    } else {
        Engine::Log::Info("Analytics are off (KINETRA_ANALYTICS)");
    }
    StartSession(std::move(sinks));
}

void Analytics::EndSession(std::chrono::milliseconds budget) {
    std::unique_ptr<AnalyticsWorker> worker;
    {
        Session& session = TheSession();
        const std::lock_guard lock(session.mutex);
        if (session.state == SessionState::Running) worker = std::move(session.worker);
        session.state = SessionState::Ended;
        session.waiting.clear();
    }
    // Outside the lock: a late ReportEvent only finds the session ended.
    if (worker) worker->Stop(budget);
}

bool Analytics::IsSessionRunning() {
    Session& session = TheSession();
    const std::lock_guard lock(session.mutex);
    return session.state == SessionState::Running;
}

std::uint64_t Analytics::DroppedEvents() {
    Session& session = TheSession();
    const std::lock_guard lock(session.mutex);
    return session.droppedWaiting + (session.worker ? session.worker->DroppedEvents() : 0);
}

void Analytics::ResetSessionForTesting() {
    EndSession();
    Session& session = TheSession();
    const std::lock_guard lock(session.mutex);
    session.state = SessionState::NotStarted;
    session.droppedWaiting = 0;
}

void Analytics::OnStart() {
    if (instance.Get() != this) return;
    sessionId = SessionId();
    StartSession(Engine::Paths::PersistentDataPath());
}

void Analytics::OnTeardown() {
    // A second instance destroys itself at creation; only the live one owns the session.
    if (instance.Get() == this) EndSession();
    SceneSingleton<Analytics>::OnTeardown();
}

void RegisterAnalyticsComponents() { Engine::ComponentRegistry::Instance().Register<Analytics>("Analytics"); }

}  // namespace Kinetra::Analytics
