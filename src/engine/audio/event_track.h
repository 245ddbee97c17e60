// A named track of a choreography: its events in order of start sample. An event's index is its
// position in that order; it is unique within the track and stable while the track lives.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "engine/audio/track_event.h"

namespace Engine::Audio {

class EventTrack {
public:
    EventTrack() = default;
    // Sorts the events by start sample (ties keep their given order).
    EventTrack(std::string name, std::vector<TrackEvent> events);

    const std::string& Name() const { return name_; }
    std::span<const TrackEvent> Events() const { return events_; }
    std::size_t EventCount() const { return events_.size(); }
    const TrackEvent& Event(std::size_t index) const { return events_.at(index); }
    // The index of an event of this track; -1 for an event that is not one of this track's own.
    int IndexOf(const TrackEvent& event) const;

    // The first event whose span could reach past `sample`: every event before it ends at or
    // before it. For the dispatcher's search, O(log n).
    std::size_t FirstEndingAfter(std::int64_t sample) const;
    // The number of events that start at or before `sample`.
    std::size_t CountStartingAtOrBefore(std::int64_t sample) const;

private:
    std::string name_;
    std::vector<TrackEvent> events_;
    // The largest end sample among events [0, i]; non-decreasing, so it can be searched.
    std::vector<std::int32_t> runningMaximumEnd_;
};

}  // namespace Engine::Audio
