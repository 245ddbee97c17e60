// kinetra-store: what a data folder holds, read without changing anything (no file is set aside,
// renamed or deleted, unlike the game's own loading).
//
//   kinetra-store [--data-dir DIR] [--json] profiles
//   kinetra-store [--data-dir DIR] [--json] scores [SONG]     SONG: a song's folder name or guid
//   kinetra-store [--data-dir DIR] [--json] check             unreadable and kept-aside files; exit 1 if any
//   kinetra-store [--data-dir DIR] [--json] events [--tail N]
//
// Exit status: 0 done, 1 check found problems, 2 usage error.
#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/file_recovery.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "engine/render/pixel_image.h"
#include "gameplay/data/song_data.h"
#include "services/analytics/event_log_sink.h"
#include "storage/highscores/high_score_manager.h"
#include "storage/profiles/profile_manager.h"
#include "storage/store_files.h"
#include "toolkit/memory/guid.h"

namespace fs = std::filesystem;
using Kinetra::Core::HighScores::HighScoreEntry;
using Kinetra::Core::HighScores::HighScoreManager;
using Kinetra::Core::HighScores::HighScoreTable;
using Kinetra::Core::HighScores::ScoreText;
using Kinetra::Core::Profiles::Profile;
using Kinetra::Core::Profiles::ProfileManager;

