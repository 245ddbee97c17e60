// kinetra-fuzz: seeded mutation fuzzing of every loader, each case in a child process under a time
// and memory limit. Reports crashes, sanitizer reports, timeouts and memory blow-ups per kind, and
// keeps each finding's input in the output folder. Exit status 1 when anything was found.
//
//   kinetra-fuzz [--kinds scene,song,...] [--runs N | --seconds S] [--seed N] [--out DIR]
//                [--timeout S] [--memory-mb M] [--assets DIR] [--list] [--kinds KIND --replay FILE]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

#include <unistd.h>

#include "child_runner.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "mutator.h"
#include "targets.h"

namespace fs = std::filesystem;
using namespace Kinetra::Fuzz;

namespace {

struct Options {
    std::vector<std::string> kinds;
    long runs = 0;
    double seconds = 0;
    std::uint64_t seed = 1;
    fs::path out = "fuzz-findings";
    ChildLimits limits;
    fs::path assets;
    bool list = false;
    fs::path replay;  // one kept finding, loaded in this process (for a debugger or a sanitizer trace)
};

constexpr const char* Usage =
    "usage: kinetra-fuzz [--kinds a,b] [--runs N | --seconds S] [--seed N] [--out DIR] [--timeout S] [--memory-mb M]\n"
    "                    [--assets DIR] [--list] [--kinds KIND --replay FILE]\n";

// Throws on an unknown option, a missing value or a number that does not parse. main catches all
// of these, prints the usage and exits with 2.
std::optional<Options> Parse(int argc, char** argv) {
    Options options;
    for (int index = 1; index < argc; ++index) {
        const std::string argument = argv[index];
        // Moves the shared index past the value it returns, so the loop does not take that value
        // for the next option. It must be called just once per option.
        const auto value = [&]() -> std::string {
            if (index + 1 >= argc) throw std::invalid_argument(argument + " needs a value");
            return argv[++index];
        };
        if (argument == "--kinds") {
            std::stringstream list(value());
            for (std::string kind; std::getline(list, kind, ',');) options.kinds.push_back(kind);
        } else if (argument == "--runs") options.runs = std::stol(value());
        else if (argument == "--seconds") options.seconds = std::stod(value());
        else if (argument == "--seed") options.seed = std::stoull(value());
        else if (argument == "--out") options.out = value();
        else if (argument == "--timeout") options.limits.seconds = std::stod(value());
        else if (argument == "--memory-mb") options.limits.memoryMegabytes = std::stol(value());
        else if (argument == "--assets") options.assets = value();
        else if (argument == "--list") options.list = true;
        else if (argument == "--replay") options.replay = value();
        else throw std::invalid_argument("unknown option '" + argument + "'");
    }
    // With neither limit given each kind gets 50 runs. When both are given, the run count decides
    // and the seconds are ignored by the loop in main.
    if (options.runs <= 0 && options.seconds <= 0) options.runs = 50;
    return options;
}

// Reads in binary so that seeds of binary formats reach the mutator unchanged.
std::string ReadAll(const fs::path& path) {
    std::ifstream stream(path, std::ios::binary);
    std::stringstream buffer;
    buffer << stream.rdbuf();
    return buffer.str();
}

struct Tally {
    long runs = 0;
    std::map<Outcome, long> outcomes;
    long peakKilobytes = 0;
    double slowestSeconds = 0;
    double totalSeconds = 0;
};

}  // namespace

