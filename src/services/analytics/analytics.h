// Analytics events: the process-wide session (one "sessionId" per run of the game) and its worker,
// and the `Analytics` component that starts them in the persistent scene and sends "kinetra.startup"
// first. ReportEvent may be called before that: such events wait and go out right behind
// "kinetra.startup". ReportEvent never does I/O or waits on the caller's thread. At teardown the
// queue is drained, the service given at most two seconds.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "services/analytics/analytics_event.h"
#include "services/analytics/analytics_sink.h"
#include "toolkit/memory/scene_singleton.h"

namespace Kinetra::Analytics {

class Analytics : public Orvo::CommonToolkit::MemoryManagement::SceneSingleton<Analytics> {
public:
    static constexpr bool KeepAcrossScenes = true;

    // Payload = {"sessionId": id}, then `additionalMetrics` in their order. A "sessionId" among them is
    // an error naming the event and is left out; the event keeps the real id.
    static void ReportEvent(std::string_view eventName, const Metrics& additionalMetrics = {});
    static Metrics BuildDefaultMetrics();

    // This run's id, a lower-case GUID made on first use.
    static const std::string& SessionId();

    // Starts the session: the sinks the settings ask for under `dataFolder` (see AnalyticsApiConfig),
    // then "kinetra.startup", then what was reported before. Later calls do nothing.
    static void StartSession(const std::filesystem::path& dataFolder);
    // The same with the given sinks (tests, tools).
    static void StartSession(std::vector<std::unique_ptr<IAnalyticsSink>> sinks);
    // Delivers what is queued and ends the worker; events reported later are dropped.
    static void EndSession(std::chrono::milliseconds budget = std::chrono::milliseconds(2000));
    static bool IsSessionRunning();
    // Events the full queue pushed out.
    static std::uint64_t DroppedEvents();

    // Tests only: forget a session that ended so another can start (the id stays).
    static void ResetSessionForTesting();

    std::string sessionId;

protected:
    void OnStart() override;
    void OnTeardown() override;
};

void RegisterAnalyticsComponents();

}  // namespace Kinetra::Analytics
