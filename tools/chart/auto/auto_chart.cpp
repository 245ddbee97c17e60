/*
 * Turns a music analysis into a complete choreography: beat pulses, sections, game instructions
 * and twelve move tracks. ChartMusic first fixes the range of beats that may carry moves, then
 * PlanPhases spreads the game phases and recording windows over the sections. A TrackCharter walks
 * the beats once for each track setting, with a seed of its own, and player 2's tracks are
 * mirrored copies of player 1's. The instructions come after the moves because the end of the game
 * depends on when the last move resolves. Times are seconds in the analysis and samples in the
 * result.
 */
#include "auto_chart.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <vector>

#include "engine/audio/track_event.h"
#include "gameplay/data/choreography_lint.h"
#include "gameplay/data/move_data.h"
#include "gameplay/data/track_names.h"

namespace Kinetra::Charting {
namespace {

using Gameplay::MoveType;
using Gameplay::Data::GridPosition;
using Gameplay::Data::MoveData;
using Gameplay::Data::PoseSubspotData;
using Gameplay::Data::UIPointType;
using Names = Gameplay::Data::GlobalEventTrackNames;
using Instructions = Gameplay::Data::GlobalGameInstructionEventNames;

constexpr int Rate = Engine::Audio::Choreography::DefaultSampleRate;
constexpr UIPointType LeftHand = UIPointType::LeftHand, RightHand = UIPointType::RightHand, LeftFoot = UIPointType::LeftFoot,
                      RightFoot = UIPointType::RightFoot;

// Lifespans (ms): a touch is held a second and needs time to reach; poses gather several limbs.
constexpr float TouchLifespan = 2200, ClapLifespan = 2200, SwipeLifespan = 3000, PoseLifespan = 3400, BonusLifespan = 1800;

std::int64_t SampleAt(double seconds) { return static_cast<std::int64_t>(std::llround(seconds * Rate)); }

// A seeded choice that gives the same picks on every platform.
class Dice {
public:
    explicit Dice(std::uint64_t seed) : engine_(seed) {}
    // Takes the remainder directly because the standard fixes the output of mt19937_64 but not the
    // algorithm of its distributions. A count of zero or less is treated as 1 and yields 0, and
    // still uses up a draw.
    int Below(int count) { return static_cast<int>(engine_() % static_cast<std::uint64_t>(std::max(1, count))); }
    template <typename T, std::size_t N>
    T Pick(const std::array<T, N>& options) { return options[static_cast<std::size_t>(Below(static_cast<int>(N)))]; }

private:
    std::mt19937_64 engine_;
};

struct Move {
    MoveData data;
    std::vector<UIPointType> limbs;  // the limbs it holds while alive
};

// MirrorMove reads this text back through ParseSwipePayload, so the keys must stay the ones that
// parser expects.
std::string SwipePayloadText(GridPosition end, bool curved, bool counterClockwise) {
    return nlohmann::json{{"endPosition", {{"x", end.x}, {"y", end.y}}}, {"isCurvedSwipe", curved}, {"isCounterClockwise", counterClockwise}}
        .dump();
}

std::string PosePayloadText(const std::vector<PoseSubspotData>& spots) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& spot : spots)
        list.push_back({{"limb", static_cast<int>(spot.limb)}, {"position", {{"x", spot.position.x}, {"y", spot.position.y}}}});
    return nlohmann::json{{"subSpots", list}}.dump();
}

bool IsLeft(UIPointType limb) { return limb == LeftHand || limb == LeftFoot; }

