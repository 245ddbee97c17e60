// The dispatch rules: frames cover (previous, current]; plain handlers fire once per event start;
// timed handlers are called on every overlapping frame and the call at or past the end is the
// last one; handler failures stay contained.
#include "engine/audio/event_dispatcher.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <vector>

#include "engine/log.h"

namespace Engine::Audio {
namespace {

std::shared_ptr<const Choreography> MakeChoreography(std::vector<EventTrack> tracks) {
    return std::make_shared<const Choreography>(std::move(tracks), 48000, std::filesystem::path());
}

struct TimedCall {
    int frame = 0;
    std::int64_t sampleTime = 0;
};

// Frame ends: the song loads at -1 (so that sample 0 is inside the first frame), the first frame
// ends at `first`, later ones follow a repeating pattern of steps.
std::vector<std::int64_t> FrameEnds(std::int64_t first, const std::vector<std::int64_t>& steps, std::int64_t until) {
    std::vector<std::int64_t> ends{-1, first};
    for (std::size_t index = 0; ends.back() < until; ++index) ends.push_back(ends.back() + steps[index % steps.size()]);
    return ends;
}

TEST(EventDispatcher, FrameStepSweepKeepsTheDispatchRules) {
    // Spans of many lengths, touching and overlapping, including an instant one.
    const std::vector<TrackEvent> events = {{0, 0},         {1000, 3000},  {3000, 3000}, {3000, 3001},
                                            {3500, 9000},   {4000, 4100},  {10000, 10800}, {10800, 12000}};
    const auto choreography = MakeChoreography({EventTrack("Moves", events)});
    struct Sweep {
        const char* name;
        std::int64_t first;
        std::vector<std::int64_t> steps;
    };
    const std::vector<Sweep> sweeps = {
        {"steps of one sample", 0, {1}},
        {"smaller than the spans", 799, {799}},
        {"boundaries on the starts and ends", 1000, {2000}},
        {"boundaries on nearly every end", 100, {100}},
        {"equal to the long span", 0, {2000}},
        {"larger than every span", 6000, {6001}},
        {"jittery display", 801, {799, 803, 777, 1600, 1}},
    };
    for (const Sweep& sweep : sweeps) {
        SCOPED_TRACE(sweep.name);
        EventDispatcher dispatcher;
        dispatcher.SetChoreography(choreography.get());
        const EventTrack& track = *choreography->FindTrack("Moves");
        std::map<int, std::vector<TimedCall>> timedCalls;
        std::map<int, std::vector<int>> plainCalls;
        int frame = 0;
        dispatcher.AddTimedHandler("Moves", [&](const TrackEvent& event, std::int64_t sampleTime, std::int64_t, float) {
            timedCalls[track.IndexOf(event)].push_back({frame, sampleTime});
        });
        dispatcher.AddPlainHandler("Moves", [&](const TrackEvent& event) { plainCalls[track.IndexOf(event)].push_back(frame); });

        const std::vector<std::int64_t> ends = FrameEnds(sweep.first, sweep.steps, 14000);
        for (frame = 1; frame < static_cast<int>(ends.size()); ++frame) {
            dispatcher.Dispatch(ends[frame - 1], ends[frame], ends[frame] - ends[frame - 1], 0.0F);
        }

        for (int index = 0; index < static_cast<int>(events.size()); ++index) {
            const TrackEvent& event = track.Event(static_cast<std::size_t>(index));
            SCOPED_TRACE(testing::Message() << "event [" << event.StartSample() << ", " << event.EndSample() << "]");
            // The plain handler fires exactly once, on the frame whose range holds the start.
            ASSERT_EQ(plainCalls[index].size(), 1U);
            const int startFrame = plainCalls[index][0];
            EXPECT_LT(ends[startFrame - 1], event.StartSample());
            EXPECT_GE(ends[startFrame], event.StartSample());

            const std::vector<TimedCall>& calls = timedCalls[index];
            ASSERT_FALSE(calls.empty());
            EXPECT_EQ(calls.front().frame, startFrame) << "timed calls begin on the frame of the start";
            for (std::size_t call = 0; call < calls.size(); ++call) {
                EXPECT_EQ(calls[call].sampleTime, ends[calls[call].frame]) << "the current sample time is passed";
                if (call > 0) {
                    EXPECT_EQ(calls[call].frame, calls[call - 1].frame + 1) << "no overlapping frame is skipped";
                }
                const bool reachesEnd = calls[call].sampleTime >= event.EndSample();
                EXPECT_EQ(reachesEnd, call + 1 == calls.size()) << "only the last call carries a time at or past the end";
            }
        }
    }
}

TEST(EventDispatcher, PassesTheFrameDeltaAndSkipsEmptyRanges) {
    const auto choreography = MakeChoreography({EventTrack("Moves", {{100, 200}})});
    EventDispatcher dispatcher;
    dispatcher.SetChoreography(choreography.get());
    std::vector<std::pair<std::int64_t, float>> received;
    dispatcher.AddTimedHandler("Moves", [&](const TrackEvent&, std::int64_t, std::int64_t delta, float slice) {
        received.emplace_back(delta, slice);
    });
    dispatcher.Dispatch(50, 150, 100, 0.25F);
    dispatcher.Dispatch(150, 150, 0, 0.0F);  // a frame in which no time passed
    dispatcher.Dispatch(150, 140, -10, 0.0F);
    ASSERT_EQ(received.size(), 1U);
    EXPECT_EQ(received[0].first, 100);
    EXPECT_FLOAT_EQ(received[0].second, 0.25F);
}

TEST(EventDispatcher, HandlerThatThrowsIsLoggedAndTheOthersStillRun) {
    const auto choreography = MakeChoreography({EventTrack("GameInstructions", {{10, 10, "Start_CashGrab"}, {20, 20, "End_CashGrab"}})});
    EventDispatcher dispatcher;
    dispatcher.SetChoreography(choreography.get());
    const LogCapture log;
    std::vector<std::string> seen;
    dispatcher.AddPlainHandler("GameInstructions", [&](const TrackEvent& event) {
        if (event.Text() == "Start_CashGrab") throw std::runtime_error("confetti missing");
        seen.push_back("first " + event.Text());
    });
    dispatcher.AddPlainHandler("GameInstructions", [&](const TrackEvent&) { throw 42; });
    dispatcher.AddPlainHandler("GameInstructions", [&](const TrackEvent& event) { seen.push_back("third " + event.Text()); });
    dispatcher.Dispatch(0, 30, 30, 0.0F);
    EXPECT_EQ(seen, (std::vector<std::string>{"first End_CashGrab", "third Start_CashGrab", "third End_CashGrab"}));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "confetti missing"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "\"GameInstructions\""));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "unknown exception"));
}

