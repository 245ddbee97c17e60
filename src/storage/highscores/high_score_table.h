// One song's ten best results, per difficulty and per body mode (four lists, best first), and its
// one-line JSON text. Scores are written as the float's shortest round-trip decimal with a point.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/game_configuration.h"

namespace Kinetra::Core::HighScores {

struct HighScoreEntry {
    std::string playerID;
    float playerScore = 0.0f;

    // Higher scores first.
    int CompareTo(const HighScoreEntry& other) const;
};

// "100.0", "99.9", "0.00001": shortest text that reads back as the same float, never an exponent.
std::string ScoreText(float score);

class HighScoreTable {
public:
    using IsKnownPlayer = std::function<bool(const std::string& playerID)>;
    static constexpr int HighScoresPerSong = 10;

    std::string songID;
    std::vector<HighScoreEntry> easyScores;
    std::vector<HighScoreEntry> hardScores;
    std::vector<HighScoreEntry> handsOnlyEasyScores;
    std::vector<HighScoreEntry> handsOnlyHardScores;

    // The list for a result; nothing for Null. Throws Engine::NotImplementedError-like std::logic_error
    // "Handling for difficulty [{0}] not implemented." for any other value.
    std::vector<HighScoreEntry>* ListFor(Gameplay::GameDifficulty difficulty, bool isHandsOnly);
    const std::vector<HighScoreEntry>* ListFor(Gameplay::GameDifficulty difficulty, bool isHandsOnly) const;

    // Appends, sorts and trims to ten; true when the list was empty or the score beats its best.
    // Trimming drops entries of unknown players before known ones, lowest first, so a result without a
    // profile never pushes a real one out.
    bool AddNewScore(const std::string& playerID, float score, Gameplay::GameDifficulty difficulty, bool isHandsOnly,
                     const IsKnownPlayer& isKnownPlayer);
    std::optional<HighScoreEntry> GetHighScore(Gameplay::GameDifficulty difficulty, bool isHandsOnly) const;
    // Drops entries of unknown players from all four lists (easy, hard, arms-only easy, arms-only hard).
    void StripNonExistentPlayers(const IsKnownPlayer& isKnownPlayer);
    // Best first in every list; equal scores keep their order.
    void SortLists();

    std::string ToJson() const;
    // Nothing for the JSON literal null; throws std::runtime_error (naming `source`) for malformed text, a wrong type or a
    // score that is not a finite number. Missing lists are empty; unknown keys are ignored.
    static std::optional<HighScoreTable> FromJson(std::string_view text, std::string_view source);
};

}  // namespace Kinetra::Core::HighScores