// Figures. Left limbs work the left half of the grid and right limbs the right half; hands in rows
// 0..3, feet in rows 4 and 5.
Move Touch(Dice& dice, UIPointType limb, float lifespan = TouchLifespan) {
    // Never where a figure standing still rests that limb, or standing scores: hands rest on (1, 3)
    // and (4, 3), feet on (2, 5), (3, 5) and (4, 5).
    if (limb == LeftHand || limb == RightHand) {
        // The hand's three columns by four rows, less its rest cell (the middle column of row 3).
        int index = dice.Below(11);
        // Skips the rest cell by shifting what lies behind it: 0 to 9 stay, and 10, which would be
        // column 1 of row 3, becomes 11. That is (2, 3) for the left hand and (5, 3) for the
        // right.
        if (index >= 10) ++index;
        return {{limb, MoveType::TOUCH, {(IsLeft(limb) ? 0 : 3) + index % 3, index / 3}, lifespan, ""}, {limb}};
    }
    // Foot touches use row 4 only, since the feet rest in row 5.
    static constexpr std::array<GridPosition, 2> leftFoot{{{1, 4}, {2, 4}}}, rightFoot{{{3, 4}, {4, 4}}};
    return {{limb, MoveType::TOUCH, IsLeft(limb) ? dice.Pick(leftFoot) : dice.Pick(rightFoot), lifespan, ""}, {limb}};
}

Move Swipe(Dice& dice, UIPointType hand, bool curved) {
    const bool left = hand == LeftHand;
    if (curved) {
        // A curved swipe stays in one column and ends two rows below its start, so with a top of 0
        // or 1 it never goes below row 3. The left hand curves counter-clockwise, the right hand
        // clockwise.
        const int column = left ? 1 + dice.Below(2) : 3 + dice.Below(2);
        const int top = dice.Below(2);
        return {{hand, MoveType::SWIPE, {column, top}, SwipeLifespan, SwipePayloadText({column, top + 2}, true, left)}, {hand}};
    }
    // Each path is start x, start y, end x, end y, written for the left hand.
    static constexpr std::array<std::array<int, 4>, 4> leftPaths{{{0, 1, 2, 1}, {1, 0, 1, 3}, {2, 3, 0, 0}, {0, 2, 2, 2}}};
    const auto path = leftPaths[static_cast<std::size_t>(dice.Below(4))];
    // The right hand gets the mirror image: the path 1, 0, 1, 3 runs from (4, 0) to (4, 3).
    const auto column = [&](int x) { return left ? x : 5 - x; };
    return {{hand, MoveType::SWIPE, {column(path[0]), path[1]}, SwipeLifespan, SwipePayloadText({column(path[2]), path[3]}, false, false)},
            {hand}};
}

// The move names only the left hand, but both hands go into the limbs so that the charter books
// both.
Move Clap(Dice& dice) { return {{LeftHand, MoveType::CLAP, {2 + dice.Below(2), 1 + dice.Below(2)}, ClapLifespan, ""}, {LeftHand, RightHand}}; }

Move Pose(Dice& dice, bool handsOnly) {
    static const std::vector<std::vector<PoseSubspotData>> handShapes{
        {{LeftHand, {0, 0}}, {RightHand, {5, 0}}}, {{LeftHand, {1, 1}}, {RightHand, {4, 1}}}, {{LeftHand, {0, 2}}, {RightHand, {5, 2}}},
        {{LeftHand, {2, 0}}, {RightHand, {3, 3}}}, {{LeftHand, {1, 3}}, {RightHand, {4, 0}}}};
    // A shape need not use every limb. Only the limbs listed in it are booked, so the last one
    // leaves the right hand and the left foot free.
    static const std::vector<std::vector<PoseSubspotData>> bodyShapes{
        {{LeftHand, {0, 0}}, {RightHand, {5, 0}}, {LeftFoot, {2, 5}}},
        {{LeftHand, {1, 1}}, {RightHand, {4, 1}}, {RightFoot, {3, 5}}},
        {{RightHand, {5, 2}}, {LeftHand, {0, 2}}, {LeftFoot, {1, 4}}, {RightFoot, {4, 4}}},
        {{LeftHand, {2, 0}}, {RightFoot, {4, 5}}}};
    const auto& shapes = handsOnly ? handShapes : bodyShapes;
    const auto& spots = shapes[static_cast<std::size_t>(dice.Below(static_cast<int>(shapes.size())))];
    // The first spot doubles as the move's own limb and position. MirrorMove relies on this: it
    // mirrors both without changing the order of the spots, so they still agree.
    Move move{{spots[0].limb, MoveType::POSE, spots[0].position, PoseLifespan, PosePayloadText(spots)}, {}};
    for (const auto& spot : spots) move.limbs.push_back(spot.limb);
    return move;
}

