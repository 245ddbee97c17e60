/*
 * Keeps every song's high-score table in memory under one mutex and mirrors each to a file named
 * after its song id. Initialize sets the folder, then loads the files, dropping entries whose
 * player is no longer known. AddScore changes a table and saves it while still holding the lock.
 * Deleting a profile strips its entries from memory, and a song's file follows at that song's next
 * save. File changes depend on whether saving is allowed; the tables in memory work either way.
 */
#include "storage/highscores/high_score_manager.h"

#include <cmath>
#include <system_error>
#include <vector>

#include "engine/file_recovery.h"
#include "engine/file_writer.h"
#include "engine/data_folder.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "storage/profiles/profile_manager.h"
#include "storage/store_files.h"
#include "toolkit/memory/guid.h"

namespace Kinetra::Core::HighScores {
namespace {

namespace fs = std::filesystem;
using Orvo::CommonToolkit::MemoryManagement::Guid;

// The table code calls this while Mutex is held, so IsKnownPlayer must not take Mutex: std::mutex
// cannot be locked twice by one thread.
const HighScoreTable::IsKnownPlayer KnownPlayer = [](const std::string& id) { return HighScoreManager::IsKnownPlayer(id); };

}  // namespace

void HighScoreManager::Initialize() {
    // A function-local static is initialised once, so calling Initialize again does not subscribe
    // a second time.
    static const bool subscribed = [] {
        Profiles::ProfileManager::OnProfileDeleted.Subscribe([] { StripNonExistentPlayersFromAllTables(); });
        return true;
    }();
    (void)subscribed;
    // Must be set first: the two calls below both work on this folder.
    RootDirectory = Engine::Paths::PersistentDataPath() / DirectoryName_Root;
    VerifyDirectory();
    LoadScoreTables();
}

void HighScoreManager::VerifyDirectory() {
    if (!Engine::DataFolder::SavingEnabled()) return;
    std::error_code code;
    fs::create_directories(RootDirectory, code);
    if (code) Engine::Log::Error("Cannot create the high score folder ", RootDirectory.string(), ": ", code.message());
}

bool HighScoreManager::IsKnownPlayer(const std::string& playerID) {
    return Profiles::ProfileManager::HasProfile(playerID) || Profiles::ProfileManager::HasProfileFolder(playerID);
}

// Does not clear ScoreTables first: a loaded file replaces the table with its id, and tables
// without a file stay as they are.
void HighScoreManager::LoadScoreTables() {
    const std::lock_guard lock(Mutex);
    if (Engine::DataFolder::SavingEnabled()) Engine::RemoveStaleTemporaries(RootDirectory);
    std::error_code code;
    // The paths are collected before any file is loaded, because loading may set a bad file aside,
    // and that would change the folder while it is being listed.
    std::vector<fs::path> files;
    for (fs::directory_iterator entry(RootDirectory, code), end; !code && entry != end; entry.increment(code)) {
        // typeError is separate from code, so a file whose type cannot be read is skipped without
        // ending the loop. A file set aside as "x.json.corrupt" has the extension ".corrupt" and
        // is not picked up again.
        std::error_code typeError;
        if (entry->is_regular_file(typeError) && entry->path().extension() == FileExtension) files.push_back(entry->path());
    }
    if (code) Engine::Log::Error("Cannot list the high score tables in ", RootDirectory.string(), ": ", code.message());
    for (const auto& file : files) LoadScoreTableLocked(file);
}

void HighScoreManager::LoadScoreTable(const fs::path& file) {
    const std::lock_guard lock(Mutex);
    LoadScoreTableLocked(file);
}

// Expects Mutex to be held. A problem with one file is logged and ends only that file's load.
void HighScoreManager::LoadScoreTableLocked(const fs::path& file) {
    std::string error;
    const auto text = Storage::ReadSmallFile(file, MaximumTableBytes, error);
    if (!text) {
        Engine::Log::Error("Error loading high score table: ", error);
        return;
    }
    std::optional<HighScoreTable> table;
    try {
        table = HighScoreTable::FromJson(*text, file.string());
    } catch (const std::exception& failure) {
        Engine::Log::Error("Error in file: ", file.string());
        Engine::Log::Error("Error deserializing high score table: ", failure.what());
        if (Engine::DataFolder::SavingEnabled()) Engine::KeepAside(file);
        return;
    }
    // FromJson returns nothing, rather than throwing, when the file holds just the JSON literal
    // null.
    if (!table) {
        Engine::Log::Error("Error in file: ", file.string());
        Engine::Log::Error("Error deserializing high score table from JSON: [", *text, "]");
        if (Engine::DataFolder::SavingEnabled()) Engine::KeepAside(file);
        return;
    }
    // The id names the file the table is saved to, so only a plain GUID may come from a file.
    if (!Guid::IsPlainGuid(table->songID)) {
        Engine::Log::Error("Error in file: ", file.string());
        Engine::Log::Error("Error deserializing high score table: \"songID\" '", table->songID, "' is not a song id");
        if (Engine::DataFolder::SavingEnabled()) Engine::KeepAside(file);
        return;
    }
    // File order is not trusted to be best first, and AddNewScore takes the front entry as the
    // best one so far.
    table->SortLists();
    table->StripNonExistentPlayers(KnownPlayer);
    // Copied out first, since the next call moves from the table that holds the id. The id inside
    // the file is the map key, not the file's name, so of two files with the same id the one
    // loaded later wins.
    const std::string songID = table->songID;
    ScoreTables.insert_or_assign(songID, std::move(*table));
}

bool HighScoreManager::HasHighScoreTable(const std::string& songID) {
    const std::lock_guard lock(Mutex);
    return ScoreTables.contains(songID);
}

std::optional<HighScoreTable> HighScoreManager::GetHighScoreTable(const std::string& songID) {
    const std::lock_guard lock(Mutex);
    const auto found = ScoreTables.find(songID);
    if (found == ScoreTables.end()) return std::nullopt;
    return found->second;
}

bool HighScoreManager::AddScore(const std::string& songID, Gameplay::GameDifficulty difficulty, const std::string& playerID,
                                float score, bool isArmsOnly) {
    if (!Guid::IsPlainGuid(songID)) {
        Engine::Log::Error("Cannot add a high score: '", songID, "' is not a song id");
        return false;
    }
    // NaN has no place in an ordering and would break the sort, and ReadList refuses a score that
    // is not finite, so the saved file could not be loaded again.
    if (!std::isfinite(score)) {
        Engine::Log::Error("Cannot add a high score for song ", songID, ": the score ", score, " is not a number");
        return false;
    }
    const std::lock_guard lock(Mutex);
    auto found = ScoreTables.find(songID);
    if (found == ScoreTables.end()) {
        HighScoreTable table;
        table.songID = songID;
        found = ScoreTables.emplace(songID, std::move(table)).first;
    }
    const bool newHighScore = found->second.AddNewScore(playerID, score, difficulty, isArmsOnly, KnownPlayer);
    // SaveScoreTable would lock Mutex a second time, hence the Locked variant. Its result does not
    // affect the return value, which speaks only of the score.
    SaveScoreTableLocked(songID);
    return newHighScore;
}

void HighScoreManager::AddNewScoreTable(const std::string& songID) {
    const std::lock_guard lock(Mutex);
    HighScoreTable table;
    table.songID = songID;
    // Replaces an existing table for the song with an empty one, in memory only; the file stays
    // until the next save.
    ScoreTables.insert_or_assign(songID, std::move(table));
}

bool HighScoreManager::SaveScoreTable(const std::string& songID) {
    const std::lock_guard lock(Mutex);
    return SaveScoreTableLocked(songID);
}

void HighScoreManager::SaveScoreTables() {
    const std::lock_guard lock(Mutex);
    for (const auto& [songID, table] : ScoreTables) SaveScoreTableLocked(songID);
}

bool HighScoreManager::SaveScoreTableLocked(const std::string& songID) {
    const auto found = ScoreTables.find(songID);
    if (found == ScoreTables.end()) return false;
    // AddNewScoreTable accepts any string, so the id is checked again here, before it becomes part
    // of a path.
    if (!Guid::IsPlainGuid(found->second.songID)) {
        Engine::Log::Error("Error saving high score table: '", found->second.songID, "' is not a song id");
        return false;
    }
    if (!Storage::MayChangeFiles("High scores")) return false;
    std::error_code code;
    // ClearAllHighScores deletes the folder, so it is created again when needed. The error code is
    // not examined; a folder that is still missing shows up as a failed write below.
    fs::create_directories(RootDirectory, code);
    const auto written = Engine::WriteFileAtomically(RootDirectory / (found->second.songID + FileExtension), found->second.ToJson());
    if (!written) {
        Engine::Log::Error("Error saving high score table: ", written.error);
        return false;
    }
    return true;
}

void HighScoreManager::ClearAllHighScores() {
    const std::lock_guard lock(Mutex);
    // Memory is cleared even when files may not be changed; in that case the files stay and a
    // later load brings their scores back.
    ScoreTables.clear();
    if (!Storage::MayChangeFiles("High scores")) return;
    std::error_code code;
    // Removes the folder with everything in it, not just the table files. A folder that does not
    // exist is no error.
    fs::remove_all(RootDirectory, code);
    if (code) Engine::Log::Error("Cannot delete ", RootDirectory.string(), ": ", code.message());
}

void HighScoreManager::StripNonExistentPlayersFromAllTables() {
    const std::lock_guard lock(Mutex);
    for (auto& [songID, table] : ScoreTables) table.StripNonExistentPlayers(KnownPlayer);
}

std::map<std::string, HighScoreTable> HighScoreManager::ScoreTablesSnapshot() {
    const std::lock_guard lock(Mutex);
    return ScoreTables;
}

}  // namespace Kinetra::Core::HighScores
