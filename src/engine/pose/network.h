// The executable form of a graph model's feature network: the ops from the int32 image input to the named
// output tensors, checked and compiled once for a fixed input size into a list of kernel steps with packed
// weights (packed straight from the graph's float16 data). Shape arithmetic (Shape, StridedSlice, ...) is folded at
// compile time; the input's cast and per-channel arithmetic are one step; 1x1 -> depthwise -> 1x1 chains on large
// maps run as one row-by-row step; a residual Add is folded into the 1x1 product feeding it; feature maps share
// storage once their readers have run. The kernels are the processor's widest build (KernelsFor), chosen here.
// Not safe for concurrent Run calls on one object; one inference at a time.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/pose/graph_model.h"
#include "engine/pose/kernels.h"
#include "engine/pose/thread_pool.h"

namespace Engine::Pose {

class Network {
public:
    enum class Arithmetic { Add, Subtract, Multiply, Divide };

    // Throws UnsupportedGraphError naming the node when an op, attribute or fused-op list on the way from the
    // input to the outputs is not implemented, or when a shape does not fit; and as SelectVectorIsa does when
    // the processor cannot run the kernels asked for.
    Network(const GraphModel& graph, const std::vector<std::string>& outputNames, int inputHeight, int inputWidth,
            VectorIsa isa = VectorIsa::Automatic);

    // input: inputHeight x inputWidth x 3 values (RGB, 0..255).
    void Run(const std::int32_t* input, ThreadPool& pool);

    // The instruction set the kernels run on (never Automatic).
    VectorIsa Isa() const { return kernels->isa; }
    const float* OutputData(int index) const;
    MapShape OutputShape(int index) const;
    std::size_t BufferBytes() const;
    // Multiply-adds of one Run in the convolutions (what the benchmark relates to the processor's peak).
    std::int64_t MultiplyAddCount() const;

private:
    enum class StepKind { CastInput, ChannelArithmetic, Add, Pointwise, Patch, Depthwise, Resize, Separable };

    struct Step {
        StepKind kind = StepKind::Pointwise;
        int inputBuffer = -1;
        int secondBuffer = -1;
        int outputBuffer = -1;
        MapShape inputShape;
        MapShape outputShape;
        std::vector<float> weights;  // depthwise filter, or the per-channel constant of ChannelArithmetic
        // CastInput: per-channel arithmetic merged into the cast, applied in order.
        std::vector<std::pair<Arithmetic, std::vector<float>>> inputArithmetic;
        std::vector<float> bias;     // depthwise bias
        PackedWeights packed;        // pointwise and patch convolutions
        // Separable: the depthwise fields above, with an optional expansion before and projection after.
        bool hasExpand = false;
        PackedWeights expand;
        Activation expandActivation = Activation::None;
        bool hasProject = false;
        PackedWeights project;
        Activation projectActivation = Activation::None;
        MapShape middleShape;
        Activation activation = Activation::None;
        Arithmetic arithmetic = Arithmetic::Add;
        int kernelSize = 1;
        int stride = 1;
        int padTop = 0;
        int padLeft = 0;
        int scratchBuffer = -1;
        int addendBuffer = -1;  // Pointwise / Separable with a projection: a residual added to the output
        std::string nodeName;
    };

    enum class ValueKind { Input, Map, Constant };
    struct Value {
        ValueKind kind = ValueKind::Constant;
        int buffer = -1;
        MapShape shape;
        ConstantTensor constant;
    };

    const Value& Resolve(const GraphModel& graph, const std::string& tensorName);
    Value Compile(const GraphModel& graph, const GraphNode& node);
    Value CompileConvolution(const GraphModel& graph, const GraphNode& node);
    Value CompileDepthwise(const GraphModel& graph, const GraphNode& node);
    Value CompileArithmetic(const GraphModel& graph, const GraphNode& node);
    Value CompileStridedSlice(const GraphModel& graph, const GraphNode& node);
    Value CompileResize(const GraphModel& graph, const GraphNode& node);
    int NewBuffer(std::size_t elementCount);
    // Maps the compiled buffers onto shared, cache-line aligned storage: a buffer's storage is reused once its
    // last reader has run, so the working set stays small.
    void AssignStorage();
    // Merges the per-channel arithmetic right after the input's cast into the cast: one parallel pass.
    void FuseInputArithmetic();
    // Merges 1x1 -> 3x3 depthwise -> 1x1 chains on large maps into Separable steps (see SeparableBlock).
    void FuseSeparableBlocks();
    // Folds an Add of a 1x1 product's output (read by nothing else) and another map into the product's store.
    void FuseResidualAdds();
    SeparableBlock BlockOf(const Step& step) const;
    float* Data(int buffer) const { return bufferData[static_cast<std::size_t>(buffer)]; }
    static void RunChannelArithmetic(const Step& step, const float* input, float* output);
    static void RunCastInput(const Step& step, const std::int32_t* input, float* output, ThreadPool& pool);
    Value NewMap(MapShape shape);

    int inputHeight = 0;
    int inputWidth = 0;
    const KernelSet* kernels = nullptr;
    std::vector<Step> steps;
    struct FreeStorage {
        void operator()(float* data) const { std::free(data); }
    };
    std::vector<std::size_t> bufferSizes;  // elements, by buffer
    std::vector<float*> bufferData;         // storage, by buffer
    std::vector<std::pair<std::unique_ptr<float, FreeStorage>, std::size_t>> storage;  // blocks and their sizes
    std::map<std::string, Value> resolved;
    std::set<std::string> resolving;
    std::vector<Value> outputs;
};

}  // namespace Engine::Pose