UIPointType Mirror(UIPointType limb) {
    switch (limb) {
        case LeftHand: return RightHand;
        case RightHand: return LeftHand;
        case LeftFoot: return RightFoot;
        default: return LeftFoot;
    }
}

// The grid has columns 0 to 5, so 0 swaps with 5 and 2 with 3; rows stay as they are.
GridPosition Mirror(GridPosition cell) { return {5 - cell.x, cell.y}; }

// Builds the same move for the opposite side. A clap keeps the left hand, because Clap always
// names that one for both. The payloads are dereferenced unchecked, which holds for moves made by
// Swipe and Pose, as they write a payload that can be parsed.
MoveData MirrorMove(const MoveData& move) {
    MoveData mirrored = move;
    mirrored.limb = move.type == MoveType::CLAP ? LeftHand : Mirror(move.limb);
    mirrored.position = Mirror(move.position);
    if (move.type == MoveType::SWIPE) {
        const auto payload = Gameplay::Data::ParseSwipePayload(move);
        // A mirrored curve turns the other way, so the direction flips together with the end cell.
        mirrored.payload = SwipePayloadText(Mirror(payload->endPosition), payload->isCurvedSwipe, !payload->isCounterClockwise);
    } else if (move.type == MoveType::POSE) {
        auto spots = Gameplay::Data::ParsePosePayload(move)->subSpots;
        for (auto& spot : spots) spot = {Mirror(spot.limb), Mirror(spot.position)};
        mirrored.payload = PosePayloadText(spots);
    }
    return mirrored;
}

struct Span {
    int firstBar = 0;
    int endBar = 0;  // exclusive
    bool Contains(int bar) const { return bar >= firstBar && bar < endBar; }
};

// Where the game's phases and the recording windows go: on section boundaries, never overlapping.
struct PhasePlan {
    // Each stays empty when no section is left for it; very short music can have none of the
    // three.
    std::optional<Span> cashGrab, switchSides, twisted;
    // At most two, in song order and at least one bar apart. They are picked without regard to the
    // three phases and may cover the same bars.
    std::vector<Span> recordings;
};

// The end is the beat on which the move comes alive, not when it disappears: its lifespan only
// starts counting there. The start is the earlier lead-in.
struct MoveEvent {
    std::int64_t start = 0, end = 0;
    std::vector<MoveData> moves;
};

class TrackCharter {
public:
    TrackCharter(const MusicAnalysis& analysis, const PhasePlan& phases, int firstBeat, int lastBeat)
        : analysis_(analysis), phases_(phases), firstBeat_(firstBeat), lastBeat_(lastBeat) {}

