// The multi-person pose model: its data (graph and weights, with the input normalisation it expects) and the
// on-device model built from it (compiled network, decoder, worker pool). Knows nothing of the game.
//
// Threading: Run may be called from any thread (a worker thread while the main thread does other work);
// concurrent calls on the same object are serialised by a lock. The model keeps no reference to its data.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <span>

#include "engine/pose/graph_model.h"
#include "engine/pose/network.h"
#include "engine/pose/pose_decoder.h"
#include "engine/pose/thread_pool.h"

namespace Engine::Pose {

// Per-channel mean and standard deviation the input is normalised with before it reaches the model (RGBA;
// the fourth component 0). This model normalises inside its graph, so it takes raw 0..255 values: mean 0, deviation 1.
struct InputNormalisation {
    std::array<float, 4> mean{0.0f, 0.0f, 0.0f, 0.0f};
    std::array<float, 4> standardDeviation{1.0f, 1.0f, 1.0f, 0.0f};
};

struct PoseModelData {
    std::filesystem::path path;
    GraphModel graph;
    InputNormalisation normalisation;

    // The installed model: assets/models/movenet-multipose.json (scripts/setup.d/fetch-pose-model.sh puts it there).
    static std::filesystem::path InstalledPath();
    // An explicit path when not empty, else the installed one. Throws ModelFileError (naming the file and how
    // to fetch the model) when the files are missing or corrupt.
    static PoseModelData Load(const std::filesystem::path& explicitPath = {});
};

struct PoseModelOptions {
    int threadCount = 1;  // threads sharing one inference, clamped to 1..ThreadPool::MaximumThreads (4)
    int inputSize = 256;  // square input side, a multiple of 32
    VectorIsa vectorIsa = VectorIsa::Automatic;  // the kernels' instruction set (see SelectVectorIsa)
};

class PoseModel {
public:
    // Compiles the model for the given input size. Throws UnsupportedGraphError naming any op, attribute or
    // fused-op list the executor does not implement, when the processor lacks AVX2 and FMA, or when it cannot
    // run the instruction set asked for.
    PoseModel(const PoseModelData& data, PoseModelOptions options);

    int InputSize() const { return inputSize; }
    int ThreadCount() const { return pool->ThreadCount(); }
    VectorIsa Isa() const { return network->Isa(); }
    const InputNormalisation& Normalisation() const { return normalisation; }
    std::int64_t MultiplyAddCount() const { return network->MultiplyAddCount(); }
    // Feature maps, scratch and packed weights held for inference.
    std::size_t WorkingBytes() const { return network->BufferBytes(); }

    // input: InputSize() x InputSize() x 3 RGB values 0..255. Returns the graph's [6, 56] output, rows in
    // centre-score order. Does not allocate.
    std::array<DecodedRow, DecodedPeopleCount> Run(std::span<const std::int32_t> input);

private:
    int inputSize = 256;
    InputNormalisation normalisation;
    std::unique_ptr<ThreadPool> pool;
    std::unique_ptr<Network> network;
    std::unique_ptr<PoseDecoder> decoder;
    std::array<DecodedRow, DecodedPeopleCount> rows{};  // guarded by runMutex
    std::mutex runMutex;
};

}  // namespace Engine::Pose
