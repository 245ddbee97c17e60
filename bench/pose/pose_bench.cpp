// ms per inference of the pose model at 256 x 256 on 1, 2 and 4 threads, and, side by side, the same model on
// the same input run by TensorFlow.js 4.22 on its WebAssembly backend in Node.js (the peer, installed from npm
// into a cache by peer/setup.sh), with the ratio and the share of one core's peak reached.
#include <benchmark/benchmark.h>
#include <png.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/pose/pose_model.h"

namespace {

using namespace Engine::Pose;

// One core's FMA peak on the machine class the targets are set for (2 FMA units x 8 floats x 2 flops x 3.3 GHz).
constexpr double OneCorePeakGflops = 106.0;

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

std::map<int, double> millisecondsByThreads;
double multiplyAdds = 0;
double workingMegabytes = 0;

void BM_PoseInference(benchmark::State& state) {
    const int threads = static_cast<int>(state.range(0));
    PoseModel model(Model(), {.threadCount = threads, .inputSize = 256});
    const auto input = FixtureInput();
    model.Run(input);
    multiplyAdds = static_cast<double>(model.MultiplyAddCount());
    workingMegabytes = static_cast<double>(model.WorkingBytes()) / (1024.0 * 1024.0);
    const auto started = std::chrono::steady_clock::now();
    for (auto _ : state) benchmark::DoNotOptimize(model.Run(input).data());
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - started;
    millisecondsByThreads[threads] = elapsed.count() / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PoseInference)->ArgName("threads")->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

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
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (!std::filesystem::exists(PoseModelData::InstalledPath())) {
        std::printf("Pose model not installed at %s; run scripts/setup.sh\n", PoseModelData::InstalledPath().c_str());
        return 0;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (millisecondsByThreads.empty()) return 0;
    const auto peer = MeasurePeer();
    std::printf("\nPose inference at 256 x 256 (%.2f GFLOP, %.0f MiB of maps and weights):\n", 2 * multiplyAdds / 1e9,
                workingMegabytes);
    std::printf("  %-28s %8s %10s\n", "", "ms", "peer / us");
    if (peer) std::printf("  %-28s %8.1f %10s\n", "TensorFlow.js wasm, 1 thread", *peer, "1.0");
    for (const auto& [threads, milliseconds] : millisecondsByThreads) {
        const std::string label = "Kinetra, " + std::to_string(threads) + (threads == 1 ? " thread" : " threads");
        if (peer) std::printf("  %-28s %8.1f %10.1f\n", label.c_str(), milliseconds, *peer / milliseconds);
        else std::printf("  %-28s %8.1f %10s\n", label.c_str(), milliseconds, "-");
    }
    if (const auto single = millisecondsByThreads.find(1); single != millisecondsByThreads.end())
        std::printf("  one thread reaches %.0f%% of one core's %.0f GFLOPS peak\n",
                    100 * (2 * multiplyAdds / 1e6 / single->second) / OneCorePeakGflops, OneCorePeakGflops);
    return 0;
}