namespace {

constexpr int Done = 0;
constexpr int ProblemsFound = 1;
constexpr int UsageError = 2;

constexpr const char* UsageText =
    "usage: kinetra-store [--data-dir DIR] [--json] COMMAND\n"
    "  profiles               every profile, most recently played first\n"
    "  scores [SONG]          high-score tables (SONG: a song folder name or guid)\n"
    "  check                  unreadable and kept-aside files (exit 1 if any)\n"
    "  events [--tail N]      the analytics event log, the last N events\n";

// Writes to stderr, which keeps standard output free for the listing or JSON, and returns the
// status so that callers can complain and leave in one statement.
int Usage(const std::string& complaint) {
    std::cerr << "kinetra-store: " << complaint << "\n" << UsageText;
    return UsageError;
}

struct Problem {
    fs::path file;
    std::string what;
};

// A profile with the name of its folder. That name serves as the player's id: InitialsOf matches
// it against the playerID stored with a score.
struct LoadedProfile {
    std::string folder;
    Profile profile;
    bool pictureReadable = true;
};

// The result of one pass over the data folder, shared by the profiles, scores and check commands.
// The tables are keyed by song id, so they are listed in the order of the ids, not of the song
// names.
struct Contents {
    std::vector<LoadedProfile> profiles;
    std::map<std::string, HighScoreTable> tables;
    std::vector<Problem> unreadable;
    std::vector<fs::path> keptAside;
    std::vector<fs::path> temporaries;
};

// Sorts the entries of one folder into kept-aside files and writer temporaries by name alone,
// without descending into subfolders. A folder that cannot be opened sets the code and ends the
// loop at once, so it adds nothing and raises no error here.
void NoteSideFiles(const fs::path& folder, Contents& contents) {
    std::error_code code;
    for (fs::directory_iterator entry(folder, code), end; !code && entry != end; entry.increment(code)) {
        const std::string name = entry->path().filename().string();
        if (Engine::IsKeptAsideName(name)) contents.keptAside.push_back(entry->path());
        else if (Engine::IsWriterTemporaryName(name)) contents.temporaries.push_back(entry->path());
    }
}

// The same reading as the stores' own, with the side effects left out.
Contents Read(const fs::path& data) {
    Contents contents;
    std::error_code code;
    const fs::path profiles = data / ProfileManager::DirectoryName_Root;
    std::vector<fs::path> folders;
    // Symbolic links are passed over even when they point to folders. The paths are gathered and
    // sorted first because directory iteration has no defined order.
    for (fs::directory_iterator entry(profiles, code), end; !code && entry != end; entry.increment(code))
        if (entry->is_directory() && !entry->is_symlink()) folders.push_back(entry->path());
    std::sort(folders.begin(), folders.end());
    for (const auto& folder : folders) {
        // Done before the profile is read, because the failures below skip the rest of the loop
        // and the folder's side files would go unreported.
        NoteSideFiles(folder, contents);
        const fs::path textPath = folder / ProfileManager::FileName_Profile;
        const fs::path iconPath = folder / ProfileManager::FileName_Icon;
        std::string error;
        const auto text = Kinetra::Storage::ReadSmallFile(textPath, ProfileManager::MaximumProfileTextBytes, error);
        // A profile whose text cannot be read or parsed is left out of the profile list and noted
        // as a problem, and the reading goes on with the next folder.
        if (!text) {
            contents.unreadable.push_back({textPath, error});
            continue;
        }
        std::optional<std::string> badLastPlayed;
        std::optional<Profile> profile;
        try {
            profile = Profile::FromJson(*text, textPath.string(), badLastPlayed);
        } catch (const std::exception& failure) {
            contents.unreadable.push_back({textPath, failure.what()});
            continue;
        }
        // Parsing can fail in two ways: by throwing, handled above, or by returning an empty
        // optional, which is recorded here.
        if (!profile) {
            contents.unreadable.push_back({textPath, "the file holds null"});
            continue;
        }
        // The picture counts as unreadable until decoding succeeds, overriding the struct's
        // default of true. That way a failed read, which skips the block below, needs no branch of
        // its own.
        LoadedProfile loaded{folder.filename().string(), std::move(*profile), false};
        if (const auto bytes = Kinetra::Storage::ReadSmallFile(iconPath, ProfileManager::MaximumIconBytes, error)) {
            const auto* start = reinterpret_cast<const std::uint8_t*>(bytes->data());
            // Decodes the icon just to learn whether it can be decoded; the pixels are dropped.
            loaded.pictureReadable = Engine::PixelImage::DecodePng({start, bytes->size()}, error).has_value();
        }
        // The error string comes from whichever step failed, reading or decoding. Unlike bad
        // profile text, a bad picture does not remove the profile from the list.
        if (!loaded.pictureReadable) contents.unreadable.push_back({iconPath, error});
        contents.profiles.push_back(std::move(loaded));
    }
    // The order comes from Profile's own comparison, and ListProfiles prints the list as it
    // stands.
    std::sort(contents.profiles.begin(), contents.profiles.end(),
              [](const LoadedProfile& a, const LoadedProfile& b) { return a.profile < b.profile; });

    const fs::path tables = data / HighScoreManager::DirectoryName_Root;
    NoteSideFiles(tables, contents);
    std::vector<fs::path> files;
    for (fs::directory_iterator entry(tables, code), end; !code && entry != end; entry.increment(code))
        if (entry->is_regular_file() && entry->path().extension() == HighScoreManager::FileExtension) files.push_back(entry->path());
    // The order matters beyond tidiness: if two files name the same song, the one later in path
    // order replaces the earlier one in the map below.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        std::string error;
        const auto text = Kinetra::Storage::ReadSmallFile(file, HighScoreManager::MaximumTableBytes, error);
        if (!text) {
            contents.unreadable.push_back({file, error});
            continue;
        }
        try {
            // The song id comes from the contents, not from the file name. A table whose id is not
            // a plain guid is reported and left out of the map.
            auto table = HighScoreTable::FromJson(*text, file.string());
            if (!table) contents.unreadable.push_back({file, "the file holds null"});
            else if (!Orvo::CommonToolkit::MemoryManagement::Guid::IsPlainGuid(table->songID))
                contents.unreadable.push_back({file, "\"songID\" '" + table->songID + "' is not a song id"});
            else {
                // ListScores numbers the places by position in the list, so the lists have to be
                // sorted before they are stored.
                table->SortLists();
                // The key is a copy, because the table that owns the original id is moved from in
                // the next statement.
                const std::string song = table->songID;
                contents.tables.insert_or_assign(song, std::move(*table));
            }
        } catch (const std::exception& failure) {
            contents.unreadable.push_back({file, failure.what()});
        }
    }
    std::sort(contents.keptAside.begin(), contents.keptAside.end());
    std::sort(contents.temporaries.begin(), contents.temporaries.end());
    return contents;
}