int main(int argc, char** argv) {
    std::optional<Options> parsed;
    try {
        parsed = Parse(argc, argv);
    } catch (const std::exception& error) {
        std::cerr << "kinetra-fuzz: " << error.what() << "\n" << Usage;
        return 2;
    }
    Options& options = *parsed;
    // Must come before AssetsPath is read, since the targets are built from that path.
    if (!options.assets.empty()) Engine::Paths::SetAssetsPath(options.assets);
    const fs::path assets = Engine::Paths::AssetsPath();
    // The loaders' own messages go to each case's log, not the terminal.
    Engine::Log::SetStderrEnabled(false);
    std::vector<Target> targets = MakeTargets(assets, KINETRA_SOURCE_DIR);
    if (options.list) {
        for (const auto& target : targets) std::cout << target.name << " (" << target.seeds.size() << " seeds)\n";
        return 0;
    }
    if (!options.kinds.empty()) {
        std::erase_if(targets, [&](const Target& target) {
            return std::find(options.kinds.begin(), options.kinds.end(), target.name) == options.kinds.end();
        });
        // Each name must have kept one target. "scene,nosuch" keeps one target for two names and
        // is refused, and so is a name given twice.
        if (targets.size() != options.kinds.size()) {
            std::cerr << "kinetra-fuzz: unknown kind in --kinds (see --list)\n";
            return 2;
        }
    }
    // The process id lets several fuzzers run at once without overwriting each other's inputs.
    const fs::path work = fs::temp_directory_path() / ("kinetra-fuzz-" + std::to_string(::getpid()));
    if (!options.replay.empty()) {
        // A finding is only a file, so the user has to say which loader it belongs to.
        if (targets.size() != 1) {
            std::cerr << "kinetra-fuzz: --replay needs one --kinds\n";
            return 2;
        }
        const fs::path folder = work / targets[0].name;
        fs::create_directories(folder);
        // Preparing comes first, so the copied finding replaces any file of the same name put
        // there by it.
        if (targets[0].prepare) targets[0].prepare(folder);
        fs::copy_file(options.replay, folder / targets[0].fileName, fs::copy_options::overwrite_existing);
        // Here the loader's messages help the person debugging, so they go to the terminal again.
        Engine::Log::SetStderrEnabled(true);
        // Runs without a child, limits or a catch, so a crash or an escaping exception ends this
        // process where a debugger can see it. The "handled" line below is reached only when the
        // load returns.
        targets[0].load(folder / targets[0].fileName);
        // With an error code, a failed clean-up does not throw and so cannot change the exit
        // status.
        std::error_code ignored;
        fs::remove_all(work, ignored);
        std::printf("Replayed %s: handled\n", options.replay.string().c_str());
        return 0;
    }
    fs::create_directories(options.out);
    long findings = 0;
    for (std::size_t kindIndex = 0; kindIndex < targets.size(); ++kindIndex) {
        Target& target = targets[kindIndex];
        // The seed is picked by a remainder of the seed count, so an empty list would divide by
        // zero.
        if (target.seeds.empty()) {
            std::printf("%-13s no seed files; skipped\n", target.name.c_str());
            continue;
        }
        const fs::path folder = work / target.name;
        fs::create_directories(folder);
        if (target.prepare) target.prepare(folder);
        std::vector<std::string> seeds;
        // Seeds are read once here, so the loop does not go back to the files for each run.
        for (const auto& seed : target.seeds) seeds.push_back(ReadAll(seed));
        // Gives each kind its own random stream: seed 1 starts kind 0 at 1000003 and kind 1 at
        // 1000004. The index counts the targets left after --kinds, so repeating a run needs the
        // same list of kinds as well as the same seed.
        Mutator mutator(options.seed * 1000003 + kindIndex);
        Tally tally;
        const auto start = std::chrono::steady_clock::now();
        const auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
        // Counts runs when a run count is set, otherwise watches the clock, which starts afresh
        // for each kind. With --seconds 60 and three kinds the whole takes about three minutes.
        for (long run = 0; options.runs > 0 ? run < options.runs : elapsed() < options.seconds; ++run) {
            std::string applied;
            // Seeds take turns: with three of them, run 4 uses seed 1.
            const std::string& seed = seeds[static_cast<std::size_t>(run) % seeds.size()];
            // Mutating happens in the parent because the mutator's state must carry over to the
            // next run, and a change made in the child would be lost. Run 7 therefore depends on
            // the six mutations and more before it, and cannot be made alone from the seed.
            const std::string bytes = mutator.Mutate(seed, target.json, applied);
            const fs::path input = folder / target.fileName;
            // The temporary stream closes at the end of the statement, so all bytes are in the
            // file before the child opens it.
            std::ofstream(input, std::ios::binary | std::ios::trunc) << bytes;
            const ChildResult result = RunInChild([&] { target.load(input); }, options.limits, folder / "case.log");
            ++tally.runs;
            ++tally.outcomes[result.outcome];
            tally.peakKilobytes = std::max(tally.peakKilobytes, result.peakKilobytes);
            tally.slowestSeconds = std::max(tally.slowestSeconds, result.seconds);
            tally.totalSeconds += result.seconds;
            if (result.outcome == Outcome::Handled) continue;
            ++findings;
            // A name such as song-seed1-run7 ties the input and its report together and tells
            // which run made them. The same seed and run overwrite an older finding of that name.
            const std::string stem = target.name + "-seed" + std::to_string(options.seed) + "-run" + std::to_string(run);
            // Copied at once, because the next run writes over the input and the log.
            fs::copy_file(input, options.out / (stem + "-" + target.fileName), fs::copy_options::overwrite_existing);
            std::ofstream(options.out / (stem + ".txt")) << NameOf(result.outcome) << " after " << applied << " of "
                                                         << target.seeds[static_cast<std::size_t>(run) % seeds.size()].string()
                                                         << "\n" << result.report << "\n";
            // Only the report's first line goes to the terminal, while the text file above keeps
            // all of it. A report without a line break is printed whole.
            std::printf("%-13s run %ld: %s (%s): %s\n", target.name.c_str(), run, NameOf(result.outcome), applied.c_str(),
                        result.report.substr(0, result.report.find('\n')).c_str());
        }
        std::string counts;
        // The map is ordered by the enum, so "handled" leads whenever it occurred, and outcomes
        // that never occurred are left out.
        for (const auto& [outcome, count] : tally.outcomes) counts += std::string(" ") + NameOf(outcome) + " " + std::to_string(count);
        std::printf("%-13s %6ld runs in %6.1f s:%s; peak %ld MB; slowest %.2f s\n", target.name.c_str(), tally.runs, elapsed(),
                    counts.c_str(), tally.peakKilobytes / 1024, tally.slowestSeconds);
        std::fflush(stdout);
    }
    std::error_code ignored;
    fs::remove_all(work, ignored);
    std::printf("%s\n", findings == 0 ? "No crash, hang, sanitizer report or memory blow-up" : "Findings kept in the output folder");
    // Status 1 means findings, while 2 is used above for bad arguments, so a script can tell the
    // two apart.
    return findings == 0 ? 0 : 1;
}
