// Range queries over the tracks and the guarded handler calls.
#include "engine/audio/event_dispatcher.h"

#include <algorithm>
#include <exception>

#include "engine/log.h"

namespace Engine::Audio {

// Keeps handlers by track name and, for a frame's sample range, calls those whose events fall in
// it. Registration and SetChoreography both go through Resolve, which caches a raw track pointer
// that Dispatch then searches, so a choreography must be replaced here before it is destroyed.
// Handlers may call back into this object while Dispatch runs: removals are only marked, additions
// lie past the count taken at the start, and a generation counter tells that the tracks were
// swapped.
EventHandlerToken EventDispatcher::AddPlainHandler(std::string trackName, PlainEventHandler handler) {
    auto registration = std::make_unique<Registration>();
    registration->token = nextToken_++;
    registration->trackName = std::move(trackName);
    registration->plain = std::move(handler);
    Resolve(*registration);
    registrations_.push_back(std::move(registration));
    return registrations_.back()->token;
}

EventHandlerToken EventDispatcher::AddTimedHandler(std::string trackName, TimedEventHandler handler) {
    auto registration = std::make_unique<Registration>();
    registration->token = nextToken_++;
    registration->trackName = std::move(trackName);
    registration->timed = std::move(handler);
    Resolve(*registration);
    registrations_.push_back(std::move(registration));
    return registrations_.back()->token;
}

void EventDispatcher::RemoveHandler(EventHandlerToken token) {
    for (auto& registration : registrations_) {
        if (registration->token == token) registration->removed = true;
    }
    // Erasing during a dispatch would destroy the handler that is running and shift the indices
    // Dispatch walks, so Dispatch itself erases the marked entries when it ends.
    if (!dispatching_) std::erase_if(registrations_, [](const auto& registration) { return registration->removed; });
}

std::size_t EventDispatcher::HandlerCount() const {
    return static_cast<std::size_t>(std::count_if(registrations_.begin(), registrations_.end(),
                                                  [](const auto& registration) { return !registration->removed; }));
}

void EventDispatcher::SetChoreography(const Choreography* choreography) {
    choreography_ = choreography;
    // Counting calls instead of comparing pointers also notices a new choreography that happens to
    // sit at the old address.
    ++choreographyGeneration_;
    for (auto& registration : registrations_) Resolve(*registration);
}

void EventDispatcher::Resolve(Registration& registration) const {
    registration.track = choreography_ ? choreography_->FindTrack(registration.trackName) : nullptr;
}

void EventDispatcher::Call(const Registration& registration, const TrackEvent& event, std::int64_t currentSample,
                           std::int64_t sampleDelta, float timeSlice) const {
    try {
        if (registration.plain) registration.plain(event);
        else registration.timed(event, currentSample, sampleDelta, timeSlice);
    } catch (const std::exception& error) {
        Log::Error("Event handler of track \"", registration.trackName, "\" failed at sample ", event.StartSample(), ": ",
                   error.what());
    } catch (...) {
        Log::Error("Event handler of track \"", registration.trackName, "\" failed at sample ", event.StartSample(),
                   ": unknown exception");
    }
}

void EventDispatcher::Dispatch(std::int64_t previousSample, std::int64_t currentSample, std::int64_t sampleDelta,
                               float timeSlice) {
    if (currentSample <= previousSample) return;
    dispatching_ = true;
    const std::uint64_t generation = choreographyGeneration_;
    // A handler that loads another choreography ends this frame's dispatch: the old events are gone.
    const auto stillCurrent = [&] { return generation == choreographyGeneration_; };
    const std::size_t count = registrations_.size();
    for (std::size_t index = 0; index < count && stillCurrent(); ++index) {
        // The reference stays good when a handler registers another one and the vector
        // reallocates, because each Registration has its own heap allocation.
        const Registration& registration = *registrations_[index];
        if (registration.removed || !registration.track) continue;
        const EventTrack& track = *registration.track;
        const std::size_t endIndex = track.CountStartingAtOrBefore(currentSample);
        if (registration.plain) {
            // With starts 100, 200, 200, 300 and the range (100, 200] the two counts are 1 and 3,
            // so events 1 and 2 fire. An event at sample 0 needs a negative previousSample.
            for (std::size_t event = track.CountStartingAtOrBefore(previousSample); event < endIndex; ++event) {
                Call(registration, track.Event(event), currentSample, sampleDelta, timeSlice);
                if (registration.removed || !stillCurrent()) break;
            }
        } else {
            for (std::size_t event = track.FirstEndingAfter(previousSample); event < endIndex; ++event) {
                // The search only rules out a leading run of ended events. With ends 10, 50, 20
                // and previousSample 30 it returns 1, so event 2 has to be skipped here.
                if (track.Event(event).EndSample() <= previousSample) continue;
                Call(registration, track.Event(event), currentSample, sampleDelta, timeSlice);
                if (registration.removed || !stillCurrent()) break;
            }
        }
    }
    dispatching_ = false;
    std::erase_if(registrations_, [](const auto& registration) { return registration->removed; });
}

}  // namespace Engine::Audio
