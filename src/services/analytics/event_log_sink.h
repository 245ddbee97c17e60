// The default analytics sink: one JSON line per event in <data>/analytics/events.jsonl, appended.
// At 1 MiB the file moves to events.1.jsonl (older ones shift to .2, .3, .4; the fifth is deleted), so
// the log never holds more than about 5 MiB.
#pragma once

#include <cstddef>
#include <filesystem>

#include "services/analytics/analytics_sink.h"

namespace Kinetra::Analytics {

class EventLogSink : public IAnalyticsSink {
public:
    static constexpr std::size_t RotateAtBytes = 1024 * 1024;
    static constexpr int KeptFiles = 4;
    static constexpr const char* FileName = "events.jsonl";

    explicit EventLogSink(std::filesystem::path folder, std::size_t rotateAtBytes = RotateAtBytes);
    void Deliver(const std::vector<AnalyticsEvent>& batch, const DeliveryDeadline& deadline) override;

    // events.jsonl, or events.N.jsonl for the N-th older file.
    static std::filesystem::path FilePath(const std::filesystem::path& folder, int generation = 0);

private:
    void Rotate();

    std::filesystem::path folder_;
    std::size_t rotateAtBytes_;
    bool reportedFailure_ = false;
};

}  // namespace Kinetra::Analytics
