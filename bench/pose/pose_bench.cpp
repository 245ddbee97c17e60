// ms per inference of the pose model at 256 x 256 on 1, 2 and 4 threads, on the widest kernels the processor
// runs and on AVX2 forced, and again with a busy thread pinned to one of the processors the model's threads
// run on. Side by side: the same model on the same input run by TensorFlow.js 4.22 on its WebAssembly
// backend in Node.js (the peer, installed from npm into a cache by peer/setup.sh), the ratio to it, and the
// share of the multiply-add peak measured on this core at start for each instruction set.
//
// The machine may be shared: every case runs --benchmark_repetitions times (3 unless given) and the table
// takes the fastest repetition; the load average is printed before and after.
#include <benchmark/benchmark.h>
#include <png.h>
#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/pose/pose_model.h"

namespace {

using namespace Engine::Pose;

std::vector<std::int32_t> FixtureInput() {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, KINETRA_POSE_FIXTURE) == 0) throw std::runtime_error(image.message);
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) == 0) throw std::runtime_error(image.message);
    return {rgb.begin(), rgb.end()};
}

const PoseModelData& Model() {
    static const PoseModelData data = PoseModelData::Load();
    return data;
}

std::string LoadAverage() {
    std::ifstream stream("/proc/loadavg");
    std::string one, five, fifteen;
    stream >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen + " on " + std::to_string(std::thread::hardware_concurrency()) + " processors";
}

// One core's multiply-add peak for the set, in GFLOPS: the best of a few short runs of its peak loop.
double MeasurePeakGflops(const VectorIsa isa) {
    const KernelSet& kernels = KernelsFor(isa);
    constexpr long Iterations = 2'000'000;
    double best = 0;
    volatile float sink = 0;
    for (int run = 0; run < 5; ++run) {
        const auto started = std::chrono::steady_clock::now();
        sink = sink + kernels.FmaPeakLoop(Iterations);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;
        best = std::max(best, static_cast<double>(Iterations) * kernels.FmaPeakFlops / elapsed.count() / 1e9);
    }
    return best;
}

enum class Load { Quiet, BusyThread };

struct Case {
    VectorIsa isa;
    int threads;
    Load load;
    bool operator<(const Case& other) const {
        return std::tuple(static_cast<int>(load), static_cast<int>(isa), threads) <
               std::tuple(static_cast<int>(other.load), static_cast<int>(other.isa), other.threads);
    }
};
std::map<Case, double> fastestMilliseconds;
double multiplyAdds = 0;
double workingMegabytes = 0;

std::vector<int> AllowedProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> processors;
    if (sched_getaffinity(0, sizeof set, &set) != 0) return processors;
    for (int processor = 0; processor < CPU_SETSIZE; ++processor)
        if (CPU_ISSET(processor, &set)) processors.push_back(processor);
    return processors;
}

void PinThread(pthread_t thread, const std::vector<int>& processors) {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (const int processor : processors) CPU_SET(processor, &set);
    pthread_setaffinity_np(thread, sizeof set, &set);
}

// While alive: the calling thread (and the pool threads it starts) may run only on the first four allowed
// processors, and a thread spinning without pause is pinned to the last of them.
class BusyNeighbour {
public:
    BusyNeighbour() {
        const std::vector<int> allowed = AllowedProcessors();
        saved = allowed;
        processors.assign(allowed.begin(), allowed.begin() + std::min<std::size_t>(allowed.size(), ThreadPool::MaximumThreads));
        PinThread(pthread_self(), processors);
        spinner = std::thread([this] {
            double value = 1.0;
            while (!stop.load(std::memory_order_relaxed)) value = value * 1.0000001 + 1e-9;
            result.store(value);
        });
        PinThread(spinner.native_handle(), {processors.back()});
    }
    ~BusyNeighbour() {
        stop.store(true);
        spinner.join();
        PinThread(pthread_self(), saved);
    }
    BusyNeighbour(const BusyNeighbour&) = delete;
    BusyNeighbour& operator=(const BusyNeighbour&) = delete;

private:
    std::vector<int> saved;
    std::vector<int> processors;
    std::atomic<bool> stop{false};
    std::atomic<double> result{0};
    std::thread spinner;
};