// Returns an empty string both for an unknown player and for a profile without initials; the text
// listing shows "--" in either case.
std::string InitialsOf(const Contents& contents, const std::string& playerID) {
    for (const auto& loaded : contents.profiles)
        if (loaded.folder == playerID) return loaded.profile.initials;
    return "";
}

// Text is printed line by line, while JSON is collected and written once as a single array. Zero
// ticks appear as "never" in text, but the JSON gives the time in its round-trip form.
int ListProfiles(const Contents& contents, bool json) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto& loaded : contents.profiles) {
        const auto& profile = loaded.profile;
        if (json) {
            list.push_back({{"id", loaded.folder},
                            {"initials", profile.initials},
                            {"lastPlayed", profile.lastPlayed.ToRoundTripString()},
                            {"hasCompletedTutorial", profile.hasCompletedTutorial},
                            {"pictureReadable", loaded.pictureReadable}});
        } else {
            std::cout << loaded.folder << "  " << (profile.initials.empty() ? "(no initials)" : profile.initials) << "  last played "
                      << (profile.lastPlayed.Ticks() == 0 ? std::string("never") : profile.lastPlayed.ToRoundTripString())
                      << (profile.hasCompletedTutorial ? "  tutorial done" : "") << (loaded.pictureReadable ? "" : "  (picture unreadable)")
                      << "\n";
        }
    }
    if (json) std::cout << list.dump(2) << "\n";
    else std::cout << contents.profiles.size() << (contents.profiles.size() == 1 ? " profile\n" : " profiles\n");
    return Done;
}

int ListScores(const Contents& contents, const std::string& songArgument, bool json) {
    const auto& songs = Kinetra::Gameplay::SongDataCollection::Shipped();
    std::string onlySong;
    if (!songArgument.empty()) {
        // The argument is looked up among the shipped songs first and replaced by that song's
        // guid. A plain guid is accepted even if it is not found there, so scores for other songs
        // can still be listed. An empty onlySong means no filter.
        if (const auto* song = songs.Find(songArgument)) onlySong = song->guid;
        else if (Orvo::CommonToolkit::MemoryManagement::Guid::IsPlainGuid(songArgument)) onlySong = songArgument;
        else return Usage("no shipped song '" + songArgument + "' (give a song folder name or a guid)");
    }
    // Pairs a heading with a pointer to a member of HighScoreTable, so one loop can print the four
    // lists.
    struct NamedList {
        const char* name;
        const std::vector<HighScoreEntry> HighScoreTable::*list;
    };
    const NamedList lists[] = {{"Easy, full body", &HighScoreTable::easyScores},
                               {"Hard, full body", &HighScoreTable::hardScores},
                               {"Easy, arms only", &HighScoreTable::handsOnlyEasyScores},
                               {"Hard, arms only", &HighScoreTable::handsOnlyHardScores}};
    // Runs parallel to lists: index 2 is "Easy, arms only" there and "handsOnlyEasyScores" here. A
    // change to one must be made in the other, and in the loop bound of 4.
    const char* keys[] = {"easyScores", "hardScores", "handsOnlyEasyScores", "handsOnlyHardScores"};
    nlohmann::ordered_json all = nlohmann::ordered_json::array();
    int shown = 0;
    for (const auto& [songID, table] : contents.tables) {
        if (!onlySong.empty() && songID != onlySong) continue;
        // Counts matching tables, not scores, so a table with four empty lists still prevents the
        // "No high scores" message.
        ++shown;
        const auto* song = songs.FindByGuid(songID);
        const std::string name = song ? song->displayName : "(not a shipped song)";
        nlohmann::ordered_json entry = {{"songID", songID}, {"songName", name}};
        if (!json) std::cout << name << " (" << songID << ")\n";
        for (std::size_t index = 0; index < 4; ++index) {
            const auto& list = table.*lists[index].list;
            nlohmann::ordered_json rows = nlohmann::ordered_json::array();
            if (!json) std::cout << "  " << lists[index].name << (list.empty() ? ": none\n" : ":\n");
            // Places follow the position in the list, so equal scores get successive numbers
            // rather than sharing one.
            int place = 0;
            for (const auto& score : list) {
                ++place;
                const std::string initials = InitialsOf(contents, score.playerID);
                // The score goes through ScoreText and back to a number, so the JSON carries the
                // value as rounded for display. The rows are built in text mode too, but printed
                // just for JSON.
                rows.push_back({{"playerID", score.playerID}, {"initials", initials}, {"playerScore", std::stod(ScoreText(score.playerScore))}});
                if (!json)
                    std::cout << "    " << (place < 10 ? " " : "") << place << ". " << (initials.empty() ? "--" : initials) << "  "
                              << ScoreText(score.playerScore) << (score.playerID.empty() ? "  (no profile)" : "") << "\n";
            }
            entry[keys[index]] = rows;
        }
        all.push_back(entry);
    }
    // With nothing to show, JSON output is still a valid empty array, while text mode explains
    // whether a song filter was in use.
    if (json) std::cout << all.dump(2) << "\n";
    else if (shown == 0) std::cout << (onlySong.empty() ? "No high scores yet\n" : "No high scores for that song yet\n");
    return Done;
}

