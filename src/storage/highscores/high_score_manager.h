// The high-score tables of every song, loaded once at start-up from <data>/Highscores/<songID>.json,
// changed by each finished game's results and written back at once (atomically: a crash leaves the old
// table or the new one). A table file that cannot be read, or whose "songID" is not a plain GUID, is
// set aside as "<name>.corrupt" and logged, so no later result replaces it; the other tables load.
//
// One mutex guards ScoreTables. Every public operation takes it; the saves that AddScore makes go
// through private functions that expect it held.
#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "core/game_configuration.h"
#include "storage/highscores/high_score_table.h"

namespace Kinetra::Core::HighScores {

class HighScoreManager {
public:
    static constexpr const char* DirectoryName_Root = "Highscores";
    static constexpr const char* FileExtension = ".json";
    static constexpr int HighScoresPerSong = HighScoreTable::HighScoresPerSong;
    static constexpr std::size_t MaximumTableBytes = 1024 * 1024;

    // <persistent data>/Highscores, set by Initialize.
    static inline std::filesystem::path RootDirectory;

    // RootDirectory from the persistent-data folder, VerifyDirectory, LoadScoreTables. After the profiles.
    static void Initialize();
    static void VerifyDirectory();
    static void LoadScoreTables();
    static void LoadScoreTable(const std::filesystem::path& file);

    static bool HasHighScoreTable(const std::string& songID);
    // A copy: callers read it without holding the lock.
    static std::optional<HighScoreTable> GetHighScoreTable(const std::string& songID);

    // Adds one result and saves the song's table; true when it is a new best. False (logged) for a song
    // id that is not a plain GUID or a score that is not finite. Throws for a difficulty other than
    // Easy, Hard and Null. A failed save is logged; memory keeps the result.
    static bool AddScore(const std::string& songID, Gameplay::GameDifficulty difficulty, const std::string& playerID,
                         float score, bool isArmsOnly);
    static void AddNewScoreTable(const std::string& songID);
    // False when there is no such table, the id is unsafe or the write failed (logged).
    static bool SaveScoreTable(const std::string& songID);
    static void SaveScoreTables();
    static void ClearAllHighScores();
    static void StripNonExistentPlayersFromAllTables();

    // Whether an entry's player still counts: a loaded profile, or a profile folder whose files failed
    // to load (its scores wait for it to be mended).
    static bool IsKnownPlayer(const std::string& playerID);

    // Tests and tools: the tables in memory.
    static std::map<std::string, HighScoreTable> ScoreTablesSnapshot();

private:
    static inline std::map<std::string, HighScoreTable> ScoreTables;
    static inline std::mutex Mutex;

    static void LoadScoreTableLocked(const std::filesystem::path& file);
    static bool SaveScoreTableLocked(const std::string& songID);
};

}  // namespace Kinetra::Core::HighScores
