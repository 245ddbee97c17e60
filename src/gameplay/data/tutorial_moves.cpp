/*
 * Checks the tutorial document against its rules and, if it keeps them all, turns it into move
 * texts. LoadTutorialFile reads the file and passes it to LintTutorialMoves, which checks the four
 * lists and sends each collection to LintSection. Problems pile up in one vector instead of
 * stopping at the first, so a single run shows as many as can be found. Moves are copied out only
 * when that vector is still empty.
 */
#include "gameplay/data/tutorial_moves.h"

#include <nlohmann/json.hpp>

#include "engine/json_reader.h"

namespace Kinetra::Gameplay::Data {
namespace {

// What a section teaches. The name is a phrase with its article, ready to be dropped into a
// problem's text.
struct SectionKind {
    MoveType type = MoveType::TOUCH;
    bool curved = false;  // swipes only
    const char* name = "";
};

// The default covers the three touch sections, 0, 5 and 6. Hands-only lists use the same numbering
// but stop at 4, so they end with the pose.
SectionKind KindOf(int section) {
    switch (static_cast<TutorialSection>(section)) {
        case TutorialSection::SSWIPE: return {MoveType::SWIPE, false, "a straight swipe"};
        case TutorialSection::CSWIPE: return {MoveType::SWIPE, true, "a curved swipe"};
        case TutorialSection::CLAP: return {MoveType::CLAP, false, "a clap"};
        case TutorialSection::POSE: return {MoveType::POSE, false, "a pose"};
        default: return {MoveType::TOUCH, false, "a touch spot"};
    }
}

bool IsHand(UIPointType limb) { return limb == UIPointType::LeftHand || limb == UIPointType::RightHand; }

// Rows a limb reaches standing: hands 0 to 3, feet 4 and 5.
void CheckReach(UIPointType limb, const GridPosition& cell, const std::string& where, std::string_view list, int index,
                std::vector<ChoreographyProblem>& problems) {
    if (!Core::BodyTracking::IsValid(limb) || !cell.IsOnGrid()) return;  // reported by the move rules
    const bool hand = IsHand(limb);
    // The boundary falls between rows 3 and 4: a hand on row 3 passes and on row 4 is reported, a
    // foot the other way round.
    if (hand ? cell.y <= 3 : cell.y >= 4) return;
    problems.push_back({ChoreographyRule::Reach, std::string(list), index, -1,
                        where + (hand ? " puts a hand on row " : " puts a foot on row ") + std::to_string(cell.y) +
                            (hand ? "; hands reach rows 0 to 3" : "; feet reach rows 4 and 5")});
}

// Works in stages. A fault in the structure (no parse, no "moves" array, not exactly one move) is
// reported alone and ends the check, because the later rules need a parsed move. Once there is
// one, the remaining rules are all applied and may each add a problem.
void LintSection(const nlohmann::json& collectionValue, TutorialList list, int index, std::vector<ChoreographyProblem>& problems) {
    const std::string_view listName = TutorialListNames[static_cast<std::size_t>(list)];
    const auto add = [&](ChoreographyRule rule, std::string detail) {
        problems.push_back({rule, std::string(listName), index, -1, std::move(detail)});
    };
    nlohmann::json collection;
    try {
        // A collection may be an object or the text of one; text is parsed here so that the checks
        // below see one form.
        collection = collectionValue.is_string()
                         ? Engine::ParseJsonOrThrow(collectionValue.get<std::string>(), Engine::JsonFileKind::MoveText, "collection")
                         : collectionValue;
    } catch (const nlohmann::json::exception& error) {
        return add(ChoreographyRule::MoveData, std::string("the move collection does not parse: ") + error.what());
    }
    if (!collection.is_object()) return add(ChoreographyRule::MoveData, "the move collection is not a JSON object");
    const auto moves = collection.find("moves");
    if (moves == collection.end() || !moves->is_array()) return add(ChoreographyRule::MoveData, "the collection has no \"moves\" array");
    const SectionKind kind = KindOf(index);
    if (moves->size() != 1)
        return add(ChoreographyRule::TutorialKind, "holds " + std::to_string(moves->size()) + " moves; a section teaches one, " + kind.name);
    MoveData move;
    try {
        (*moves)[0].get_to(move);
    } catch (const nlohmann::json::exception& error) {
        return add(ChoreographyRule::MoveData, std::string("move 0 does not parse: ") + error.what());
    }
    // Marks where this move's own problems begin. The vector also holds those of earlier sections,
    // so testing it for empty would not tell whether this move has passed so far.
    const std::size_t before = problems.size();
    LintMove(move, "move 0", IsHandsOnly(list), listName, index, problems);
    // Exactly 3600000 passes; 3599999 is reported. The added problem also makes the count differ
    // from before, which turns off the curve check below.
    if (!(move.lifespan >= TutorialMinimumLifespanMilliseconds))
        add(ChoreographyRule::Lifespan, "move 0 lives " + std::to_string(static_cast<long long>(move.lifespan)) +
                                            " ms; a tutorial move needs at least 3600000 (an hour), or it times out and the tutorial stalls");
    bool curved = false;
    if (move.type == MoveType::SWIPE && problems.size() == before) {
        // With exceptions off, a payload that does not parse gives a value that is not an object,
        // and curved stays false.
        const auto payload = nlohmann::json::parse(move.payload, nullptr, false);
        curved = payload.is_object() && payload.value("isCurvedSwipe", false);
    }
    // The curve is compared only if nothing was reported so far, since otherwise curved was never
    // read. Take a curved swipe in section 2 with too short a lifespan: curved is still false, and
    // without the guard the move would also be called the wrong kind. A wrong move type is
    // reported in either case.
    if (move.type != kind.type || (kind.type == MoveType::SWIPE && problems.size() == before && curved != kind.curved))
        add(ChoreographyRule::TutorialKind, std::string("move 0 is not ") + kind.name + ", the move this section teaches");
    CheckReach(move.limb, move.position, "move 0", listName, index, problems);
    if (move.type == MoveType::SWIPE) {
        try {
            if (const auto swipe = ParseSwipePayload(move)) CheckReach(move.limb, swipe->endPosition, "move 0's end", listName, index, problems);
        } catch (const std::exception&) {  // reported by the move rules
        }
    } else if (move.type == MoveType::POSE) {
        // A pose puts several limbs on the grid, so each sub-spot is checked with its own limb, in
        // addition to the move's own position above.
        try {
            if (const auto pose = ParsePosePayload(move))
                for (std::size_t spot = 0; spot < pose->subSpots.size(); ++spot)
                    CheckReach(pose->subSpots[spot].limb, pose->subSpots[spot].position, "move 0 sub-spot " + std::to_string(spot),
                               listName, index, problems);
        } catch (const std::exception&) {  // reported by the move rules
        }
    }
}

}  // namespace

std::vector<ChoreographyProblem> LintTutorialMoves(const nlohmann::json& document) {
    std::vector<ChoreographyProblem> problems;
    if (!document.is_object()) {
        problems.push_back({ChoreographyRule::TutorialList, "", -1, -1, "the file is not a JSON object"});
        return problems;
    }
    for (std::size_t listIndex = 0; listIndex < TutorialListNames.size(); ++listIndex) {
        const auto list = static_cast<TutorialList>(listIndex);
        const std::string name(TutorialListNames[listIndex]);
        const auto found = document.find(name);
        const int wanted = SectionCount(list);
        if (found == document.end() || !found->is_array()) {
            problems.push_back({ChoreographyRule::TutorialList, name, -1, -1,
                                "missing or not a list; it needs " + std::to_string(wanted) + " move collections"});
            continue;
        }
        // A wrong count does not end the check of the list: the collections that are there are
        // still examined.
        if (static_cast<int>(found->size()) != wanted) {
            problems.push_back({ChoreographyRule::TutorialList, name, -1, -1,
                                "holds " + std::to_string(found->size()) + " move collections; it needs " + std::to_string(wanted)});
        }
        // Stops at the shorter of the two lengths. With 9 collections where 7 are wanted, 0 to 6
        // are checked and the surplus shows only in the count problem, so KindOf never sees an
        // index that has no section.
        for (int index = 0; index < static_cast<int>(found->size()) && index < wanted; ++index)
            LintSection((*found)[static_cast<std::size_t>(index)], list, index, problems);
    }
    return problems;
}

TutorialFileReport LoadTutorialFile(const std::filesystem::path& file) {
    TutorialFileReport report;
    report.file = file;
    const Engine::JsonDocument document = Engine::ReadJson(file, Engine::JsonFileKind::DataAsset);
    if (!document) {
        report.problems.push_back({ChoreographyRule::MoveData, "", -1, -1, document.error});
        return report;
    }
    report.problems = LintTutorialMoves(*document.value);
    // Leaves moves empty when there is any problem. Callers must look at problems before using
    // TutorialMoves::Collection, which indexes the lists without checking their size.
    if (!report.problems.empty()) return report;
    // The clean check above has shown that each list is present, is an array and has its full
    // length, so the lookup needs no test. Objects are written out as text, so both forms end up
    // as strings.
    for (std::size_t listIndex = 0; listIndex < TutorialListNames.size(); ++listIndex)
        for (const auto& collection : (*document.value)[std::string(TutorialListNames[listIndex])])
            report.moves.collections[listIndex].push_back(collection.is_string() ? collection.get<std::string>() : collection.dump());
    return report;
}

// A problem of a whole list has a track but the index -1, which drops the "#" part:
// "P1TutorialMoves: " and not "P1TutorialMoves #2: ".
std::string FormatTutorialProblem(const std::filesystem::path& file, const ChoreographyProblem& problem) {
    std::string line = file.string() + ": ";
    if (!problem.track.empty()) {
        line += problem.track;
        if (problem.eventIndex >= 0) line += " #" + std::to_string(problem.eventIndex);
        line += ": ";
    }
    return line + std::string(RuleName(problem.rule)) + ": " + problem.detail;
}

}  // namespace Kinetra::Gameplay::Data
