// Ordering and searching of a track's events.
#include "engine/audio/event_track.h"

#include <algorithm>

namespace Engine::Audio {

// Sorts a track's events once, then answers both range queries by binary search. Starts are
// ordered but ends need not be, so the constructor also builds a running maximum of the ends: 10,
// 50, 20 become 10, 50, 50. This must follow the sort, since both arrays share one indexing.
EventTrack::EventTrack(std::string name, std::vector<TrackEvent> events) : name_(std::move(name)), events_(std::move(events)) {
    std::stable_sort(events_.begin(), events_.end(),
                     [](const TrackEvent& a, const TrackEvent& b) { return a.StartSample() < b.StartSample(); });
    runningMaximumEnd_.reserve(events_.size());
    std::int32_t maximum = INT32_MIN;
    for (const TrackEvent& event : events_) {
        maximum = std::max(maximum, event.EndSample());
        runningMaximumEnd_.push_back(maximum);
    }
}

int EventTrack::IndexOf(const TrackEvent& event) const {
    // Identity goes by address, so an equal copy of an event gives -1.
    if (events_.empty() || &event < events_.data() || &event >= events_.data() + events_.size()) return -1;
    return static_cast<int>(&event - events_.data());
}

std::size_t EventTrack::FirstEndingAfter(std::int64_t sample) const {
    // For maxima 10, 50, 50, sample 30 gives 1 and sample 50 gives 3, the event count, meaning
    // none.
    const auto found = std::upper_bound(runningMaximumEnd_.begin(), runningMaximumEnd_.end(), sample,
                                        [](std::int64_t value, std::int32_t end) { return value < end; });
    return static_cast<std::size_t>(found - runningMaximumEnd_.begin());
}

std::size_t EventTrack::CountStartingAtOrBefore(std::int64_t sample) const {
    const auto found = std::upper_bound(events_.begin(), events_.end(), sample,
                                        [](std::int64_t value, const TrackEvent& event) { return value < event.StartSample(); });
    return static_cast<std::size_t>(found - events_.begin());
}

}  // namespace Engine::Audio
