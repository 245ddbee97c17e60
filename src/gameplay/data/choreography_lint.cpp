/*
 * Checks a song's choreography against the rules of play and collects each breach as a
 * ChoreographyProblem instead of stopping at the first. LintSongFolder loads the pack, measures
 * the music and passes both to LintChoreography, which lints the move tracks first and the
 * instruction tracks second. The move pass yields the last sample at which a move can still
 * resolve, and the instruction pass holds the end of gameplay against it. Within a track, moves
 * are checked one by one, then against each other for limbs wanted twice at once. Times inside
 * tracks are samples; lifespans are milliseconds.
 */
#include "gameplay/data/choreography_lint.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/audio/audio_decoder.h"
#include "engine/audio/audio_error.h"
#include "engine/errors.h"
#include "engine/json_reader.h"
#include "engine/log.h"
#include "gameplay/data/song_data.h"
#include "gameplay/data/track_names.h"

namespace Kinetra::Gameplay::Data {

// Only a pose depends on the body mode. The switch has no default, so a value outside the enum,
// which a cast from a number can produce, reaches the throw; LintOneMove rules such values out
// with IsKnown before it calls this.
double MoveTiming::HoldSeconds(MoveType type, bool armsOnly) {
    switch (type) {
        case MoveType::TOUCH: return TouchHoldSeconds;
        case MoveType::CLAP: return ClapHoldSeconds;
        case MoveType::SWIPE: return SwipeHoldSeconds;
        case MoveType::POSE: return armsOnly ? PoseHoldSecondsArmsOnly : PoseHoldSeconds;
    }
    throw Engine::NotImplementedError::For(type);
}

// Has the same precondition as HoldSeconds: an unknown kind throws.
double MoveTiming::ReachSeconds(MoveType type) {
    switch (type) {
        case MoveType::TOUCH: return TouchReachSeconds;
        case MoveType::CLAP: return ClapReachSeconds;
        case MoveType::SWIPE: return SwipeReachSeconds;
        case MoveType::POSE: return PoseReachSeconds;
    }
    throw Engine::NotImplementedError::For(type);
}

// FormatProblem prints this word in front of the detail, so a changed word changes the lint's
// output. A new rule needs a case here, or reporting it throws.
std::string_view RuleName(ChoreographyRule rule) {
    switch (rule) {
        case ChoreographyRule::Pack: return "pack";
        case ChoreographyRule::Music: return "music";
        case ChoreographyRule::Track: return "track";
        case ChoreographyRule::MoveData: return "move-data";
        case ChoreographyRule::Span: return "span";
        case ChoreographyRule::Lifespan: return "lifespan";
        case ChoreographyRule::Cell: return "cell";
        case ChoreographyRule::Payload: return "payload";
        case ChoreographyRule::SwipeEnd: return "swipe-end";
        case ChoreographyRule::PoseLimbs: return "pose-limbs";
        case ChoreographyRule::ClapHands: return "clap-hands";
        case ChoreographyRule::HandsOnly: return "hands-only";
        case ChoreographyRule::Instruction: return "instruction";
        case ChoreographyRule::Phases: return "phases";
        case ChoreographyRule::EndGameplay: return "end-gameplay";
        case ChoreographyRule::Recording: return "recording";
        case ChoreographyRule::TutorialList: return "tutorial-list";
        case ChoreographyRule::TutorialKind: return "tutorial-kind";
        case ChoreographyRule::Reach: return "reach";
        case ChoreographyRule::LimbOverlap: return "limb-overlap";
    }
    throw Engine::NotImplementedError::For(rule);
}

namespace {

using Names = GlobalEventTrackNames;
using Instructions = GlobalGameInstructionEventNames;

// This list decides two things in LintChoreography: which tracks a full-body song must have, and
// which tracks are linted as moves with feet allowed.
constexpr std::array<std::string_view, 6> FullBodyTracks{Names::SoloEasy,     Names::SoloHard,     Names::P1VersusEasy,
                                                         Names::P1VersusHard, Names::P2VersusEasy, Names::P2VersusHard};
// The same for the hands-only mode: its tracks are linted with the arms-only pose hold, and a foot
// on them is a problem.
constexpr std::array<std::string_view, 6> HandsOnlyTracks{
    Names::SoloEasyHandsOnly,     Names::SoloHardHandsOnly,     Names::P1VersusEasyHandsOnly,
    Names::P1VersusHardHandsOnly, Names::P2VersusEasyHandsOnly, Names::P2VersusHardHandsOnly};

// An unknown limb also gives false, so callers that mean "a foot" test IsValid first or work on a
// list already cleared of unknown limbs.
bool IsHand(UIPointType limb) { return limb == UIPointType::LeftHand || limb == UIPointType::RightHand; }
// The kind can hold a number outside the enum, so the test is made on the integer. The range 0 to
// 3 matches the four names in TypeText and has to grow with them.
bool IsKnown(MoveType type) { return static_cast<int>(type) >= 0 && static_cast<int>(type) <= 3; }

// The names are indexed by the enum's value, so their order must follow the enumerators. An
// unknown limb is printed by number, such as "limb 7", instead of reading past the array.
std::string LimbText(UIPointType limb) {
    static constexpr std::array<const char*, 4> names{"LeftHand", "RightHand", "LeftFoot", "RightFoot"};
    return Core::BodyTracking::IsValid(limb) ? names[static_cast<std::size_t>(limb)] : "limb " + std::to_string(static_cast<int>(limb));
}

// Indexed by the enum's value like LimbText, with IsKnown guarding the array.
std::string TypeText(MoveType type) {
    static constexpr std::array<const char*, 4> names{"TOUCH", "CLAP", "SWIPE", "POSE"};
    return IsKnown(type) ? names[static_cast<std::size_t>(type)] : "type " + std::to_string(static_cast<int>(type));
}

std::string CellText(const GridPosition& cell) { return "(" + std::to_string(cell.x) + ", " + std::to_string(cell.y) + ")"; }

// "%g" keeps six significant digits and drops trailing zeros: 2.50 prints as "2.5", 1500 as "1500"
// and 1234567 as "1.23457e+06".
std::string NumberText(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// Collects the problems of one event.
class EventProblems {
public:
    // Keeps a reference to the list and a view of the track name, so both must outlive this
    // object. It is made afresh for each event, which spares the checks from passing the position
    // along.
    EventProblems(std::vector<ChoreographyProblem>& problems, std::string_view track, int index, std::int64_t sample)
        : problems_(problems), track_(track), index_(index), sample_(sample) {}

    // Copies the track name into the problem, so the list stays valid after the track is gone.
    void Add(ChoreographyRule rule, std::string detail) {
        problems_.push_back({rule, std::string(track_), index_, sample_, std::move(detail)});
    }

private:
    std::vector<ChoreographyProblem>& problems_;
    std::string_view track_;
    int index_ = -1;
    std::int64_t sample_ = -1;
};

// A payload text as the move will parse it when configured; none (and a problem) when it does not parse.
std::optional<nlohmann::json> ParsePayload(const MoveData& move, const std::string& where, EventProblems& report) {
    // Callers deal with an empty payload before they come here, because it is an error for a swipe
    // or pose but allowed for a touch or clap. Only JSON exceptions are turned into problems;
    // others pass through.
    try {
        auto payload = Engine::ParseJsonOrThrow(move.payload, Engine::JsonFileKind::MoveText, "payload");
        // Valid JSON such as 5 or [1, 2] still fails here, since the callers look up keys in the
        // result.
        if (payload.is_object()) return payload;
        report.Add(ChoreographyRule::Payload, where + "'s payload is not a JSON object");
    } catch (const nlohmann::json::exception& error) {
        report.Add(ChoreographyRule::Payload, where + "'s payload does not parse: " + error.what());
    }
    return std::nullopt;
}

// Returns the end cell when the payload names one.
std::optional<GridPosition> LintSwipe(const MoveData& move, const std::string& where, EventProblems& report) {
    if (move.payload.empty()) {
        report.Add(ChoreographyRule::Payload, where + " has no payload; a swipe needs its end cell");
        return std::nullopt;
    }
    const auto json = ParsePayload(move, where, report);
    if (!json) return std::nullopt;
    // Tested ahead of the conversion so that an absent end cell gets a message naming the key.
    if (!json->contains("endPosition")) {
        report.Add(ChoreographyRule::Payload, where + "'s payload names no \"endPosition\"");
        return std::nullopt;
    }
    SwipePayload payload;
    try {
        // The key may be there with a value of the wrong type, which throws here rather than in
        // ParsePayload.
        json->get_to(payload);
    } catch (const nlohmann::json::exception& error) {
        report.Add(ChoreographyRule::Payload, where + "'s payload does not parse: " + error.what());
        return std::nullopt;
    }
    // At most one of the two problems is reported: an end off the grid is not compared with the
    // start.
    if (!payload.endPosition.IsOnGrid())
        report.Add(ChoreographyRule::Cell, where + " ends on " + CellText(payload.endPosition) + ", outside the 6 x 6 grid");
    else if (payload.endPosition == move.position)
        report.Add(ChoreographyRule::SwipeEnd, where + " ends on its start cell " + CellText(move.position));
    // An end off the grid is returned as well; LintReach skips such cells itself.
    return payload.endPosition;
}

// Returns the sub-spots with a known limb.
std::vector<PoseSubspotData> LintPose(const MoveData& move, const std::string& where, EventProblems& report) {
    if (move.payload.empty()) {
        report.Add(ChoreographyRule::Payload, where + " has no payload; a pose needs its sub-spots");
        return {};
    }
    const auto json = ParsePayload(move, where, report);
    if (!json) return {};
    MoveTypes::PosePayload payload;
    try {
        json->get_to(payload);
    } catch (const nlohmann::json::exception& error) {
        report.Add(ChoreographyRule::Payload, where + "'s payload does not parse: " + error.what());
        return {};
    }
    // An empty list is reported here and returned like a failed parse, so LintOneMove falls back
    // to the pose's own limb and cell.
    if (payload.subSpots.empty()) {
        // It would complete by itself on its first alive frame.
        report.Add(ChoreographyRule::Payload, where + " has no sub-spots");
        return {};
    }
    std::vector<PoseSubspotData> spots;
    // Limbs used so far in this pose. With LeftHand in sub-spots 0 and 1, the second insert fails
    // and sub-spot 1 is reported.
    std::set<UIPointType> seen;
    for (std::size_t i = 0; i < payload.subSpots.size(); ++i) {
        const auto& spot = payload.subSpots[i];
        const std::string spotWhere = where + " sub-spot " + std::to_string(i);
        if (!Core::BodyTracking::IsValid(spot.limb)) {
            report.Add(ChoreographyRule::MoveData, spotWhere + " names an unknown limb");
            // An unknown limb is left out of the result, and the checks of its cell and of repeats
            // are skipped with it.
            continue;
        }
        if (!spot.position.IsOnGrid())
            report.Add(ChoreographyRule::Cell, spotWhere + " is on " + CellText(spot.position) + ", outside the 6 x 6 grid");
        if (!seen.insert(spot.limb).second)
            report.Add(ChoreographyRule::PoseLimbs, spotWhere + " uses " + LimbText(spot.limb) + " again");
        // A spot that is off the grid or repeats a limb has been reported but is kept, so the
        // rules across moves still see its limb.
        spots.push_back(spot);
    }
    return spots;
}

// Hands work in the rows 0 to 3 and feet in the rows 4 and 5: anything else is out of a standing
// player's reach, or has them crouch and kick at once.
bool InReach(UIPointType limb, GridPosition cell) { return IsHand(limb) ? cell.y <= 3 : cell.y >= 4; }

// Returns where the move puts which limb (a clap both hands, a swipe its start and end, a pose its
// sub-spots), for the rules across moves.
std::vector<PoseSubspotData> LintOneMove(const MoveData& move, const std::string& where, bool handsOnly, EventProblems& report) {
    // An unknown limb does not end the checks: kind, cell, lifespan and payload are still looked
    // at, so one pass shows as many problems as it can.
    if (!Core::BodyTracking::IsValid(move.limb)) report.Add(ChoreographyRule::MoveData, where + " names an unknown limb");
    if (!IsKnown(move.type)) {
        report.Add(ChoreographyRule::MoveData, where + " is of an unknown kind");
        // Has to leave before the hold and reach times are looked up, because those throw on an
        // unknown kind.
        return {};
    }
    const std::string kindWhere = where + " (" + TypeText(move.type) + ")";
    if (!move.position.IsOnGrid())
        report.Add(ChoreographyRule::Cell, kindWhere + " is on " + CellText(move.position) + ", outside the 6 x 6 grid");

    const double hold = MoveTiming::HoldSeconds(move.type, handsOnly);
    const double reach = MoveTiming::ReachSeconds(move.type);
    // The lifespan must be strictly longer than hold and reach together. If these were 0.5 s and
    // 0.25 s, 750 ms would be reported and 751 ms would pass. Written as a negated "greater than",
    // the test would also catch a NaN.
    if (!(move.lifespan / 1000.0 > hold + reach))
        report.Add(ChoreographyRule::Lifespan, kindWhere + " lives " + NumberText(move.lifespan) + " ms; it needs more than " +
                                                   NumberText(hold + reach) + " s (hold " + NumberText(hold) + " s + reach " +
                                                   NumberText(reach) + " s)");

    // Starts with the move's own limb and cell, which is all a touch needs and what a swipe or
    // pose keeps when its payload is unusable.
    std::vector<PoseSubspotData> placed{{move.limb, move.position}};
    switch (move.type) {
        case MoveType::SWIPE:
            // A swipe uses the same limb at its start and end, so the list then holds that limb
            // twice.
            if (const auto end = LintSwipe(move, kindWhere, report)) placed.push_back({move.limb, *end});
            break;
        case MoveType::POSE:
            // The sub-spots replace the move's own limb and cell; these do not count as a further
            // target.
            if (auto spots = LintPose(move, kindWhere, report); !spots.empty()) placed = std::move(spots);
            break;
        case MoveType::CLAP:
            // The validity test keeps an unknown limb, already reported above, from being reported
            // again as "not a hand".
            if (Core::BodyTracking::IsValid(move.limb) && !IsHand(move.limb))
                report.Add(ChoreographyRule::ClapHands, kindWhere + " is made with " + LimbText(move.limb) + ", not a hand");
            // A clap takes both hands whichever limb the move names, so it blocks both in the
            // overlap check.
            placed = {{UIPointType::LeftHand, move.position}, {UIPointType::RightHand, move.position}};
            // The payload is parsed when the move is configured, even when the kind needs none.
            if (!move.payload.empty()) ParsePayload(move, kindWhere, report);
            break;
        case MoveType::TOUCH:
            if (!move.payload.empty()) ParsePayload(move, kindWhere, report);
            break;
    }
    // LintLimbOverlaps uses the limb as an index into an array of four, so an unknown one must not
    // leave this function.
    std::erase_if(placed, [](const PoseSubspotData& spot) { return !Core::BodyTracking::IsValid(spot.limb); });
    if (handsOnly)
        for (const auto& spot : placed)
            if (!IsHand(spot.limb)) {
                // One report per move is enough: a pose with both feet on a hands-only track gives
                // one problem, naming the first foot.
                report.Add(ChoreographyRule::HandsOnly, kindWhere + " uses " + LimbText(spot.limb) + " on a hands-only track");
                break;
            }
    return placed;
}

// The first limb a move sends out of its reach.
void LintReach(const MoveData& move, const std::vector<PoseSubspotData>& placed, const std::string& where, EventProblems& report) {
    // Cells off the grid were reported under the cell rule and are passed over here. LeftHand in
    // row 4 or RightFoot in row 3 is a reach problem; LeftHand in row 3 is not.
    for (const auto& spot : placed)
        if (spot.position.IsOnGrid() && !InReach(spot.limb, spot.position)) {
            report.Add(ChoreographyRule::Reach, where + " (" + TypeText(move.type) + ") puts " + LimbText(spot.limb) + " on " +
                                                    CellText(spot.position) +
                                                    (IsHand(spot.limb) ? "; hands work in rows 0 to 3" : "; feet work in rows 4 and 5"));
            return;
        }
}

// One move's hold on its limbs, from the moment it comes alive until its lifespan runs out.
struct LimbClaim {
    // In samples: the end of the event, since the span from its start to its end is the lead-in
    // before the move comes alive.
    std::int64_t from = 0;
    // With 48000 samples a second, an event ending at 96000 and a lifespan of 1500 ms, the claim
    // runs until 96000 + 72000 = 168000.
    std::int64_t until = 0;
    // Index and start sample only say where the event is when a problem is reported; the overlap
    // test uses the two times above.
    int eventIndex = -1;
    std::int64_t eventStart = -1;
    std::string where;
    // Each limb appears once, even for a swipe that has two cells.
    std::vector<UIPointType> limbs;
};

// Two moves that want one limb at the same time: the player cannot do both, and the first one's
// target is still there while the second appears for the same hand or foot.
void LintLimbOverlaps(std::vector<LimbClaim> claims, std::string_view track, int sampleRate, std::vector<ChoreographyProblem>& problems) {
    // The single pass below needs the claims in the order in which they come alive. The stable
    // sort keeps moves of the same instant in track order, so the later one is the one reported.
    std::stable_sort(claims.begin(), claims.end(), [](const LimbClaim& a, const LimbClaim& b) { return a.from < b.from; });
    // For each limb, the claim seen so far that lives longest. The pointers lead into the claims
    // vector, which must not change after the sort.
    std::array<const LimbClaim*, 4> holder{};
    for (const auto& claim : claims) {
        for (const auto limb : claim.limbs) {
            auto& current = holder[static_cast<std::size_t>(limb)];
            // Strictly greater, so a move may take over a limb at the very sample where the last
            // one runs out: a claim until 168000 does not clash with one from 168000.
            if (current != nullptr && current->until > claim.from) {
                problems.push_back({ChoreographyRule::LimbOverlap, std::string(track), claim.eventIndex, claim.eventStart,
                                    claim.where + " needs " + LimbText(limb) + " while " + current->where + " of event #" +
                                        std::to_string(current->eventIndex) + " still lives (until " +
                                        NumberText(static_cast<double>(current->until) / sampleRate) + " s)"});
                // A clap that clashes on both hands is reported once. Only this loop ends; the
                // holders are still brought up to date below.
                break;
            }
        }
        // A separate loop, because the break above would otherwise leave some limbs without this
        // claim.
        for (const auto limb : claim.limbs) {
            auto& current = holder[static_cast<std::size_t>(limb)];
            // The longer claim stays. If A holds a hand until 10 s and B takes it from 2 s to 3 s,
            // a move C at 5 s must still clash with A, which a plain overwrite with B would hide.
            if (current == nullptr || current->until < claim.until) current = &claim;
        }
    }
}

// Lints a move track; returns the last sample at which any of its moves can still be alive (-1 for none).
std::int64_t LintMoveTrack(const Engine::Audio::EventTrack& track, bool handsOnly, int sampleRate,
                           std::vector<ChoreographyProblem>& problems) {
    // Stays -1 when no move parses, which lies before every sample from 0 on, so any End_Gameplay
    // passes the test against it.
    std::int64_t lastResolution = -1;
    std::vector<LimbClaim> claims;
    for (std::size_t index = 0; index < track.EventCount(); ++index) {
        const auto& event = track.Event(index);
        EventProblems report(problems, track.Name(), static_cast<int>(index), event.StartSample());
        // Widened to 64 bits before the subtraction.
        const std::int64_t span = std::int64_t{event.EndSample()} - event.StartSample();
        // The span of the event is the lead-in, so an event too short gives the player too little
        // warning. This does not stop the checks of its moves.
        if (static_cast<double>(span) < MinimumLeadInSeconds * sampleRate)
            report.Add(ChoreographyRule::Span, "lead-in of " + NumberText(static_cast<double>(span) / sampleRate) +
                                                   " s; it needs at least " + NumberText(MinimumLeadInSeconds) + " s");
        if (!event.HasText()) {
            report.Add(ChoreographyRule::MoveData, "the event carries no move collection, so it is ignored");
            continue;
        }
        nlohmann::json collection;
        try {
            collection = Engine::ParseJsonOrThrow(event.Text(), Engine::JsonFileKind::MoveText, "move collection");
        } catch (const nlohmann::json::exception& error) {
            report.Add(ChoreographyRule::MoveData, std::string("the move collection does not parse: ") + error.what());
            continue;
        }
        if (!collection.is_object()) {
            report.Add(ChoreographyRule::MoveData, "the move collection is not a JSON object");
            continue;
        }
        const auto moves = collection.find("moves");
        // A collection without "moves", or with null there, counts as holding no moves and is not
        // a problem.
        if (moves == collection.end() || moves->is_null()) continue;
        if (!moves->is_array()) {
            report.Add(ChoreographyRule::MoveData, "\"moves\" is not an array");
            continue;
        }
        for (std::size_t i = 0; i < moves->size(); ++i) {
            const std::string where = "move " + std::to_string(i);
            MoveData move;
            try {
                (*moves)[i].get_to(move);
            } catch (const nlohmann::json::exception& error) {
                // One such move makes the game drop the whole collection.
                report.Add(ChoreographyRule::MoveData, where + " does not parse: " + error.what());
                // The remaining moves are still linted, so an author sees all of the broken ones
                // at once. The unreadable move adds neither a claim nor a resolution time.
                continue;
            }
            const auto placed = LintOneMove(move, where, handsOnly, report);
            // Reach is checked here and not in LintOneMove, so the public LintMove does not report
            // it.
            LintReach(move, placed, where, report);
            // A negative lifespan is taken as zero, which gives a claim that ends as it starts and
            // blocks nobody.
            LimbClaim claim{event.EndSample(),
                            std::int64_t{event.EndSample()} + static_cast<std::int64_t>(std::max(0.0f, move.lifespan) / 1000.0 * sampleRate),
                            static_cast<int>(index), event.StartSample(), where, {}};
            // Leaves out repeats, such as the end cell of a swipe, so that no limb is claimed
            // twice by one move.
            for (const auto& spot : placed)
                if (std::find(claim.limbs.begin(), claim.limbs.end(), spot.limb) == claim.limbs.end()) claim.limbs.push_back(spot.limb);
            claims.push_back(std::move(claim));
            // A failed move reports its miss when it is removed, a second after it failed: play must
            // not end before that, or the miss arrives after the scores were stored.
            const auto alive = static_cast<std::int64_t>(
                std::ceil((std::max(0.0f, move.lifespan) / 1000.0 + MoveRemovalDelaySeconds) * sampleRate));
            // The maximum over all moves, not the value of the last event: an early move with a
            // long lifespan can outlive a later, short one.
            lastResolution = std::max(lastResolution, std::int64_t{event.EndSample()} + alive);
        }
    }
    // Runs after the loop because a move can clash with moves of other events, not only with those
    // beside it.
    LintLimbOverlaps(std::move(claims), track.Name(), sampleRate, problems);
    return lastResolution;
}

// At most one phase is open at a time, so a single value of this type is the whole state; None
// stands for no open phase.
enum class Phase { None, SwitchSides, CashGrab, Twisted };

struct PhaseInstruction {
    std::string_view text;
    Phase phase;
    // True for the instruction that opens the phase, false for the one that closes it.
    bool starts;
};

// LintInstructionTrack finds phase instructions by their text in this table. A new phase needs a
// row to start it, a row to end it and a case in PhaseName.
constexpr std::array<PhaseInstruction, 6> PhaseInstructions{{
    {Instructions::StartSwitchSides, Phase::SwitchSides, true},
    {Instructions::EndSwitchSides, Phase::SwitchSides, false},
    {Instructions::StartCashGrab, Phase::CashGrab, true},
    {Instructions::EndCashGrab, Phase::CashGrab, false},
    {Instructions::StartTwisted, Phase::Twisted, true},
    {Instructions::EndTwisted, Phase::Twisted, false},
}};

std::string_view PhaseName(Phase phase) {
    switch (phase) {
        case Phase::None: return "no phase";
        case Phase::SwitchSides: return "the switch-sides phase";
        case Phase::CashGrab: return "the cash grab";
        case Phase::Twisted: return "the twisted phase";
    }
    throw Engine::NotImplementedError::For(phase);
}

// `lastResolution`: the last sample at which a move of the tracks this instruction track serves can be alive.
void LintInstructionTrack(const Engine::Audio::EventTrack& track, std::int64_t lastResolution,
                          const ChoreographyLintOptions& options, int sampleRate, std::vector<ChoreographyProblem>& problems) {
    // The state carried from event to event: the open phase, the open recording window and the
    // first End_Gameplay. An index of -1 means there is none; the others are kept so that messages
    // can point back at the event that opened something.
    Phase openPhase = Phase::None;
    int openPhaseIndex = -1;
    int openRecordingIndex = -1;
    int endIndex = -1;
    // Called once per track, at the first End_Gameplay or, when there is none, after the loop. The
    // caller's report decides which event the problems are filed under.
    const auto stillOpenAtEnd = [&](EventProblems& report) {
        if (openPhase != Phase::None)
            report.Add(ChoreographyRule::Phases, std::string(PhaseName(openPhase)) + " (from #" + std::to_string(openPhaseIndex) +
                                                     ") still runs when gameplay ends");
        if (openRecordingIndex >= 0)
            report.Add(ChoreographyRule::Recording, "the recording window from #" + std::to_string(openRecordingIndex) +
                                                        " is not paused when gameplay ends");
    };

    for (std::size_t index = 0; index < track.EventCount(); ++index) {
        const auto& event = track.Event(index);
        const int eventIndex = static_cast<int>(index);
        EventProblems report(problems, track.Name(), eventIndex, event.StartSample());
        const std::string_view text = event.Text();
        if (text.empty()) {
            report.Add(ChoreographyRule::Instruction, "the event carries no instruction");
            continue;
        }
        // Handled before the table lookup, since End_Gameplay is in neither of the two groups
        // tested below and would count as unknown.
        if (text == Instructions::EndGameplay) {
            if (endIndex >= 0) {
                report.Add(ChoreographyRule::EndGameplay, "a second \"End_Gameplay\" (the first is #" + std::to_string(endIndex) + ")");
                // A second end is only reported as such; the tests of its time and of open phases
                // belong to the first.
                continue;
            }
            endIndex = eventIndex;
            stillOpenAtEnd(report);
            // Equal counts as too early, because a move may still be resolving at that very
            // sample.
            if (event.StartSample() <= lastResolution)
                report.Add(ChoreographyRule::EndGameplay, "comes before the last move can resolve, at sample " +
                                                              std::to_string(lastResolution));
            // Skipped when the length of the music is not known. At 48000 samples a second, sample
            // 9600000 is 200 s, which is reported for music of 200 s or less.
            if (options.musicSeconds && static_cast<double>(event.StartSample()) / sampleRate >= *options.musicSeconds)
                report.Add(ChoreographyRule::EndGameplay, "comes after the music ends, at " + NumberText(*options.musicSeconds) + " s");
            continue;
        }
        const auto phase = std::find_if(PhaseInstructions.begin(), PhaseInstructions.end(),
                                        [&](const PhaseInstruction& instruction) { return instruction.text == text; });
        const bool recordingInstruction = text == Instructions::StartRecording || text == Instructions::PauseRecording ||
                                          text == Instructions::StopRecording;
        if (phase == PhaseInstructions.end() && !recordingInstruction) {
            report.Add(ChoreographyRule::Instruction, "\"" + std::string(text) + "\" is no instruction the game knows");
            continue;
        }
        // Past the end, an instruction is reported under the rule of its own group and leaves the
        // state alone, so it causes no further messages.
        if (endIndex >= 0) {
            report.Add(recordingInstruction ? ChoreographyRule::Recording : ChoreographyRule::Phases,
                       "\"" + std::string(text) + "\" comes after \"End_Gameplay\"");
            continue;
        }
        if (phase != PhaseInstructions.end()) {
            if (phase->starts) {
                if (openPhase != Phase::None)
                    report.Add(ChoreographyRule::Phases, "\"" + std::string(text) + "\" while " + std::string(PhaseName(openPhase)) +
                                                             " (from #" + std::to_string(openPhaseIndex) + ") runs");
                // The new phase takes over even when another was running, so later messages refer
                // to the latest start.
                openPhase = phase->phase;
                openPhaseIndex = eventIndex;
            } else {
                if (openPhase != phase->phase)
                    report.Add(ChoreographyRule::Phases, "\"" + std::string(text) + "\" ends " + std::string(PhaseName(phase->phase)) +
                                                             ", which is not running");
                // Closes whatever was open, even on a mismatch. StartSwitchSides, EndCashGrab,
                // EndSwitchSides therefore gives two problems: the wrong end, and then an end with
                // nothing running.
                openPhase = Phase::None;
                openPhaseIndex = -1;
            }
        } else if (text == Instructions::StartRecording) {
            if (openRecordingIndex >= 0)
                report.Add(ChoreographyRule::Recording, "\"Start_Recording\" while the window from #" +
                                                            std::to_string(openRecordingIndex) + " is open");
            // A second start moves the window's beginning to this event after the problem is
            // reported, so one pause then closes it.
            openRecordingIndex = eventIndex;
        } else if (text == Instructions::PauseRecording) {
            if (openRecordingIndex < 0) report.Add(ChoreographyRule::Recording, "\"Pause_Recording\" with no recording window open");
            // Closing when nothing is open changes nothing, so each surplus pause gives one
            // problem of its own.
            openRecordingIndex = -1;
        } else {
            // The results sequence resumes the paused clip to add the final score and ends it; a clip ended
            // here would be replaced by a new one holding only the results.
            report.Add(ChoreographyRule::Recording, "\"End_Recording\" ends the clip before the results; windows end with \"Pause_Recording\"");
            // Reported whether or not a window is open, but it does close one, so the same window
            // is not reported again at the end of gameplay.
            openRecordingIndex = -1;
        }
    }
    // Filed under the track alone, with -1 for event and sample, as there is no event to point at.
    if (endIndex < 0) {
        problems.push_back({ChoreographyRule::EndGameplay, track.Name(), -1, -1,
                            "no \"End_Gameplay\"; play would end only when the music runs out"});
        EventProblems report(problems, track.Name(), -1, -1);
        // Phases and recordings left open are still reported when no End_Gameplay came to trigger
        // it.
        stillOpenAtEnd(report);
    }
}

}  // namespace

// Checks a single move outside any track. The rules that need a body's reach or other moves are
// not applied, and the sample stays -1, so a formatted problem shows the event number without a
// time.
void LintMove(const MoveData& move, const std::string& where, bool handsOnly, std::string_view track, int eventIndex,
              std::vector<ChoreographyProblem>& problems) {
    EventProblems report(problems, track, eventIndex, -1);
    LintOneMove(move, where, handsOnly, report);
}

std::vector<ChoreographyProblem> LintChoreography(const Engine::Audio::Choreography& choreography,
                                                  const ChoreographyLintOptions& options) {
    std::vector<ChoreographyProblem> problems;
    const int sampleRate = choreography.SampleRate();

    // An absent track and an empty one give different messages but the same rule, and neither
    // stops the lint.
    const auto require = [&](std::string_view name) {
        const auto* track = choreography.FindTrack(name);
        if (!track) problems.push_back({ChoreographyRule::Track, std::string(name), -1, -1, "the track is missing"});
        else if (track->EventCount() == 0) problems.push_back({ChoreographyRule::Track, std::string(name), -1, -1, "the track is empty"});
    };
    // The options decide only which tracks have to be there. The loops below lint each known track
    // that is present, whichever modes are on.
    if (options.fullBody) {
        for (const auto name : FullBodyTracks) require(name);
        require(Names::GameInstructions);
    }
    if (options.handsOnly) {
        for (const auto name : HandsOnlyTracks) require(name);
        require(Names::GameInstructionsHandsOnly);
    }

    // Each instruction track serves the move tracks of its body mode, so the moves come first.
    std::int64_t lastFullBodyResolution = -1;
    // Kept apart from the full-body value, so a long move in one mode does not push back the end
    // of gameplay in the other.
    std::int64_t lastHandsOnlyResolution = -1;
    for (const auto& track : choreography.Tracks()) {
        const auto is = [&](const auto& names) { return std::find(names.begin(), names.end(), track.Name()) != names.end(); };
        // Tracks in neither list are passed over. The maximum spans all six tracks, because one
        // instruction track serves every difficulty and player of its mode.
        if (is(FullBodyTracks)) lastFullBodyResolution = std::max(lastFullBodyResolution, LintMoveTrack(track, false, sampleRate, problems));
        if (is(HandsOnlyTracks)) lastHandsOnlyResolution = std::max(lastHandsOnlyResolution, LintMoveTrack(track, true, sampleRate, problems));
    }
    for (const auto& track : choreography.Tracks()) {
        // In a loop of its own, so the result does not depend on where the instruction track
        // stands among the others.
        if (track.Name() == Names::GameInstructions) LintInstructionTrack(track, lastFullBodyResolution, options, sampleRate, problems);
        if (track.Name() == Names::GameInstructionsHandsOnly)
            LintInstructionTrack(track, lastHandsOnlyResolution, options, sampleRate, problems);
    }
    return problems;
}

// Gives no value both when decoding fails and when it yields no sound, so callers never meet a
// length of zero.
std::optional<double> MeasureMusicSeconds(const std::filesystem::path& audioFile) {
    // Decoded to the end rather than taken from the container, which may claim more than is there.
    try {
        Engine::Audio::AudioDecoder decoder(audioFile);
        // Room for 4096 frames with one float per channel. The same block is reused for each read,
        // as only the number of frames matters.
        std::vector<float> block(4096 * Engine::Audio::ChannelCount);
        Engine::Audio::FrameCount frames = 0;
        while (const auto read = decoder.Read(block)) frames += read;
        if (frames == 0) return std::nullopt;
        // Divides by the audio engine's rate, not by the sample rate of the choreography, which is
        // used for event positions only.
        return static_cast<double>(frames) / Engine::Audio::SampleRate;
    } catch (const Engine::Audio::AudioError&) {
        return std::nullopt;
    }
}

SongLintReport LintSongFolder(const std::filesystem::path& folder) {
    SongLintReport report;
    // A path with a trailing slash, such as "songs/demo/", has an empty last part, so the name is
    // taken from its parent path: "demo".
    report.song = folder.filename().empty() ? folder.parent_path().filename().string() : folder.filename().string();
    std::shared_ptr<const SongData> song;
    {
        // What the game would only warn about (a number out of range, say) is a problem for the author.
        Engine::LogCapture loading;
        try {
            song = SongData::LoadPack(folder);
        } catch (const std::exception& error) {
            report.problems.push_back({ChoreographyRule::Pack, "", -1, -1, error.what()});
            // Without a loaded pack there is nothing more to lint, so this one problem is the
            // whole report and its sample rate keeps its default.
            return report;
        }
        // Read inside the block, while the capture still exists.
        for (const auto& warning : loading.Texts(Engine::LogLevel::Warning))
            report.problems.push_back({ChoreographyRule::Pack, "", -1, -1, warning});
    }
    // Only a reference: the shared pointer to the song keeps the choreography alive until the
    // function returns.
    const auto& choreography = *song->songChoreography;
    report.sampleRate = choreography.SampleRate();
    ChoreographyLintOptions options;
    options.fullBody = song->canBePlayedFullBody;
    // Both flags must be set, so a song that supports the mode but cannot be played in it is not
    // asked for hands-only tracks.
    options.handsOnly = song->supportsHandsOnly && song->canBePlayedHandsOnly;
    if (choreography.AudioFile().empty()) {
        report.problems.push_back({ChoreographyRule::Music, "", -1, -1, "the choreography names no audio"});
    } else {
        // Stays empty when the audio does not decode, or is never set when none is named. The test
        // of End_Gameplay against the music is then skipped.
        options.musicSeconds = MeasureMusicSeconds(choreography.AudioFile());
        if (!options.musicSeconds)
            report.problems.push_back({ChoreographyRule::Music, "", -1, -1,
                                       "the audio '" + choreography.AudioFile().string() + "' does not decode"});
        else if (song->previewStartSeconds >= *options.musicSeconds)
            report.problems.push_back({ChoreographyRule::Pack, "", -1, -1,
                                       "\"previewStartSeconds\" " + NumberText(song->previewStartSeconds) + " is past the music's end (" +
                                           NumberText(*options.musicSeconds) + " s)"});
        if (options.musicSeconds) {
            // An empty text means that the song found nothing wrong with the length.
            if (const auto shortAudio = song->ShortAudioProblem(*options.musicSeconds); !shortAudio.empty())
                report.problems.push_back({ChoreographyRule::Music, "", -1, -1, shortAudio});
        }
    }
    auto problems = LintChoreography(choreography, options);
    // Appended last, so problems of the pack and the music come before those of the tracks.
    report.problems.insert(report.problems.end(), std::make_move_iterator(problems.begin()), std::make_move_iterator(problems.end()));
    return report;
}

// Builds one line from the parts that are known. An event problem at sample 96000 with 48000
// samples a second reads "demo: TRACK #3 at sample 96000 (2.000 s): span: " and then the detail.
std::string FormatProblem(std::string_view song, const ChoreographyProblem& problem, int sampleRate) {
    std::string line(song);
    line += ": ";
    // Problems of the pack or the music have no track and go straight from the song to the rule.
    // The sample rate is not used for them, so it need not be known.
    if (!problem.track.empty()) {
        line += problem.track;
        if (problem.eventIndex >= 0) line += " #" + std::to_string(problem.eventIndex);
        // Zero is a real position, the start of the song; only negative values mean that there is
        // none.
        if (problem.sample >= 0) {
            char time[48];
            // The cast matches "%lld" on platforms where the 64-bit type is long rather than long
            // long.
            std::snprintf(time, sizeof time, " at sample %lld (%.3f s)", static_cast<long long>(problem.sample),
                          static_cast<double>(problem.sample) / sampleRate);
            line += time;
        }
        line += ": ";
    }
    line += RuleName(problem.rule);
    line += ": ";
    line += problem.detail;
    return line;
}

}  // namespace Kinetra::Gameplay::Data
