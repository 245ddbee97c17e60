/*
 * Holds one song's results in four lists and converts them to and from JSON. The Lists array
 * drives reading, writing, sorting and stripping, while ListFor picks a single list for a result
 * or a query. AddNewScore relies on its list being sorted best first; FromJson keeps the file's
 * order, so SortLists must run on a loaded table before scores are added. The player test is
 * passed in by the caller, which keeps this code independent of profiles.
 */
#include "storage/highscores/high_score_table.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/json_reader.h"

namespace Kinetra::Core::HighScores {
namespace {

using Gameplay::GameDifficulty;

// Pairs a JSON key with a pointer to the member list it stands for. A new list needs a row in the
// array below and a case in ListFor.
struct NamedList {
    const char* key;
    std::vector<HighScoreEntry> HighScoreTable::*list;
};
// File order and stripping order.
constexpr NamedList Lists[] = {
    {"easyScores", &HighScoreTable::easyScores},
    {"hardScores", &HighScoreTable::hardScores},
    {"handsOnlyEasyScores", &HighScoreTable::handsOnlyEasyScores},
    {"handsOnlyHardScores", &HighScoreTable::handsOnlyHardScores},
};

// Strictly greater, as the sort requires: equal scores count as equivalent, and stable_sort then
// keeps their order.
bool BetterFirst(const HighScoreEntry& left, const HighScoreEntry& right) { return left.playerScore > right.playerScore; }

// By default dump throws on invalid UTF-8. The replace handler substitutes such bytes, so an odd
// player id cannot make a save fail.
std::string Quoted(const std::string& text) {
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::vector<HighScoreEntry> ReadList(const nlohmann::json& document, const char* key) {
    std::vector<HighScoreEntry> list;
    // A missing or null list reads as empty. Inside an entry, a missing or null playerID becomes
    // "" and a missing playerScore stays 0, but a null playerScore is refused as not a number.
    const auto found = document.find(key);
    if (found == document.end() || found->is_null()) return list;
    if (!found->is_array()) throw std::runtime_error(std::string("\"") + key + "\" is not an array");
    for (const auto& item : *found) {
        if (!item.is_object()) throw std::runtime_error(std::string("an entry of \"") + key + "\" is not an object");
        HighScoreEntry entry;
        const auto player = item.find("playerID");
        if (player != item.end() && !player->is_null()) entry.playerID = player->get<std::string>();
        const auto score = item.find("playerScore");
        if (score != item.end()) {
            if (!score->is_number()) throw std::runtime_error(std::string("a \"playerScore\" of \"") + key + "\" is not a number");
            entry.playerScore = static_cast<float>(score->get<double>());
            // Tested after narrowing: 1e39 fits a double but is beyond the float range, which ends
            // near 3.4e38.
            if (!std::isfinite(entry.playerScore))
                throw std::runtime_error(std::string("a \"playerScore\" of \"") + key + "\" is out of range");
        }
        list.push_back(std::move(entry));
    }
    return list;
}

}  // namespace

int HighScoreEntry::CompareTo(const HighScoreEntry& other) const {
    if (playerScore == other.playerScore) return 0;
    return playerScore > other.playerScore ? -1 : 1;
}

std::string ScoreText(float score) {
    // Fixed notation stays within 64 characters: the largest float has 39 digits, and the smallest
    // positive one, 1e-45, takes 47 characters.
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, score, std::chars_format::fixed);
    std::string text = error == std::errc() ? std::string(buffer, end) : std::string("0");
    // to_chars writes 100 as "100", which becomes "100.0" here; "99.9" already has its point and
    // is left alone.
    if (text.find('.') == std::string::npos) text += ".0";
    return text;
}

std::vector<HighScoreEntry>* HighScoreTable::ListFor(GameDifficulty difficulty, bool isHandsOnly) {
    // Reuses the const overload so that the choice is written once. Casting const away is allowed
    // because this overload is only called on a non-const table.
    return const_cast<std::vector<HighScoreEntry>*>(std::as_const(*this).ListFor(difficulty, isHandsOnly));
}

const std::vector<HighScoreEntry>* HighScoreTable::ListFor(GameDifficulty difficulty, bool isHandsOnly) const {
    switch (difficulty) {
        case GameDifficulty::Easy: return isHandsOnly ? &handsOnlyEasyScores : &easyScores;
        case GameDifficulty::Hard: return isHandsOnly ? &handsOnlyHardScores : &hardScores;
        // Callers take nullptr as nothing to record or report. The switch has no default, so any
        // other value falls through to the throw.
        case GameDifficulty::Null: return nullptr;
    }
    throw std::logic_error("Handling for difficulty [" + std::to_string(static_cast<int>(difficulty)) + "] not implemented.");
}

bool HighScoreTable::AddNewScore(const std::string& playerID, float score, GameDifficulty difficulty, bool isHandsOnly,
                                 const IsKnownPlayer& isKnownPlayer) {
    auto* list = ListFor(difficulty, isHandsOnly);
    if (!list) return false;
    // Decided before the insertion and the trimming, against the front of the sorted list. A tie
    // with the best is not a new high score, and the stable sort places it behind the older entry.
    const bool newHighScore = list->empty() || score > list->front().playerScore;
    list->push_back({playerID, score});
    std::stable_sort(list->begin(), list->end(), BetterFirst);
    // A loop rather than a single removal, since a list read from a file is not trimmed on loading
    // and may hold more than one entry too many.
    while (list->size() > static_cast<std::size_t>(HighScoresPerSong)) {
        // The lowest entry of an unknown player goes first; with none, the lowest entry.
        auto victim = list->end() - 1;
        // Walks from the lowest score upwards. With eleven entries and unknown players at indexes
        // 4 and 7, index 7 is removed.
        for (auto entry = list->rbegin(); entry != list->rend(); ++entry) {
            if (!isKnownPlayer(entry->playerID)) {
                // A reverse iterator's base() points one element past the one it refers to, so it
                // is advanced once first to name the same entry.
                victim = std::next(entry).base();
                break;
            }
        }
        list->erase(victim);
    }
    return newHighScore;
}

std::optional<HighScoreEntry> HighScoreTable::GetHighScore(GameDifficulty difficulty, bool isHandsOnly) const {
    const auto* list = ListFor(difficulty, isHandsOnly);
    if (!list || list->empty()) return std::nullopt;
    // Under BetterFirst the "smallest" element is the highest score, so this works on an unsorted
    // list too; among equal scores the first is returned.
    return *std::min_element(list->begin(), list->end(), BetterFirst);
}

void HighScoreTable::StripNonExistentPlayers(const IsKnownPlayer& isKnownPlayer) {
    for (const auto& named : Lists) {
        auto& list = this->*named.list;
        // Goes backwards because erasing shifts only the later entries, which have been visited
        // already. For three entries the indexes are 2, 1, 0; an empty list is not entered.
        for (auto index = list.size(); index-- > 0;)
            if (!isKnownPlayer(list[index].playerID)) list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
    }
}

void HighScoreTable::SortLists() {
    for (const auto& named : Lists) std::stable_sort((this->*named.list).begin(), (this->*named.list).end(), BetterFirst);
}

std::string HighScoreTable::ToJson() const {
    // Written by hand: nlohmann would print the float widened to double (99.9000015258789).
    std::string text = "{\"songID\":" + Quoted(songID);
    for (const auto& named : Lists) {
        text += ",\"";
        text += named.key;
        text += "\":[";
        bool first = true;
        for (const auto& entry : this->*named.list) {
            if (!first) text += ',';
            first = false;
            text += "{\"playerID\":" + Quoted(entry.playerID) + ",\"playerScore\":" + ScoreText(entry.playerScore) + "}";
        }
        text += ']';
    }
    text += '}';
    return text;
}

std::optional<HighScoreTable> HighScoreTable::FromJson(std::string_view text, std::string_view source) {
    auto parsed = Engine::ParseJson(text, Engine::JsonFileKind::Store, source);
    // Thrown outside the try block, so the parser's message passes unchanged, without the source
    // prefix added below.
    if (!parsed) throw std::runtime_error(parsed.error);
    const nlohmann::json& document = *parsed.value;
    try {
        if (document.is_null()) return std::nullopt;
        if (!document.is_object())
            throw std::runtime_error("a high score table is a JSON object, not " + std::string(document.type_name()));
        HighScoreTable table;
        const auto song = document.find("songID");
        // A missing or null songID leaves it empty instead of failing; HighScoreManager then
        // refuses the table because the id is not a plain GUID.
        if (song != document.end() && !song->is_null()) table.songID = song->get<std::string>();
        for (const auto& named : Lists) table.*named.list = ReadList(document, named.key);
        return table;
    } catch (const std::exception& error) {
        // Also catches the JSON library's own type errors, such as a songID that is a number, so
        // they too name the source and arrive as std::runtime_error.
        throw std::runtime_error(std::string(source) + ": " + error.what());
    }
}

}  // namespace Kinetra::Core::HighScores