TEST(EventDispatcher, HandlersAreKeptByNameAcrossChoreographies) {
    const auto first = MakeChoreography({EventTrack("BeatPulse", {{100, 100}, {200, 200}})});
    const auto second = MakeChoreography({EventTrack("BeatPulse", {{150, 150}}), EventTrack("SongSections", {{0, 500, "Intro"}})});
    EventDispatcher dispatcher;
    int beats = 0;
    int unknownTrackCalls = 0;
    dispatcher.AddPlainHandler("BeatPulse", [&](const TrackEvent&) { ++beats; });
    dispatcher.AddPlainHandler("NoSuchTrack", [&](const TrackEvent&) { ++unknownTrackCalls; });
    dispatcher.Dispatch(0, 1000, 1000, 0.0F);
    EXPECT_EQ(beats, 0) << "nothing before a choreography";

    dispatcher.SetChoreography(first.get());
    dispatcher.Dispatch(0, 1000, 1000, 0.0F);
    EXPECT_EQ(beats, 2);
    dispatcher.SetChoreography(second.get());
    dispatcher.Dispatch(0, 1000, 1000, 0.0F);
    EXPECT_EQ(beats, 3);
    EXPECT_EQ(unknownTrackCalls, 0);
    EXPECT_EQ(dispatcher.HandlerCount(), 2U);
}

TEST(EventDispatcher, ChangesDuringADispatchTakeEffectSafely) {
    const auto choreography = MakeChoreography({EventTrack("T", {{10, 10}, {20, 20}, {30, 30}})});
    const auto other = MakeChoreography({EventTrack("T", {{5, 5}})});
    EventDispatcher dispatcher;
    dispatcher.SetChoreography(choreography.get());
    std::vector<std::string> calls;
    EventHandlerToken second = 0;
    dispatcher.AddPlainHandler("T", [&](const TrackEvent& event) {
        calls.push_back("first " + std::to_string(event.StartSample()));
        if (event.StartSample() == 10) {
            dispatcher.RemoveHandler(second);
            dispatcher.AddPlainHandler("T", [&](const TrackEvent& late) { calls.push_back("added " + std::to_string(late.StartSample())); });
        }
    });
    second = dispatcher.AddPlainHandler("T", [&](const TrackEvent&) { calls.push_back("removed one"); });
    dispatcher.Dispatch(0, 15, 15, 0.0F);
    EXPECT_EQ(calls, (std::vector<std::string>{"first 10"}));
    EXPECT_EQ(dispatcher.HandlerCount(), 2U);

    calls.clear();
    dispatcher.Dispatch(15, 25, 10, 0.0F);
    EXPECT_EQ(calls, (std::vector<std::string>{"first 20", "added 20"}));

    // A handler that swaps the choreography ends the frame: the old events are not visited again.
    calls.clear();
    int swaps = 0;
    dispatcher.AddPlainHandler("T", [&](const TrackEvent&) {
        ++swaps;
        dispatcher.SetChoreography(other.get());
    });
    dispatcher.Dispatch(25, 40, 15, 0.0F);
    EXPECT_EQ(calls, (std::vector<std::string>{"first 30", "added 30"}));
    EXPECT_EQ(swaps, 1);
    dispatcher.Dispatch(0, 10, 10, 0.0F);
    EXPECT_EQ(calls.back(), "added 5");
}

}  // namespace
}  // namespace Engine::Audio
