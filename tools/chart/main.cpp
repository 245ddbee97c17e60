// kinetra-chart: checks song folders against the choreography authoring rules, and charts music.
//
//   kinetra-chart lint SONGDIR...
//   kinetra-chart auto AUDIO... [--out DIR] [--add] [--progress-lines]
//
// A SONGDIR is a song's folder (with song.json), a songs folder (with songs.json), whose listed
// songs are each linted, or the tutorial's folder (with tutorial.json). Prints one line per problem
// on stdout, then what was checked ("4 songs, 0 problems", "1 tutorial, 0 problems"; on stderr when
// there are problems). Exit status: 0 when every
// song is clean, 1 when any problem was found, 2 for a usage error.
#include <filesystem>
#include <map>
#include <iostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/data_assets.h"
#include "engine/json_reader.h"
#include "engine/log.h"
#include "auto/auto_command.h"
#include "gameplay/data/choreography_lint.h"
#include "gameplay/data/tutorial_moves.h"

namespace fs = std::filesystem;
using namespace Kinetra::Gameplay::Data;

namespace {

constexpr int Clean = 0;
constexpr int ProblemsFound = 1;
constexpr int UsageError = 2;

constexpr const char* UsageText =
    "usage: kinetra-chart lint SONGDIR...\n"
    "  SONGDIR: a song folder (song.json), a songs folder (songs.json) or the tutorial's folder (tutorial.json)\n";

int Usage(const std::string& complaint) {
    std::cerr << "kinetra-chart: " << complaint << "\n" << UsageText;
    return UsageError;
}

// The song folders a command-line folder stands for; false when it is no song or songs folder.
bool SongFolders(const fs::path& folder, std::vector<fs::path>& songs, std::vector<fs::path>& tutorials, std::string& complaint) {
    std::error_code error;
    if (!fs::is_directory(folder, error)) {
        complaint = "'" + folder.string() + "' is not a folder";
        return false;
    }
    if (fs::exists(folder / TutorialFileName, error)) {
        tutorials.push_back(folder / TutorialFileName);
        return true;
    }
    if (fs::exists(folder / "song.json", error)) {
        songs.push_back(folder);
        return true;
    }
    if (!fs::exists(folder / "songs.json", error)) {
        complaint = "'" + folder.string() + "' holds none of song.json, songs.json, tutorial.json";
        return false;
    }
    const auto list = Engine::ReadJson(folder / "songs.json", Engine::JsonFileKind::SongList);
    if (!list) {
        complaint = list.error;
        return false;
    }
    const nlohmann::json names = list.value->is_object() ? list.value->value("songList", nlohmann::json()) : nlohmann::json();
    if (!names.is_array()) {
        complaint = "'" + (folder / "songs.json").string() + "' has no \"songList\" array";
        return false;
    }
    for (const auto& name : names) {
        if (!name.is_string()) {
            complaint = "'" + (folder / "songs.json").string() + "' lists a song that is not a folder name";
            return false;
        }
        songs.push_back(folder / name.get<std::string>());
    }
    return true;
}

// Songs listed twice, or two songs with one guid: the game keeps only the first, so each is a problem
// naming the file.
std::vector<std::string> DuplicateProblems(const std::vector<fs::path>& songs) {
    std::vector<std::string> problems;
    std::map<fs::path, int> seenFolders;
    std::map<std::string, fs::path> seenGuids;
    for (const auto& folder : songs) {
        const fs::path normal = folder.lexically_normal();
        if (seenFolders[normal]++ == 1)
            problems.push_back(normal.filename().string() + ": pack: '" + (normal.parent_path() / "songs.json").string() +
                               "' lists it more than once");
        if (seenFolders[normal] > 1) continue;
        const auto song = Engine::ReadJson(folder / "song.json", Engine::JsonFileKind::Song);
        if (!song || !song.value->is_object() || !(*song.value)["guid"].is_string()) continue;
        const std::string guid = (*song.value)["guid"].get<std::string>();
        const auto [first, added] = seenGuids.emplace(guid, folder);
        if (!added)
            problems.push_back(normal.filename().string() + ": pack: '" + (folder / "song.json").string() + "' has the guid " + guid +
                               " of " + first->second.filename().string() + "; the game keeps only the first");
    }
    return problems;
}

}  // namespace

int main(int argumentCount, char** arguments) {
    const std::vector<std::string> args(arguments + 1, arguments + argumentCount);
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << UsageText;
        return Clean;
    }
    if (args.empty()) return Usage("no command");
    if (args[0] == "auto") {
        const int status = Kinetra::Charting::RunAutoCommand({args.begin() + 1, args.end()});
        if (status == UsageError) std::cerr << UsageText;
        return status;
    }
    if (args[0] != "lint") return Usage("unknown command '" + args[0] + "'");
    if (args.size() < 2) return Usage("lint needs a SONGDIR");

    std::vector<fs::path> songs;
    std::vector<fs::path> tutorials;
    for (std::size_t i = 1; i < args.size(); ++i) {
        std::string complaint;
        if (!SongFolders(args[i], songs, tutorials, complaint)) return Usage(complaint);
    }

    // Every failure a song's loading logs comes back as one of its problems; only those are printed.
    Engine::Log::SetStderrEnabled(false);
    std::size_t problemCount = 0;
    for (const auto& duplicate : DuplicateProblems(songs)) {
        std::cout << duplicate << "\n";
        ++problemCount;
    }
    for (const auto& folder : songs) {
        const auto report = LintSongFolder(folder);
        for (const auto& problem : report.problems) std::cout << FormatProblem(report.song, problem, report.sampleRate) << "\n";
        problemCount += report.problems.size();
    }
    for (const auto& file : tutorials) {
        const auto report = LoadTutorialFile(file);
        for (const auto& problem : report.problems) std::cout << FormatTutorialProblem(file, problem) << "\n";
        problemCount += report.problems.size();
    }
    std::cout.flush();
    Engine::Log::SetStderrEnabled(true);
    // What was checked, also when all is well: "4 songs, 0 problems".
    const auto plural = [](std::size_t count, const char* noun) {
        return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
    };
    std::string summary;
    if (!songs.empty() || tutorials.empty()) summary = plural(songs.size(), "song") + ", ";
    if (!tutorials.empty()) summary += plural(tutorials.size(), "tutorial") + ", ";
    summary += plural(problemCount, "problem");
    if (problemCount > 0) {
        std::cerr << "kinetra-chart: " << summary << "\n";
        return ProblemsFound;
    }
    std::cout << summary << "\n";
    return Clean;
}