void RunInference(benchmark::State& state, const Case& testCase) {
    if (!ProcessorSupports(testCase.isa)) {
        state.SkipWithError(("this processor cannot run the " + VectorIsaName(testCase.isa) + " kernels").c_str());
        return;
    }
    std::unique_ptr<BusyNeighbour> neighbour;
    if (testCase.load == Load::BusyThread) neighbour = std::make_unique<BusyNeighbour>();
    PoseModel model(Model(), {.threadCount = testCase.threads, .inputSize = 256, .vectorIsa = testCase.isa});
    const auto input = FixtureInput();
    model.Run(input);
    multiplyAdds = static_cast<double>(model.MultiplyAddCount());
    workingMegabytes = static_cast<double>(model.WorkingBytes()) / (1024.0 * 1024.0);
    const auto started = std::chrono::steady_clock::now();
    for (auto _ : state) benchmark::DoNotOptimize(model.Run(input).data());
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - started;
    const double milliseconds = elapsed.count() / static_cast<double>(state.iterations());
    const Case key{testCase.isa, model.ThreadCount(), testCase.load};
    if (const auto found = fastestMilliseconds.find(key); found == fastestMilliseconds.end() || milliseconds < found->second)
        fastestMilliseconds[key] = milliseconds;
}

void BM_PoseInference(benchmark::State& state) {
    const VectorIsa isa = state.range(0) == 0 ? SelectVectorIsa(VectorIsa::Automatic) : VectorIsa::Avx2;
    RunInference(state, {isa, static_cast<int>(state.range(1)), Load::Quiet});
}
void BM_PoseInferenceBesideBusyThread(benchmark::State& state) {
    RunInference(state, {SelectVectorIsa(VectorIsa::Automatic), static_cast<int>(state.range(0)), Load::BusyThread});
}
// widest: 0 = the widest set the processor runs (or KINETRA_POSE_ISA), 1 = AVX2 forced.
BENCHMARK(BM_PoseInference)
    ->ArgNames({"avx2", "threads"})
    ->ArgsProduct({{0, 1}, {1, 2, 4}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1.0);
BENCHMARK(BM_PoseInferenceBesideBusyThread)->ArgName("threads")->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

std::string RunCommand(const std::string& command) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) throw std::runtime_error("cannot run " + command);
    std::string output;
    char buffer[4096];
    while (const std::size_t count = std::fread(buffer, 1, sizeof buffer, pipe.get())) output.append(buffer, count);
    return output;
}