// Reports what Read collected, without touching the disk again.
int Check(const Contents& contents, bool json) {
    if (json) {
        nlohmann::ordered_json report = {{"unreadable", nlohmann::ordered_json::array()},
                                         {"keptAside", nlohmann::ordered_json::array()},
                                         {"temporaries", nlohmann::ordered_json::array()}};
        for (const auto& problem : contents.unreadable) report["unreadable"].push_back({{"file", problem.file.string()}, {"error", problem.what}});
        for (const auto& file : contents.keptAside) report["keptAside"].push_back(file.string());
        for (const auto& file : contents.temporaries) report["temporaries"].push_back(file.string());
        std::cout << report.dump(2) << "\n";
    } else {
        for (const auto& problem : contents.unreadable) std::cout << "unreadable: " << problem.file.string() << ": " << problem.what << "\n";
        for (const auto& file : contents.keptAside) std::cout << "kept aside: " << file.string() << "\n";
        for (const auto& file : contents.temporaries) std::cout << "left by an interrupted save: " << file.string() << "\n";
        std::cout << contents.profiles.size() << " profiles, " << contents.tables.size() << " high-score tables, "
                  << contents.unreadable.size() << " unreadable, " << contents.keptAside.size() << " kept aside\n";
    }
    // Temporaries are listed but do not affect the status: a folder with one leftover temporary
    // and nothing else wrong returns 0, while a single kept-aside file returns 1.
    return contents.unreadable.empty() && contents.keptAside.empty() ? Done : ProblemsFound;
}

