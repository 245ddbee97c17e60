// One analytics event as it travels from ReportEvent to the sinks: when (UTC), its name and its flat
// string payload in insertion order ("sessionId" first).
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace Kinetra::Analytics {

using Metrics = std::vector<std::pair<std::string, std::string>>;

struct AnalyticsEvent {
    std::string time;  // "2026-12-25T04:30:00.1234567Z"
    std::string name;
    Metrics payload;

    // {"time":…,"event":…,"payload":{…}}, one line, keys in payload order.
    std::string ToJson() const;
};

}  // namespace Kinetra::Analytics