// The peer's ms per inference, or nothing (with the reason printed) when Node.js or the packages are missing.
std::optional<double> MeasurePeer() {
    const std::string peerDirectory = KINETRA_POSE_PEER_DIR;
    std::string cache = RunCommand("bash '" + peerDirectory + "/setup.sh' 2>/dev/null");
    while (!cache.empty() && (cache.back() == '\n' || cache.back() == '\r')) cache.pop_back();
    if (cache.empty()) {
        std::printf("Peer not measured: TensorFlow.js could not be installed (run %s/setup.sh)\n", peerDirectory.c_str());
        return std::nullopt;
    }
    const auto inputPath = std::filesystem::temp_directory_path() / "kinetra-pose-bench-input.rgb";
    {
        const auto input = FixtureInput();
        std::ofstream stream(inputPath, std::ios::binary);
        for (const auto value : input) stream.put(static_cast<char>(value));
    }
    const std::string output = RunCommand("NODE_PATH='" + cache + "/node_modules' node '" + peerDirectory + "/tfjs_peer.cjs' '" +
                                          PoseModelData::InstalledPath().string() + "' '" + inputPath.string() + "' 20");
    std::filesystem::remove(inputPath);
    try {
        const auto result = nlohmann::json::parse(output);
        // The peer must compute what we compute, or the comparison means nothing.
        PoseModel model(Model(), {.threadCount = 1, .inputSize = 256});
        const auto& rows = model.Run(FixtureInput());
        double largestDifference = 0;
        for (std::size_t index = 0; index < result["output"].size(); ++index)
            largestDifference = std::max(largestDifference, std::abs(result["output"][index].get<double>() -
                                                                    rows[index / DecodedRowLength][index % DecodedRowLength]));
        std::printf("Peer: TensorFlow.js 4.22 %s backend, one thread; largest output difference to ours %.2g\n",
                    result["backend"].get<std::string>().c_str(), largestDifference);
        return result["msPerInference"].get<double>();
    } catch (const nlohmann::json::exception&) {
        std::printf("Peer not measured: Node.js printed no result\n");
        return std::nullopt;
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Repeat every case unless told otherwise: the table takes the fastest repetition.
    std::vector<char*> arguments(argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=3";
    bool repetitionsGiven = false;
    for (int index = 1; index < argc; ++index) repetitionsGiven |= std::strncmp(argv[index], "--benchmark_repetitions", 23) == 0;
    if (!repetitionsGiven) arguments.push_back(repetitions.data());
    int argumentCount = static_cast<int>(arguments.size());
    benchmark::Initialize(&argumentCount, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(argumentCount, arguments.data())) return 1;
    if (!std::filesystem::exists(PoseModelData::InstalledPath())) {
        std::printf("Pose model not installed at %s; run scripts/setup.sh\n", PoseModelData::InstalledPath().c_str());
        return 0;
    }
    const std::string loadBefore = LoadAverage();
    std::map<VectorIsa, double> peaks;
    for (const VectorIsa isa : {VectorIsa::Avx2, VectorIsa::Avx512})
        if (ProcessorSupports(isa)) peaks[isa] = MeasurePeakGflops(isa);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (fastestMilliseconds.empty()) return 0;
    const auto peer = MeasurePeer();

    std::printf("\nLoad average %s before, %s after\n", loadBefore.c_str(), LoadAverage().c_str());
    for (const auto& [isa, gflops] : peaks)
        std::printf("Multiply-add peak of one core, measured: %s %.0f GFLOPS\n", VectorIsaName(isa).c_str(), gflops);
    std::printf("\nPose inference at 256 x 256 (%.3f GFLOP, %.0f MiB of maps and weights), fastest of the repetitions:\n",
                2 * multiplyAdds / 1e9, workingMegabytes);
    std::printf("  %-44s %8s %14s %10s %10s\n", "", "ms", "share of peak", "peer / us", "vs 1 thread");
    if (peer) std::printf("  %-44s %8.1f %14s %10s %10s\n", "TensorFlow.js wasm, 1 thread", *peer, "", "1.0", "");
    for (const auto& [testCase, milliseconds] : fastestMilliseconds) {
        const std::string label = "Kinetra " + VectorIsaName(testCase.isa) + ", " + std::to_string(testCase.threads) +
                                  (testCase.threads == 1 ? " thread" : " threads") +
                                  (testCase.load == Load::BusyThread ? " beside a busy thread" : "");
        const double gflops = 2 * multiplyAdds / 1e6 / milliseconds;
        const double share = 100 * gflops / (peaks[testCase.isa] * testCase.threads);
        const auto single = fastestMilliseconds.find({testCase.isa, 1, testCase.load});
        const std::string peerRatio = peer ? std::to_string(*peer / milliseconds).substr(0, 4) : "-";
        const std::string speedUp =
            single != fastestMilliseconds.end() ? std::to_string(single->second / milliseconds).substr(0, 4) + "x" : "-";
        std::printf("  %-44s %8.2f %13.0f%% %10s %10s\n", label.c_str(), milliseconds, share, peerRatio.c_str(), speedUp.c_str());
    }
    return 0;
}
