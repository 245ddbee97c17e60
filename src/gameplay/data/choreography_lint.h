// The authoring rules that make a song's choreography playable, checked without playing it: the
// library behind `kinetra-chart lint`. It reports problems; it never changes or drops anything
// (that is MoveCollection::Parse's job at play time).
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include "engine/audio/choreography.h"
#include "gameplay/data/move_data.h"

namespace Kinetra::Gameplay::Data {

// What a player needs, in seconds, to make a move once it is alive. Hold is what the move itself
// demands before it completes; reach is our authoring allowance for getting the limbs there,
// which the game does not measure. A lifespan must exceed hold + reach.
namespace MoveTiming {
// A touch spot completes once held longer than its activation time (code default 1 s).
inline constexpr double TouchHoldSeconds = 1.0;
// A swipe completes as soon as its handle is dragged near the end; nothing is held.
inline constexpr double SwipeHoldSeconds = 0.0;
// Every sub-spot of a pose is held for its activation time; shorter in the arms-only body mode.
inline constexpr double PoseHoldSeconds = 1.0;
inline constexpr double PoseHoldSecondsArmsOnly = 0.5;
// A clap completes the moment the second hand arrives.
inline constexpr double ClapHoldSeconds = 0.0;

inline constexpr double TouchReachSeconds = 0.5;
// Picking the handle up and dragging it along the path.
inline constexpr double SwipeReachSeconds = 1.0;
// Several limbs, often hands and feet, have to find their spots.
inline constexpr double PoseReachSeconds = 1.0;
inline constexpr double ClapReachSeconds = 0.5;

double HoldSeconds(MoveType type, bool armsOnly);
double ReachSeconds(MoveType type);
}  // namespace MoveTiming

// A move-track event's span is its lead-in: shorter than this and the ring is gone before the
// player sees it (and a span inside one frame never ends its lead-in at all).
inline constexpr double MinimumLeadInSeconds = 0.5;

enum class ChoreographyRule {
    Pack,         // the song folder does not load
    Music,        // the music is missing or its length unknown
    Track,        // a move or instruction track the song's body modes need is missing or empty
    MoveData,     // an event's text is not a move collection, or names an unknown limb or kind
    Span,         // a lead-in shorter than MinimumLeadInSeconds
    Lifespan,     // a lifespan that does not exceed hold + reach for its kind
    Cell,         // a cell outside 0..5
    Payload,      // a swipe or pose without a usable payload
    SwipeEnd,     // a swipe that ends where it starts
    PoseLimbs,    // two sub-spots of a pose for the same limb
    ClapHands,    // a clap not made with a hand
    HandsOnly,    // a foot on a hands-only track
    Instruction,  // an instruction event whose text the game ignores
    Phases,       // switch-sides, cash-grab and twisted phases that overlap or are left open
    EndGameplay,  // "End_Gameplay" missing, before the last move resolves or after the music
    Recording,    // a recording window that does not end with "Pause_Recording"
    // The tutorial's file (tutorial_lint.h):
    TutorialList,  // a list missing, not a list, or of the wrong length
    TutorialKind,  // a collection that is not one move of its section's kind
    Reach,         // a hand below row 3 or a foot above row 4
    LimbOverlap,   // a move for a limb that another move of the track still holds
};

// The rule's name as the linter prints it ("span", "end-gameplay", ...).
std::string_view RuleName(ChoreographyRule rule);

struct ChoreographyProblem {
    ChoreographyRule rule = ChoreographyRule::Pack;
    std::string track;         // empty for a problem of the whole song
    int eventIndex = -1;       // the event's index within its track; -1 for none
    std::int64_t sample = -1;  // where in the song; -1 for nowhere in particular
    std::string detail;
};

// How long a failed move stays before it is removed and its miss reported (the moves' removal delay).
inline constexpr double MoveRemovalDelaySeconds = 1.0;

struct ChoreographyLintOptions {
    // The body modes the song is offered in; only their tracks are required.
    bool fullBody = true;
    bool handsOnly = true;
    // The music's length; without it "End_Gameplay" is not checked against the end of the music.
    std::optional<double> musicSeconds;
};

// The songs' rules for one move (limb, kind, cell, lifespan, payload, clap hands, hands only), added to
// problems under `track` and `eventIndex`; `where` starts each detail ("move 0").
void LintMove(const MoveData& move, const std::string& where, bool handsOnly, std::string_view track, int eventIndex,
              std::vector<ChoreographyProblem>& problems);

// Every problem of one choreography, in track order then event order.
std::vector<ChoreographyProblem> LintChoreography(const Engine::Audio::Choreography& choreography,
                                                  const ChoreographyLintOptions& options);

struct SongLintReport {
    std::string song;  // the folder's name
    int sampleRate = Engine::Audio::Choreography::DefaultSampleRate;
    std::vector<ChoreographyProblem> problems;
};

// Loads a song folder (song.json, its choreography, its audio's length) and lints it. A folder
// that does not load is one Pack problem, not an exception.
SongLintReport LintSongFolder(const std::filesystem::path& folder);

// The music's length in seconds as its decoder finds it; none when the file cannot be decoded.
std::optional<double> MeasureMusicSeconds(const std::filesystem::path& audioFile);

// One line: "song: track #index at sample N (T s): rule: detail"; the track part is left out
// for problems of the whole song.
std::string FormatProblem(std::string_view song, const ChoreographyProblem& problem, int sampleRate);

}  // namespace Kinetra::Gameplay::Data
