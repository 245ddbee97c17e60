// The tutorial's choreography (assets/tutorial/tutorial.json) and the rules it must keep: four lists of
// move collections, one collection per section, each holding one move of its section's kind.
//
//   {"P1TutorialMoves": [7 collections], "P2TutorialMoves": [7],
//    "P1HandsOnlyTutorialMoves": [5], "P2HandsOnlyTutorialMoves": [5]}
//
// A collection is a move collection as the songs' move tracks carry it, as an object or as its text.
// Besides the songs' move rules: hands in rows 0 to 3 and feet in rows 4 and 5 (a standing player's
// reach), only hands in the arms-only lists, and lifespans of at least an hour (the tutorial waits for
// the player; a move that times out stalls it). The tutorial refuses a file that breaks any rule.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "gameplay/data/choreography_lint.h"
#include "gameplay/data/move_data.h"

namespace Kinetra::Gameplay {

enum class TutorialSection : std::int32_t {
    TOUCH_START = 0,
    SSWIPE = 1,
    CSWIPE = 2,
    CLAP = 3,
    POSE = 4,
    TOUCH_SWITCH = 5,
    TOUCH_END = 6,
};

}  // namespace Kinetra::Gameplay

namespace Kinetra::Gameplay::Data {

inline constexpr int FullBodySectionCount = 7;
inline constexpr int HandsOnlySectionCount = 5;
inline constexpr double TutorialMinimumLifespanMilliseconds = 3'600'000;
inline constexpr std::string_view TutorialFileName = "tutorial.json";

enum class TutorialList : std::int32_t { P1 = 0, P2 = 1, P1HandsOnly = 2, P2HandsOnly = 3 };
inline constexpr std::array<std::string_view, 4> TutorialListNames{"P1TutorialMoves", "P2TutorialMoves",
                                                                   "P1HandsOnlyTutorialMoves", "P2HandsOnlyTutorialMoves"};

constexpr bool IsHandsOnly(TutorialList list) { return list == TutorialList::P1HandsOnly || list == TutorialList::P2HandsOnly; }
constexpr int SectionCount(TutorialList list) { return IsHandsOnly(list) ? HandsOnlySectionCount : FullBodySectionCount; }
// The list a player plays in a body mode (playerIndex 0 or 1).
constexpr TutorialList ListFor(int playerIndex, bool armsOnly) {
    return static_cast<TutorialList>((playerIndex == 0 ? 0 : 1) + (armsOnly ? 2 : 0));
}

// The collections' texts, list by list (empty lists when the file did not load).
struct TutorialMoves {
    std::array<std::vector<std::string>, 4> collections;
    const std::string& Collection(TutorialList list, TutorialSection section) const {
        return collections[static_cast<std::size_t>(list)][static_cast<std::size_t>(section)];
    }
};

// Every rule the document breaks; a problem's track is the list's name and its event index the
// section. Nothing when the document is fine.
std::vector<ChoreographyProblem> LintTutorialMoves(const nlohmann::json& document);

struct TutorialFileReport {
    std::filesystem::path file;
    TutorialMoves moves;                        // filled only when there are no problems
    std::vector<ChoreographyProblem> problems;  // a file that does not read is one MoveData problem
};
TutorialFileReport LoadTutorialFile(const std::filesystem::path& file);

// "FILE: LIST #INDEX: RULE: DETAIL" (the list part left out for a problem of the whole file).
std::string FormatTutorialProblem(const std::filesystem::path& file, const ChoreographyProblem& problem);

}  // namespace Kinetra::Gameplay::Data
