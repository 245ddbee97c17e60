// Loading and compiling of the multi-person pose model; the graph's own post-processing is replaced by PoseDecoder.
#include "engine/pose/pose_model.h"

#include <set>
#include <stdexcept>
#include <string>

#include "engine/paths.h"
#include "engine/pose/model_errors.h"

namespace Engine::Pose {
namespace {

// Must stay above HeadNames, whose initialiser reads it: globals in one source file are
// initialised in order of definition.
const std::string GraphPrefix = "StatefulPartitionedCall/";

// Head outputs, in PoseHeads order.
const std::vector<std::string> HeadNames = {
    GraphPrefix + "center_0/conv2d_4/BiasAdd",     GraphPrefix + "box_scale_0/conv2d_5/BiasAdd",
    GraphPrefix + "box_offset_0/conv2d_6/BiasAdd", GraphPrefix + "kpt_heatmap_0/conv2d_7/BiasAdd",
    GraphPrefix + "kpt_regress_0/conv2d_8/BiasAdd", GraphPrefix + "kpt_offset_0/conv2d_9/BiasAdd",
};
// Parallel to HeadNames. PoseDecoder uses these counts as strides into raw pointers, so a change
// here needs a matching change there.
const std::array<int, 6> HeadChannels = {1, 2, 2, ModelKeypointCount, ModelKeypointCount * 2, ModelKeypointCount * 2};

// Ops of the graph's post-processing that PoseDecoder reproduces; any other op outside the network is rejected.
const std::set<std::string> DecodedOps = {
    "Squeeze", "Sigmoid", "Shape", "StridedSlice", "MaxPool", "Sub", "Mul", "Abs", "Cast", "Pack", "Minimum", "Less",
    "Range", "Reshape", "ExpandDims", "Size", "Unpack", "Tile", "Fill", "RealDiv", "TopKV2", "FloorDiv", "Equal",
    "GatherNd", "Maximum", "AddV2", "SquaredDifference", "AddN", "Exp", "Split", "GreaterEqual", "LogicalAnd", "Max",
    "ArgMax", "Greater", "Select", "Sum", "ConcatV2", "Reciprocal", "Identity", "Const", "Placeholder",
    "_FusedConv2D", "FusedDepthwiseConv2dNative", "DepthwiseConv2dNative", "ResizeBilinear"};

// Looks the name up under the graph prefix and accepts exactly one float32 value, so a missing or
// differently shaped constant stops loading instead of falling back to a default.
float ScalarConstant(const GraphModel& graph, const std::string& name) {
    const ConstantTensor* tensor = graph.FindWeight(GraphPrefix + name);
    if (tensor == nullptr || tensor->type != TensorType::Float32 || tensor->floats.size() != 1)
        throw UnsupportedGraphError("Pose graph lacks the post-processing constant " + GraphPrefix + name);
    return tensor->floats[0];
}

// The decoder hard-codes the shape of the graph's peak search and top-k; a graph with others is rejected.
void CheckPostProcessing(const GraphModel& graph) {
    // The lists are in NHWC order, so the 5s are height and width; they correspond to the reach of
    // 2 cells either side in PoseDecoder::Decode.
    const GraphNode* maxPool = graph.FindNode(GraphPrefix + "MaxPool");
    if (maxPool == nullptr || maxPool->IntListAttribute("ksize") != std::vector<std::int64_t>{1, 5, 5, 1} ||
        maxPool->IntListAttribute("strides") != std::vector<std::int64_t>{1, 1, 1, 1} ||
        maxPool->StringAttribute("padding") != "SAME")
        throw UnsupportedGraphError("Pose graph's centre peak search is not the 5x5 SAME max-pool the decoder implements");
    // The count is fixed at compile time, as it sizes the decoder's arrays and the returned rows.
    const ConstantTensor* topCount = graph.FindWeight(GraphPrefix + "TopKV2/k");
    if (topCount == nullptr || topCount->type != TensorType::Int32 || topCount->ints.size() != 1 ||
        topCount->ints[0] != DecodedPeopleCount)
        throw UnsupportedGraphError("Pose graph does not select the top " + std::to_string(DecodedPeopleCount) +
                                    " centres the decoder implements");
}

}  // namespace

std::filesystem::path PoseModelData::InstalledPath() { return Paths::Asset("models/movenet-multipose.json"); }

// The normalisation keeps its defaults, mean 0 and deviation 1, because nothing is read for it
// from the file.
PoseModelData PoseModelData::Load(const std::filesystem::path& explicitPath) {
    PoseModelData data;
    data.path = explicitPath.empty() ? InstalledPath() : explicitPath;
    data.graph = GraphModel::Load(data.path);
    return data;
}

// Checks that need only the graph come first, then the network is compiled, and the decoder is
// made last because it needs the grid size. A throw at any point releases the members already
// built.
PoseModel::PoseModel(const PoseModelData& data, const PoseModelOptions options)
    : inputSize(options.inputSize), normalisation(data.normalisation) {
    // The first test also catches 0 and negative sizes, which the remainder test alone would let
    // through: 0 and -32 both leave no remainder.
    if (inputSize < 32 || inputSize % 32 != 0)
        throw std::invalid_argument("Pose model input size must be a positive multiple of 32, not " + std::to_string(inputSize));
    const auto& graph = data.graph;
    // Covers every node, including those the network will not compile. The set also lists
    // convolution and resize ops; passing here only admits the op name, and Network still checks
    // the attributes of what it compiles.
    for (const auto& node : graph.Nodes())
        if (!DecodedOps.contains(node.op))
            throw UnsupportedGraphError("Pose executor cannot run node " + node.name + " (op " + node.op + "): op " + node.op +
                                        " is not supported");
    const GraphNode* output = graph.FindNode(graph.OutputName());
    if (output == nullptr || output->op != "Identity")
        throw UnsupportedGraphError("Pose graph output " + graph.OutputName() + " is not the expected decoded pose tensor");
    CheckPostProcessing(graph);
    DecoderConstants constants;
    // The graph's own values replace the defaults in DecoderConstants, so all three must be
    // present.
    constants.peakTolerance = ScalarConstant(graph, "Less/y");
    constants.distanceScale = ScalarConstant(graph, "mul_6/y");
    constants.keypointThreshold = ScalarConstant(graph, "Greater_1/y");

    pool = std::make_unique<ThreadPool>(options.threadCount);
    // The order of HeadNames fixes the output indices used in the shape check below and in Run.
    network = std::make_unique<Network>(graph, HeadNames, inputSize, inputSize, options.vectorIsa);
    const MapShape grid = network->OutputShape(0);
    for (int head = 0; head < 6; ++head) {
        const MapShape shape = network->OutputShape(head);
        // Decode reads the heads without bounds checks, so a mismatch has to be caught here. For
        // an input of 256 each head must be 64 rows high, share the first head's grid and have its
        // listed channel count.
        if (shape.height != grid.height || shape.width != grid.width || shape.channels != HeadChannels[static_cast<std::size_t>(head)] ||
            shape.height * 4 != inputSize)
            throw UnsupportedGraphError("Pose graph head " + HeadNames[static_cast<std::size_t>(head)] + " has an unexpected shape");
    }
    decoder = std::make_unique<PoseDecoder>(grid.height, grid.width, constants);
}

std::array<DecodedRow, DecodedPeopleCount> PoseModel::Run(const std::span<const std::int32_t> input) {
    // The network receives a bare pointer without a length, so the count must match exactly: 256 *
    // 256 * 3 = 196608 values. The factors are widened before multiplying to avoid int overflow.
    if (input.size() != static_cast<std::size_t>(inputSize) * static_cast<std::size_t>(inputSize) * 3)
        throw std::invalid_argument("Pose model input must hold " + std::to_string(inputSize) + " x " + std::to_string(inputSize) +
                                    " x 3 values");
    // Held until the function returns, as the network's buffers, the decoder's scratch and rows
    // are all shared between calls.
    const std::lock_guard lock(runMutex);
    network->Run(input.data(), *pool);
    const MapShape grid = network->OutputShape(0);
    PoseHeads heads;
    heads.gridHeight = grid.height;
    heads.gridWidth = grid.width;
    // The indices follow HeadNames. The pointers lead to network storage that the next Run
    // overwrites, so they are used only while the lock is held.
    heads.centre = network->OutputData(0);
    heads.boxScale = network->OutputData(1);
    heads.boxOffset = network->OutputData(2);
    heads.keypointHeatmap = network->OutputData(3);
    heads.keypointRegression = network->OutputData(4);
    heads.keypointOffset = network->OutputData(5);
    decoder->Decode(heads, rows);
    // Returns a copy, made before the lock is released, so a later call cannot change the caller's
    // result.
    return rows;
}

}  // namespace Engine::Pose