    // Works in two passes: the first reserves beats for claps and poses, the second walks the
    // range and places a figure wherever a suitable limb is free. All changing state is local, so
    // the same seed and flags give the same track and one charter can serve all of them.
    std::vector<MoveEvent> Chart(std::uint64_t seed, bool hard, bool handsOnly) const {
        Dice dice(seed);
        std::vector<MoveEvent> events;
        // The sample until which each limb is held, indexed by the limb's enum value; the four
        // limbs must therefore have the values 0 to 3.
        std::array<std::int64_t, 4> busyUntil{};
        busyUntil.fill(-1);
        int nextHand = 0, nextFoot = 0, figure = 0;
        const double leadInBeats = hard ? 2.0 : 4.0;
        const std::vector<double>& loudness = analysis_.beatLoudness;
        std::vector<double> sorted = loudness;
        std::sort(sorted.begin(), sorted.end());
        // The upper quartile: of 200 beats the one at index 150, so about a quarter of them are at
        // least this loud. There must be at least one beat.
        const double loudBar = sorted[sorted.size() * 3 / 4];

        // Claps go on the strongest accents and poses on the first beats of the loudest bars; the limbs
        // are kept free for them.
        std::vector<int> claps, poses;
        const double spacing = hard ? 8.0 : 14.0;  // seconds between two of a kind
        const auto secondsAt = [&](int beat) { return analysis_.beats[static_cast<std::size_t>(beat)]; };
        for (int beat = firstBeat_ + 4; beat <= lastBeat_; ++beat) {
            const int plannedBar = (beat - analysis_.firstDownbeat) / 4;
            if (phases_.cashGrab && phases_.cashGrab->Contains(plannedBar)) continue;
            const bool barStart = (beat - analysis_.firstDownbeat) % 4 == 0;
            const int last = std::max(claps.empty() ? firstBeat_ : claps.back(), poses.empty() ? firstBeat_ : poses.back());
            // A clap and a pose stay half the spacing apart, 4 s on hard and 7 s otherwise. Both
            // exceed the longest lifespan of 3.4 s, so one has run out before the other begins.
            // Until something is reserved, the distance counts from the first beat.
            if (secondsAt(beat) - secondsAt(last) < spacing / 2) continue;
            // A loud first beat goes to a pose even if it also has a strong accent; it can become
            // a clap only when the pose is refused.
            if (barStart && loudness[static_cast<std::size_t>(beat)] >= loudBar && (poses.empty() || secondsAt(beat) - secondsAt(poses.back()) >= spacing))
                poses.push_back(beat);
            else if (analysis_.beatAccent[static_cast<std::size_t>(beat)] >= 0.8 && (claps.empty() || secondsAt(beat) - secondsAt(claps.back()) >= spacing))
                claps.push_back(beat);
        }

        // The header has no increment: the body moves on by one beat when nothing was placed and
        // by the figure's step when something was. A path that does neither would loop forever.
        for (int beat = firstBeat_; beat <= lastBeat_;) {
            const int bar = (beat - analysis_.firstDownbeat) / 4;
            const bool barStart = (beat - analysis_.firstDownbeat) % 4 == 0;
            const auto& section = analysis_.SectionAtBar(bar);
            const bool bonus = phases_.cashGrab && phases_.cashGrab->Contains(bar);
            const auto alive = SampleAt(analysis_.beats[static_cast<std::size_t>(beat)]);
            // Offset 0 is the hand whose turn it is, offset 1 the other one; the feet below work
            // alike.
            const auto hand = [&](int offset) { return (nextHand + offset) % 2 == 0 ? LeftHand : RightHand; };
            const auto foot = [&](int offset) { return (nextFoot + offset) % 2 == 0 ? LeftFoot : RightFoot; };

            // The figures this beat calls for, the best fit first.
            std::vector<std::function<Move()>> candidates;
            double stepSeconds = 0;
            if (bonus) {
                // The bonus round: quick hand touches by whichever hand is free.
                for (int offset = 0; offset < 2; ++offset) candidates.push_back([&, offset] { return Touch(dice, hand(offset), BonusLifespan); });
                stepSeconds = hard ? 0.6 : 1.2;
            } else {
                // These names must match the ones the analysis gives its sections. Any other name,
                // such as "Verse", gets the middle step time.
                const bool loud = section.name == "Chorus";
                const bool build = section.name == "Build";
                const bool quiet = section.name == "Break" || section.name == "Intro" || section.name == "Outro";
                // The binary searches need ascending lists, which the first pass gives by adding
                // beats in order.
                if (std::binary_search(claps.begin(), claps.end(), beat)) candidates.push_back([&] { return Clap(dice); });
                if (std::binary_search(poses.begin(), poses.end(), beat)) candidates.push_back([&] { return Pose(dice, handsOnly); });
                // In a build swipes are tried for each figure, elsewhere for every third. The
                // second swipe is only reached when the first does not fit, and is curved when the
                // figure count is even.
                if (build || figure % 3 == 1) {
                    candidates.push_back([&] { return Swipe(dice, hand(0), false); });
                    candidates.push_back([&] { return Swipe(dice, hand(1), figure % 2 == 0); });
                }
                if (quiet && barStart && figure % 4 == 2) candidates.push_back([&] { return Swipe(dice, hand(0), true); });
                // Touches are the fallback. With touches a second apart the left hand goes at 0 s
                // and the right at 1 s; at 2 s it is the left hand's turn, but that is held until
                // 2.2 s, so a foot steps in.
                candidates.push_back([&] { return Touch(dice, hand(0)); });
                if (!handsOnly) candidates.push_back([&] { return Touch(dice, foot(0)); });
                candidates.push_back([&] { return Touch(dice, hand(1)); });
                if (!handsOnly) candidates.push_back([&] { return Touch(dice, foot(1)); });
                // Step times in seconds: figures come closest together in choruses and builds and
                // furthest apart in quiet sections.
                if (hard) stepSeconds = loud || build ? 1.0 : quiet ? 2.0 : 1.4;
                else stepSeconds = loud || build ? 2.0 : quiet ? 4.0 : 3.0;
            }

            const auto leadInBeat = static_cast<double>(beat) - leadInBeats;
            std::optional<Move> chosen;
            // Hands are kept free for the next clap or pose, feet for the next pose.
            const auto nextOf = [&](const std::vector<int>& list) {
                // Searches strictly after this beat, so that a clap or pose reserved here does not
                // block itself. With none left the limit is the largest value, which means no
                // limit.
                const auto next = std::upper_bound(list.begin(), list.end(), beat);
                return next == list.end() ? std::numeric_limits<std::int64_t>::max() : SampleAt(analysis_.beats[static_cast<std::size_t>(*next)]);
            };
            const std::int64_t feetFreeBy = nextOf(poses);
            const std::int64_t handsFreeBy = std::min(nextOf(claps), feetFreeBy);
            // Too close to the first beat there is no beat to lead in from, so nothing is tried
            // and the walk moves on.
            if (leadInBeat >= 0)
                for (const auto& make : candidates) {
                    // Making a move draws from the dice even if it is then refused. Adding,
                    // removing or reordering candidates therefore changes the later picks for the
                    // same seed.
                    Move move = make();
                    const auto until = alive + SampleAt(move.data.lifespan / 1000.0);
                    // Every limb must be free now and done before its next reservation. A hand
                    // touch at 10.0 s lasts until 12.2 s and is refused if a clap waits at 12.0 s;
                    // a foot touch only has to give way to a pose.
                    if (std::all_of(move.limbs.begin(), move.limbs.end(), [&](UIPointType limb) {
                            const bool isHand = limb == LeftHand || limb == RightHand;
                            return busyUntil[static_cast<std::size_t>(limb)] <= alive && until <= (isHand ? handsFreeBy : feetFreeBy);
                        })) {
                        chosen = std::move(move);
                        break;
                    }
                }
            if (!chosen) {
                ++beat;
                continue;
            }
            const auto leadInIndex = static_cast<std::size_t>(std::floor(leadInBeat));
            // Takes the earlier of the lead-in beat and the minimum lead-in plus 0.1 s, because at
            // a fast tempo two beats can be shorter than the minimum.
            const auto start = std::min(alive - SampleAt(Gameplay::Data::MinimumLeadInSeconds + 0.1),
                                        SampleAt(analysis_.beats[leadInIndex]));
            // The lead-in would begin before the music. No limb has been booked yet and no turn
            // has passed, so skipping the beat leaves nothing to undo.
            if (start < 0) {
                ++beat;
                continue;
            }
            for (const auto limb : chosen->limbs)
                busyUntil[static_cast<std::size_t>(limb)] =
                    std::max(busyUntil[static_cast<std::size_t>(limb)], alive + SampleAt(chosen->data.lifespan / 1000.0));
            const auto type = chosen->data.type;
            if (type == MoveType::TOUCH || type == MoveType::SWIPE) {
                const bool usedHand = chosen->data.limb == LeftHand || chosen->data.limb == RightHand;
                // The turn passes to the side that was not used. Claps and poses leave the turns
                // alone.
                if (usedHand) nextHand = chosen->data.limb == LeftHand ? 1 : 0;
                else nextFoot = chosen->data.limb == LeftFoot ? 1 : 0;
            }
            // Poses and swipes get at least two seconds before the next figure, even where the
            // section asks for one.
            if (!bonus && (type == MoveType::POSE || type == MoveType::SWIPE)) stepSeconds = std::max(stepSeconds, 2.0);
            ++figure;
            events.push_back({start, alive, {chosen->data}});
            // The next figure a whole number of beats later, about the step's time away.
            const double period = 60.0 / analysis_.tempo;
            // At 128 beats a minute a beat lasts 0.469 s, so a step of 1.4 s becomes 3 beats. The
            // minimum of one beat keeps the loop moving.
            beat += std::max(1, static_cast<int>(std::lround(stepSeconds / period)));
        }
        return events;
    }

private:
    // Only references are kept, so the analysis and the plan must outlive the charter.
    const MusicAnalysis& analysis_;
    const PhasePlan& phases_;
    int firstBeat_ = 0;
    int lastBeat_ = 0;
};