// Reads the event log directly instead of going through Read, so profiles and score tables are not
// loaded for this command.
int ListEvents(const fs::path& data, std::size_t tail, bool json) {
    using Kinetra::Analytics::EventLogSink;
    const fs::path folder = data / "analytics";
    std::deque<nlohmann::ordered_json> events;
    // Counts down so that the lines of generation 0 are appended last and are the last to be
    // dropped by the tail limit. A generation without a file fails at its first getline and adds
    // nothing.
    for (int generation = EventLogSink::KeptFiles; generation >= 0; --generation) {
        std::ifstream file(EventLogSink::FilePath(folder, generation));
        for (std::string line; std::getline(file, line);) {
            try {
                events.push_back(nlohmann::ordered_json::parse(line));
            } catch (const nlohmann::json::exception&) {
                continue;  // a line cut short by a crash
            }
            // Trimming after each line keeps no more than tail events in memory. With a tail of 2,
            // reading a third event drops the first. Lines that failed to parse do not count, and
            // a tail of 0 keeps everything.
            if (tail > 0 && events.size() > tail) events.pop_front();
        }
    }
    nlohmann::ordered_json all = nlohmann::ordered_json::array();
    for (const auto& event : events) {
        if (json) {
            all.push_back(event);
            continue;
        }
        std::cout << event.value("time", "") << "  " << event.value("event", "");
        // Payload strings are printed bare and other values as JSON, so {"song": "x", "n": 3}
        // becomes song=x n=3. A payload that is not an object is left out of the text.
        if (event.contains("payload") && event["payload"].is_object())
            for (const auto& [key, value] : event["payload"].items())
                std::cout << "  " << key << "=" << (value.is_string() ? value.get<std::string>() : value.dump());
        std::cout << "\n";
    }
    if (json) std::cout << all.dump(2) << "\n";
    return Done;
}

}  // namespace

int main(int argc, char** argv) {
    // Silences the engine's log on stderr, leaving that stream to this tool's own complaints.
    Engine::Log::SetStderrEnabled(false);
    std::vector<std::string> arguments(argv + 1, argv + argc);
    fs::path data;
    bool json = false;
    std::vector<std::string> rest;
    // Picks out the general options wherever they stand, before or after the command, and leaves
    // the rest in order. --tail is not known here and passes through to the events command.
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        const std::string& argument = arguments[index];
        if (argument == "--help" || argument == "-h") {
            std::cout << UsageText;
            return Done;
        }
        if (argument == "--json") json = true;
        else if (argument == "--data-dir") {
            // Advancing the index consumes the folder name, so it does not land among the command
            // words. If the option is repeated, the last folder counts.
            if (++index >= arguments.size()) return Usage("--data-dir needs a folder");
            data = arguments[index];
        } else rest.push_back(argument);
    }
    if (rest.empty()) return Usage("no command");
    if (data.empty()) data = Engine::Paths::PersistentDataPath();
    std::error_code code;
    // A missing folder is a usage error; without this check it would look like an empty store,
    // since Read passes over folders it cannot open.
    if (!fs::is_directory(data, code)) return Usage("no data folder at " + data.string());
    const std::string command = rest[0];
    // The word counts are part of the match, so a command with surplus words falls through to the
    // complaint at the end.
    if (command == "profiles" && rest.size() == 1) return ListProfiles(Read(data), json);
    if (command == "scores" && rest.size() <= 2) return ListScores(Read(data), rest.size() == 2 ? rest[1] : "", json);
    if (command == "check" && rest.size() == 1) return Check(Read(data), json);
    if (command == "events") {
        // Zero stands for no limit, which is why a typed 0 is refused below instead of being taken
        // literally.
        std::size_t tail = 0;
        if (rest.size() == 3 && rest[1] == "--tail") {
            try {
                std::size_t used = 0;
                const long value = std::stol(rest[2], &used);
                // Rejects trailing text: for "5x" stol uses 1 of 2 characters. The throw joins
                // stol's own exceptions in the handler below, so each bad number gets the same
                // message.
                if (used != rest[2].size() || value < 1) throw std::invalid_argument("tail");
                tail = static_cast<std::size_t>(value);
            } catch (const std::exception&) {
                return Usage("--tail needs a positive number, not '" + rest[2] + "'");
            }
        } else if (rest.size() != 1) {
            // Also reached by "events --tail" without a number, which has two words and so matches
            // neither accepted form.
            return Usage("events takes only --tail N");
        }
        return ListEvents(data, tail, json);
    }
    return Usage("unknown command or arguments: '" + command + "'");
}
