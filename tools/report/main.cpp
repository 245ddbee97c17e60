// kinetra-report: the offline tracking and band-matching reports, run headless in lock-step.
//   kinetra-report tracking [PATH...] [--out DIR] [--threshold 0.3] [--threads N] [--data-dir DIR]
//       PATH: a video, a folder of them, a still picture or sim:SCRIPT.json (none: assets/TestingVideos/)
//   kinetra-report bands SAMPLE.json... [--threads N]
// One line per input; exit status 0 only when every input ran, 1 when one failed, 2 for a bad command line.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <chrono>
#include <vector>

#include "engine/camera/camera_source.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "engine/world.h"
#include "game/game_components.h"
#include "testing/reports/band_matching.h"
#include "testing/reports/report_components.h"
#include "testing/reports/run_skeletal_testing_batch.h"
#include "tracking/bodytracking/pose_model_skeletal_point_provider.h"

namespace {

using Kinetra::Testing::BatchBandMatchingTest;
using Kinetra::Testing::SkeletalTracking::RunSkeletalTestingBatch;

constexpr int ExitSuccess = 0;
constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;
// The time passed to each world step, regardless of how long the step really takes, so a run does
// not depend on the speed of the machine for its time step.
constexpr double FrameSeconds = 1.0 / 60.0;

const char* const Usage =
    "usage: kinetra-report tracking [PATH...] [--out DIR] [--threshold T] [--threads N] [--data-dir DIR]\n"
    "         PATH: a video, a folder of videos, a still picture or sim:SCRIPT.json (default: the assets' TestingVideos/)\n"
    "         writes <run>_PoseModelSkeletalPointProvider_TrackingReportLog.txt, ..._TrackingReportData.json,\n"
    "         ..._PerFrame.csv, ..._Summary.txt and ..._Accuracy.png into DIR (default <data>/TrackingMetrics/<provider>/)\n"
    "       kinetra-report bands SAMPLE.json... [--threads N]\n";

// What Parse collects for the two runs. An unset threshold leaves the logger's own value in place,
// and an empty out is handed to the batch as it is.
struct Command {
    std::string verb;
    std::vector<std::string> inputs;
    std::string out;
    std::optional<float> threshold;
    int threads = 2;
};

int UsageError(const std::string& message) {
    std::cerr << "kinetra-report: " << message << "\n" << Usage;
    return ExitUsage;
}

// Returns the exit status when the command line cannot run.
std::optional<int> Parse(int argc, char** argv, Command& command) {
    if (argc < 2) return UsageError("name a report: tracking or bands");
    command.verb = argv[1];
    if (command.verb == "--help" || command.verb == "-h") {
        std::cout << Usage;
        return ExitSuccess;
    }
    if (command.verb != "tracking" && command.verb != "bands") return UsageError("no report '" + command.verb + "' (tracking or bands)");
    for (int index = 2; index < argc; ++index) {
        const std::string argument = argv[index];
        // Takes the next argument as the option's value and moves the loop's index past it, so the
        // value is not parsed again as an option or input. At the end of the line it returns
        // nothing and leaves the index alone.
        const auto value = [&]() -> std::optional<std::string> {
            if (index + 1 >= argc) return std::nullopt;
            return std::string(argv[++index]);
        };
        if (argument == "--help") {
            std::cout << Usage;
            return ExitSuccess;
        } else if (argument == "--out" && command.verb == "tracking") {
            const auto folder = value();
            if (!folder || folder->empty()) return UsageError("--out needs a folder");
            command.out = *folder;
        } else if (argument == "--threshold" && command.verb == "tracking") {
            const auto text = value();
            if (!text) return UsageError("--threshold needs a number");
            try {
                std::size_t used = 0;
                const float threshold = std::stof(*text, &used);
                // stof stops at the first character it cannot use, so "0.3x" yields 0.3 with 3 of
                // 4 characters used and is refused here. The throw shares the handler that catches
                // stof's own exceptions.
                if (used != text->size() || !std::isfinite(threshold) || threshold < 0 || threshold > 1) throw std::invalid_argument("range");
                command.threshold = threshold;
            } catch (const std::exception&) {
                return UsageError("--threshold needs a number from 0 to 1, not '" + *text + "'");
            }
        } else if (argument == "--threads") {
            const auto text = value();
            // These are string comparisons, so "10" also lies between "1" and "4"; the length
            // check is what rejects it. After this, stoi sees a single digit from 1 to 4.
            if (!text || *text < "1" || *text > "4" || text->size() != 1) return UsageError("--threads needs 1 to 4");
            command.threads = std::stoi(*text);
        } else if (argument == "--data-dir") {
            const auto folder = value();
            if (!folder || folder->empty()) return UsageError("--data-dir needs a folder");
            // Applied during parsing rather than stored in the command, so it is in force before
            // either run creates its world.
            Engine::Paths::SetPersistentDataPath(*folder);
        } else if (argument.starts_with("--")) {
            // With bands, --out and --threshold end up here as well, since their branches also
            // test the verb.
            return UsageError("unknown option " + argument);
        } else {
            command.inputs.push_back(argument);
        }
    }
    // Tracking may go without inputs, because its batch then gets an empty list and has a default
    // folder to fall back on.
    if (command.verb == "bands" && command.inputs.empty()) return UsageError("bands needs at least one SAMPLE.json");
    return std::nullopt;
}

// Folders become their videos; other paths stay as they are and fail on their own if unreadable.
std::vector<std::string> ExpandInputs(const std::vector<std::string>& paths) {
    std::vector<std::string> inputs;
    for (const std::string& path : paths) {
        std::error_code error;
        // The error_code overload returns false for a missing path instead of throwing, so that
        // path is passed on and reported by the batch. A folder without videos contributes
        // nothing.
        if (!path.starts_with("sim:") && std::filesystem::is_directory(path, error)) {
            for (const auto& file : Kinetra::Testing::SkeletalTracking::ScanVideoDirectory(path)) inputs.push_back(file.string());
        } else {
            inputs.push_back(path);
        }
    }
    return inputs;
}

// Loads a scene and steps the world until its batch turns up or loading ends. The configure
// callback runs inside the SceneLoaded event, so the settings are in place before this loop steps
// the world again. Returns null, after printing the reason, if loading failed or the scene holds
// no batch.
template <typename Batch> Batch* LoadBatch(Engine::World& world, const char* scene, const std::function<void(Batch&)>& configure) {
    Batch* found = nullptr;
    // The handler writes to the local variable found by reference, so the subscription must not
    // outlive this call.
    Engine::ScopedSubscription<Engine::Scene&> loaded(world.SceneLoaded, [&](Engine::Scene&) {
        found = world.FindFirst<Batch>();
        if (found) configure(*found);
    });
    auto load = world.LoadSceneAsync(scene);
    while (!found && !load->failed && !load->isDone) world.Step(FrameSeconds);
    if (!found) std::cerr << "kinetra-report: cannot load scene " << scene << ": " << (load->failed ? load->error : "no batch in it") << "\n";
    return found;
}

void ConfigureProviders(Engine::World& world, int threads) {
    for (auto* provider : world.FindAll<Kinetra::Core::BodyTracking::PoseModelSkeletalPointProvider>()) provider->modelThreads = threads;
}

int RunTracking(const Command& command) {
    Engine::World world;
    auto* batch = LoadBatch<RunSkeletalTestingBatch>(world, "TrackingReport", [&](RunSkeletalTestingBatch& found) {
        found.inputs = ExpandInputs(command.inputs);
        found.outputFolder = command.out;
        // The override needs both an explicit --threshold and a logger; otherwise the scene's
        // setting stands.
        if (command.threshold && found.logger) found.logger->confidenceThreshold = *command.threshold;
        ConfigureProviders(world, command.threads);
    });
    if (!batch) return ExitFailure;
    while (!batch->Finished()) {
        world.Step(FrameSeconds);
        // The model loads on its own thread; stepping flat out meanwhile would only burn a core.
        if (batch->IsWaitingForModel()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Keeps printing after a failure, so one bad input costs the exit status but not the lines of
    // the others.
    bool allRan = true;
    for (const auto& result : batch->Results()) {
        std::printf("%s\n", result.Line().c_str());
        allRan = allRan && result.ok;
    }
    // Without this check an empty batch would leave allRan true and report success.
    if (batch->Results().empty()) {
        std::printf("no inputs\n");
        allRan = false;
    }
    return allRan ? ExitSuccess : ExitFailure;
}

// Follows the same course as RunTracking, but hands the inputs over unexpanded, so a folder is not
// turned into its files.
int RunBands(const Command& command) {
    Engine::World world;
    auto* batch = LoadBatch<BatchBandMatchingTest>(world, "BandMatchingReport", [&](BatchBandMatchingTest& found) {
        found.samplesToTest = command.inputs;
        found.runHeadless = true;
        ConfigureProviders(world, command.threads);
    });
    if (!batch) return ExitFailure;
    while (!batch->Finished()) {
        world.Step(FrameSeconds);
        // Yields the processor for 2 ms per step until the model is ready, as the tracking loop
        // does.
        if (!batch->IsModelReady()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    bool allRan = true;
    for (const auto& outcome : batch->Outcomes()) {
        // The two checks are independent: an outcome with a result that still is not ok prints
        // both its report and its error.
        if (outcome.result) std::printf("%s", outcome.result->Report().c_str());
        if (!outcome.ok) std::printf("%s: error: %s\n", outcome.sample.c_str(), outcome.error.c_str());
        allRan = allRan && outcome.ok;
    }
    for (const std::string& line : batch->SummaryLines()) std::printf("%s\n", line.c_str());
    return allRan ? ExitSuccess : ExitFailure;
}

}  // namespace

int main(int argc, char** argv) {
    Command command;
    // A status here means the command line was refused or help was printed, so the program leaves
    // before creating a world.
    if (const auto status = Parse(argc, argv, command)) return *status;
    // The terminal gets the report lines; the log keeps warnings and errors.
    Engine::Log::SetStderrLevel(Engine::LogLevel::Warning);
    // One image per frame, and the lock-step waits for each prediction.
    Engine::CameraSettings::SetPacing(Engine::CameraPacing::Stepped);
    // Both registrations come before either run, since each run starts by loading a scene.
    Kinetra::Core::RegisterGameComponents();
    Kinetra::Testing::RegisterReportComponents();
    return command.verb == "tracking" ? RunTracking(command) : RunBands(command);
}