// Gives each phase a section of its own, in a fixed order of preference, then picks the recording
// windows by loudness. The order of the picks matters: when sections are few, the later phases go
// without.
PhasePlan PlanPhases(const MusicAnalysis& analysis, int firstMoveBar, int lastMoveBar) {
    PhasePlan plan;
    // Candidate spans: sections inside the charted bars, cut to a playable length.
    std::vector<std::pair<Span, std::string>> spans;
    for (const auto& section : analysis.sections) {
        const int first = std::max(section.firstBar, firstMoveBar + 2);
        const int end = std::min(section.firstBar + section.barCount, lastMoveBar - 1);
        // Keeps spans of 2 to 8 bars. With moves from bar 1, a section of bars 0 to 15 in a long
        // song starts at 3 and is cut to end before 11.
        if (end - first >= 2) spans.push_back({{first, std::min(end, first + 8)}, section.name});
    }
    std::vector<bool> taken(spans.size(), false);
    // Returns the first free span that matches and marks its whole section as taken, even if only
    // a few of its bars are used, so two phases cannot share a section.
    const auto take = [&](auto&& wanted, int maximumBars) -> std::optional<Span> {
        for (std::size_t i = 0; i < spans.size(); ++i)
            if (!taken[i] && wanted(spans[i].second, i)) {
                taken[i] = true;
                Span span = spans[i].first;
                span.endBar = std::min(span.endBar, span.firstBar + maximumBars);
                return span;
            }
        return std::nullopt;
    };
    // The bonus round on the first chorus, the sides switched in a verse, the twist late in the song.
    plan.cashGrab = take([](const std::string& name, std::size_t) { return name == "Chorus"; }, 4);
    // Music without a chorus still gets a bonus round, on the first section that is free.
    if (!plan.cashGrab) plan.cashGrab = take([](const std::string&, std::size_t) { return true; }, 4);
    plan.switchSides = take([](const std::string& name, std::size_t) { return name == "Verse" || name == "Build"; }, 6);
    if (!plan.switchSides) plan.switchSides = take([](const std::string&, std::size_t) { return true; }, 6);
    // Counts down from the last span. The decrement sits in the condition because the index is
    // unsigned and could not go below zero to end the loop.
    for (std::size_t i = spans.size(); i-- > 0;)
        if (!taken[i]) {
            taken[i] = true;
            plan.twisted = Span{spans[i].first.firstBar, std::min(spans[i].first.endBar, spans[i].first.firstBar + 5)};
            break;
        }
    // The clips: the loudest two charted sections, eight bars at most.
    std::vector<std::size_t> byLoudness;
    for (std::size_t i = 0; i < analysis.sections.size(); ++i) byLoudness.push_back(i);
    // The stable sort leaves equally loud sections in song order, so the choice does not depend on
    // the library.
    std::stable_sort(byLoudness.begin(), byLoudness.end(),
                     [&](std::size_t a, std::size_t b) { return analysis.sections[a].loudness > analysis.sections[b].loudness; });
    for (const auto index : byLoudness) {
        const auto& section = analysis.sections[index];
        const int first = std::max(section.firstBar, firstMoveBar);
        const int end = std::min({section.firstBar + section.barCount, lastMoveBar, first + 8});
        if (end - first < 2) continue;
        const Span span{first, end};
        // Demands a free bar between two windows, so one never starts on the sample where the
        // other pauses. With bars 8 to 15 taken, a window from 16 is refused and one from 17 is
        // accepted.
        if (std::any_of(plan.recordings.begin(), plan.recordings.end(),
                        [&](const Span& other) { return span.firstBar < other.endBar + 1 && other.firstBar < span.endBar + 1; }))
            continue;
        plan.recordings.push_back(span);
        if (plan.recordings.size() == 2) break;
    }
    // They were found by loudness; this puts them back in song order.
    std::sort(plan.recordings.begin(), plan.recordings.end(), [](const Span& a, const Span& b) { return a.firstBar < b.firstBar; });
    return plan;
}

