// The tutorial's moves file: the shipped one keeps every rule, and each broken copy is reported with its
// list, section and rule.
#include "gameplay/data/tutorial_moves.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/paths.h"
#include "support/temporary_folder.h"

namespace Kinetra::Gameplay::Data {
namespace {

// Reads the file anew on each call, so an edit made for one row cannot carry over into the next.
nlohmann::json Shipped() {
    nlohmann::json document;
    std::ifstream(Engine::Paths::Asset("tutorial/tutorial.json")) >> document;
    return document;
}

// Returns a reference into the document, so assigning through it edits the document itself.
// Sections count from 0, and the first move of the section is taken.
nlohmann::json& Move(nlohmann::json& document, const char* list, int section) { return document[list][section]["moves"][0]; }

TEST(TutorialMovesTest, TheShippedFileKeepsEveryRule) {
    const TutorialFileReport report = LoadTutorialFile(Engine::Paths::Asset("tutorial/tutorial.json"));
    // Every problem becomes a failure of its own, so one run lists all that is wrong with the
    // file.
    for (const auto& problem : report.problems) ADD_FAILURE() << FormatTutorialProblem(report.file, problem);
    // An empty problem list alone would not show that moves were loaded, so the length of each of
    // the four lists is compared as well.
    for (std::size_t list = 0; list < 4; ++list)
        EXPECT_EQ(static_cast<int>(report.moves.collections[list].size()), SectionCount(static_cast<TutorialList>(list)));
}

// One way to break the shipped file and the report expected for it.
struct BadRow {
    const char* name;
    // Edits a fresh copy of the shipped document in place.
    std::function<void(nlohmann::json&)> breakIt;
    ChoreographyRule rule;
    std::string list;
    // Index of the section at fault, or -1 when the fault belongs to the list as a whole, such as
    // a missing list.
    int section;
};

TEST(TutorialMovesTest, EachBrokenRuleIsReportedWithListSectionAndRule) {
    // Each row changes one thing in a file that otherwise passes. The lifespan row shows how close
    // a value may come and still fail: 3599000 is 3599 seconds in milliseconds, one second short
    // of the hour.
    const std::vector<BadRow> rows = {
        {"a list too short", [](nlohmann::json& d) { d["P1HandsOnlyTutorialMoves"].erase(4); }, ChoreographyRule::TutorialList,
         "P1HandsOnlyTutorialMoves", -1},
        {"a list missing", [](nlohmann::json& d) { d.erase("P2TutorialMoves"); }, ChoreographyRule::TutorialList, "P2TutorialMoves", -1},
        {"two moves in a section", [](nlohmann::json& d) { d["P1TutorialMoves"][0]["moves"].push_back(Move(d, "P1TutorialMoves", 0)); },
         ChoreographyRule::TutorialKind, "P1TutorialMoves", 0},
        {"a touch where a clap belongs", [](nlohmann::json& d) { Move(d, "P2TutorialMoves", 3)["type"] = 0; },
         ChoreographyRule::TutorialKind, "P2TutorialMoves", 3},
        {"a curved swipe in the straight section",
         [](nlohmann::json& d) { Move(d, "P1TutorialMoves", 1) = Move(d, "P1TutorialMoves", 2); }, ChoreographyRule::TutorialKind,
         "P1TutorialMoves", 1},
        {"an hour less a second", [](nlohmann::json& d) { Move(d, "P1TutorialMoves", 4)["lifespan"] = 3599000.0; },
         ChoreographyRule::Lifespan, "P1TutorialMoves", 4},
        {"a foot in the arms-only list", [](nlohmann::json& d) { Move(d, "P2HandsOnlyTutorialMoves", 0)["limb"] = 2; },
         ChoreographyRule::HandsOnly, "P2HandsOnlyTutorialMoves", 0},
        {"a hand on row 4", [](nlohmann::json& d) { Move(d, "P1TutorialMoves", 0)["position"]["y"] = 4; }, ChoreographyRule::Reach,
         "P1TutorialMoves", 0},
        {"a foot on row 3", [](nlohmann::json& d) { Move(d, "P2TutorialMoves", 5)["position"]["y"] = 3; }, ChoreographyRule::Reach,
         "P2TutorialMoves", 5},
        {"a swipe ending out of reach",
         [](nlohmann::json& d) {
             // The payload is JSON text held in a string, so it is replaced whole. The start
             // position stays as shipped, and the end on row 5 is what is out of reach.
             Move(d, "P1TutorialMoves", 1)["payload"] = R"({"endPosition":{"x":4,"y":5},"isCurvedSwipe":false})";
         },
         ChoreographyRule::Reach, "P1TutorialMoves", 1},
        {"a pose foot raised to row 1",
         [](nlohmann::json& d) {
             // Both sub-spots are on row 1. The foot, limb 2, is the one that may not be there;
             // limb 0 is given the same cell.
             Move(d, "P1TutorialMoves", 4)["payload"] =
                 R"({"subSpots":[{"limb":0,"position":{"x":1,"y":1}},{"limb":2,"position":{"x":1,"y":1}}]})";
         },
         ChoreographyRule::Reach, "P1TutorialMoves", 4},
        {"the songs' rules too: a cell off the grid", [](nlohmann::json& d) { Move(d, "P1TutorialMoves", 6)["position"]["x"] = 6; },
         ChoreographyRule::Cell, "P1TutorialMoves", 6},
        {"a collection text that does not parse", [](nlohmann::json& d) { d["P2TutorialMoves"][2] = "{\"moves\": ["; },
         ChoreographyRule::MoveData, "P2TutorialMoves", 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        nlohmann::json document = Shipped();
        row.breakIt(document);
        const auto problems = LintTutorialMoves(document);
        // One matching report is enough, because a single edit may break more than one rule. Rule,
        // list and section must agree within the same problem, not across several.
        const bool found = std::any_of(problems.begin(), problems.end(), [&](const ChoreographyProblem& problem) {
            return problem.rule == row.rule && problem.track == row.list && problem.eventIndex == row.section;
        });
        EXPECT_TRUE(found);
        // With no match, the problems that did come back are printed, which shows whether the
        // rule, the list or the section was off.
        if (!found)
            for (const auto& problem : problems) ADD_FAILURE() << "reported instead: " << FormatTutorialProblem("tutorial.json", problem);
        // The tutorial refuses what the linter reports.
        KinetraTesting::TemporaryFolder folder;
        // The unnamed stream closes at the end of the statement, so the loader below reads a
        // finished file.
        std::ofstream(folder / "tutorial.json") << document.dump();
        const auto report = LoadTutorialFile(folder / "tutorial.json");
        EXPECT_FALSE(report.problems.empty());
        // The rows break four different lists, yet the list at index 0 is empty after each of
        // them: a fault in one list holds back the moves of another too.
        EXPECT_TRUE(report.moves.collections[0].empty());
    }
}

TEST(TutorialMovesTest, AProblemLineNamesFileListSectionAndRule) {
    // The section is printed as stored, counted from 0, so 3 becomes #3. The -1 after it leaves no
    // trace in the line.
    const ChoreographyProblem problem{ChoreographyRule::Reach, "P1TutorialMoves", 3, -1, "move 0 puts a hand on row 4"};
    EXPECT_EQ(FormatTutorialProblem("assets/tutorial/tutorial.json", problem),
              "assets/tutorial/tutorial.json: P1TutorialMoves #3: reach: move 0 puts a hand on row 4");
}

}  // namespace
}  // namespace Kinetra::Gameplay::Data
