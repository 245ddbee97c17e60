// Calls the handlers of choreography tracks for one frame of song time. Pure logic, no audio:
// the music event player feeds it the frame's sample range.
//
// The rules (a frame covers the song samples (previous, current]):
//  - A plain handler fires once for each event of its track whose start sample lies in the range.
//  - A timed handler is called once on every frame whose range overlaps the event's span
//    [start, end], that is start <= current and end > previous, with the current sample time.
//    The call whose time is at or past the end sample is therefore the last one for that span:
//    the next frame begins at that time, and no later frame touches the span again.
//  - Within a frame handlers run in registration order, each over its track's events in index
//    order. A handler that throws is caught and logged; the other handlers and events still run.
//  - Handlers are registered by track name and outlive choreographies: a newly loaded
//    choreography is matched by name again. A name without a track simply never fires.
//  - A handler registered during a dispatch runs from the next frame on; one removed during a
//    dispatch is not called again.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/choreography.h"

namespace Engine::Audio {

using PlainEventHandler = std::function<void(const TrackEvent& event)>;
// sampleTime: the frame's current sample; sampleDelta: samples since the previous frame;
// timeSlice: that delta in seconds.
using TimedEventHandler =
    std::function<void(const TrackEvent& event, std::int64_t sampleTime, std::int64_t sampleDelta, float timeSlice)>;

// Names one registration; 0 is never handed out.
using EventHandlerToken = std::uint64_t;

class EventDispatcher {
public:
    EventHandlerToken AddPlainHandler(std::string trackName, PlainEventHandler handler);
    EventHandlerToken AddTimedHandler(std::string trackName, TimedEventHandler handler);
    // Unknown or already removed tokens are ignored.
    void RemoveHandler(EventHandlerToken token);
    std::size_t HandlerCount() const;

    // Matches the handlers to the tracks of a choreography (nullptr: none). The choreography must
    // outlive its use here. Called from a handler, it ends the running dispatch.
    void SetChoreography(const Choreography* choreography);

    // Runs the handlers for the frame (previousSample, currentSample]; nothing when the range is empty.
    void Dispatch(std::int64_t previousSample, std::int64_t currentSample, std::int64_t sampleDelta, float timeSlice);

private:
    struct Registration {
        EventHandlerToken token = 0;
        std::string trackName;
        PlainEventHandler plain;
        TimedEventHandler timed;
        const EventTrack* track = nullptr;
        bool removed = false;
    };

    void Resolve(Registration& registration) const;
    void Call(const Registration& registration, const TrackEvent& event, std::int64_t currentSample, std::int64_t sampleDelta,
              float timeSlice) const;

    std::vector<std::unique_ptr<Registration>> registrations_;
    const Choreography* choreography_ = nullptr;
    std::uint64_t choreographyGeneration_ = 0;
    EventHandlerToken nextToken_ = 1;
    bool dispatching_ = false;
};

}  // namespace Engine::Audio