nlohmann::json MoveEventsJson(const std::vector<MoveEvent>& events) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& event : events) {
        Gameplay::MoveCollection collection;
        for (const auto& move : event.moves) collection.moves.push_back(std::make_shared<MoveData>(move));
        // The moves go in as a string of JSON inside the JSON, so they have to be dumped here
        // before the document is put together.
        list.push_back({{"start", event.start}, {"end", event.end}, {"text", nlohmann::json(collection).dump()}});
    }
    return list;
}

// Works on a copy, so player 1's events stay as they were.
std::vector<MoveEvent> Mirrored(std::vector<MoveEvent> events) {
    for (auto& event : events)
        for (auto& move : event.moves) move = MirrorMove(move);
    return events;
}

}  // namespace

// Needs an analysis with at least one beat. The same analysis and seed give the same chart.
GeneratedChart ChartMusic(const MusicAnalysis& analysis, std::uint64_t seed, const std::filesystem::path& audioFile) {
    const auto barSample = [&](int bar) {
        // Bars past the end fall back to the last beat, so a phase or section that reaches the end
        // still gets a sample.
        const int beat = std::min(analysis.BarBeat(bar), static_cast<int>(analysis.beats.size()) - 1);
        return SampleAt(analysis.beats[static_cast<std::size_t>(beat)]);
    };
    // Moves from the second bar to where the last one still resolves (lifespan + removal) before the music ends.
    constexpr double Tail = PoseLifespan / 1000.0 + Gameplay::Data::MoveRemovalDelaySeconds + 1.0;
    // The tail is reckoned with the pose, the longest lifespan, so a move of any type may come
    // alive on the last beat.
    int lastBeat = static_cast<int>(analysis.beats.size()) - 1;
    while (lastBeat > 0 && analysis.beats[static_cast<std::size_t>(lastBeat)] > analysis.seconds - Tail) --lastBeat;
    const int firstBeat = analysis.BarBeat(1);
    // At least 1, even for very short music. PlanPhases then finds no two bars to work with and
    // returns an empty plan.
    const int lastMoveBar = std::max(1, (lastBeat - analysis.firstDownbeat) / 4);
    const PhasePlan phases = PlanPhases(analysis, 1, lastMoveBar);

    nlohmann::json tracks = nlohmann::json::array();
    nlohmann::json beatPulse = nlohmann::json::array();
    for (const double beat : analysis.beats) beatPulse.push_back({{"start", SampleAt(beat)}, {"end", SampleAt(beat)}});
    tracks.push_back({{"name", Names::BeatPulse}, {"events", beatPulse}});
    nlohmann::json sections = nlohmann::json::array();
    for (std::size_t i = 0; i < analysis.sections.size(); ++i) {
        const auto& section = analysis.sections[i];
        const auto start = barSample(section.firstBar);
        // A section ends one sample before the next begins; the last one runs to the end of the
        // music.
        const auto end = i + 1 < analysis.sections.size() ? barSample(analysis.sections[i + 1].firstBar) - 1 : SampleAt(analysis.seconds) - 1;
        // Two sections clamped to the same last beat would give an end one sample before the
        // start, so it is raised to the start.
        sections.push_back({{"start", start}, {"end", std::max(start, end)}, {"text", section.name}});
    }
    tracks.push_back({{"name", Names::ArrangementSections}, {"events", sections}});

    const TrackCharter charter(analysis, phases, firstBeat, lastBeat);
    GeneratedChart result;
    // The latest sample at which a move of any track is gone. addTrack raises it, so all tracks
    // must be added before the end of the game is placed.
    std::int64_t lastResolution = 0;
    nlohmann::json moveTracks = nlohmann::json::array();
    const auto addTrack = [&](std::string_view name, const std::vector<MoveEvent>& events) {
        for (const auto& event : events)
            for (const auto& move : event.moves)
                lastResolution = std::max(lastResolution, event.end + SampleAt(move.lifespan / 1000.0 + Gameplay::Data::MoveRemovalDelaySeconds));
        moveTracks.push_back({{"name", name}, {"events", MoveEventsJson(events)}});
        result.movesPerTrack[std::string(name)] = static_cast<int>(events.size());
    };
    // Each track its own seed; the versus tracks of player 2 mirror player 1's.
    const auto trackSeed = [&](int index) { return seed * 0x9E3779B97F4A7C15ull + static_cast<std::uint64_t>(index) * 0xD1B54A32D192ED03ull; };
    struct Pair {
        std::string_view first, second;  // second empty: a solo track
        bool hard, handsOnly;
    };
    // The position in this table goes into the track's seed, so reordering the rows changes the
    // charts made from the same seed.
    const std::array<Pair, 8> pairs{{
        {Names::SoloEasy, {}, false, false},
        {Names::SoloHard, {}, true, false},
        {Names::SoloEasyHandsOnly, {}, false, true},
        {Names::SoloHardHandsOnly, {}, true, true},
        {Names::P1VersusEasy, Names::P2VersusEasy, false, false},
        {Names::P1VersusHard, Names::P2VersusHard, true, false},
        {Names::P1VersusEasyHandsOnly, Names::P2VersusEasyHandsOnly, false, true},
        {Names::P1VersusHardHandsOnly, Names::P2VersusHardHandsOnly, true, true},
    }};
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const auto events = charter.Chart(trackSeed(static_cast<int>(i)), pairs[i].hard, pairs[i].handsOnly);
        addTrack(pairs[i].first, events);
        if (!pairs[i].second.empty()) addTrack(pairs[i].second, Mirrored(events));
    }

    // Instructions, the same for both body modes.
    nlohmann::json instructions = nlohmann::json::array();
    const auto instant = [&](std::int64_t sample, std::string_view text) { instructions.push_back({{"start", sample}, {"end", sample}, {"text", text}}); };
    // The end bar is exclusive, so the closing instruction falls on the first beat after the
    // phase. A phase without a span adds nothing.
    const auto phase = [&](const std::optional<Span>& span, std::string_view startText, std::string_view endText) {
        if (!span) return;
        instant(barSample(span->firstBar), startText);
        instant(barSample(span->endBar), endText);
    };
    phase(phases.cashGrab, Instructions::StartCashGrab, Instructions::EndCashGrab);
    phase(phases.switchSides, Instructions::StartSwitchSides, Instructions::EndSwitchSides);
    phase(phases.twisted, Instructions::StartTwisted, Instructions::EndTwisted);
    for (const auto& span : phases.recordings) {
        instant(barSample(span.firstBar), Instructions::StartRecording);
        instant(barSample(span.endBar), Instructions::PauseRecording);
    }
    const auto musicEnd = SampleAt(analysis.seconds);
    // Half a second after the last move is gone, but at least a quarter second before the music
    // stops: with 179.8 s and music of 180 s the end is at 179.75 s.
    instant(std::min(lastResolution + SampleAt(0.5), musicEnd - SampleAt(0.25)), Instructions::EndGameplay);
    tracks.push_back({{"name", Names::GameInstructions}, {"events", instructions}});
    tracks.push_back({{"name", Names::GameInstructionsHandsOnly}, {"events", instructions}});
    for (auto& track : moveTracks) tracks.push_back(std::move(track));

    // Only the file name of the audio is stored, without its folder; the path given to FromJson
    // lies in that same folder.
    const nlohmann::json document{{"format", Engine::Audio::Choreography::FormatName},
                                  {"version", Engine::Audio::Choreography::FormatVersion},
                                  {"sampleRate", Rate},
                                  {"audio", audioFile.filename().string()},
                                  {"tracks", tracks}};
    result.choreography = Engine::Audio::Choreography::FromJson(document, audioFile.parent_path() / "choreography.json");
    return result;
}

}  // namespace Kinetra::Charting
