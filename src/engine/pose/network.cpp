// Compilation of a graph model's feature network into kernel steps, and its execution.
#include "engine/pose/network.h"

#include <algorithm>
#include <functional>
#include <set>

#include "engine/pose/model_errors.h"

namespace Engine::Pose {
namespace {

// Marked noreturn so that functions such as ReadFusedOps and Compile can end in a call to it
// without returning a value. The thrown text carries the node's name and op, which is how a user
// finds the offending graph element.
[[noreturn]] void Reject(const GraphNode& node, const std::string& what) {
    throw UnsupportedGraphError("Pose executor cannot run node " + node.name + " (op " + node.op + "): " + what);
}

// Works as an allow-list: an attribute that nobody has considered stops compilation instead of
// being silently ignored. Listing a name only admits it; where its value matters, the caller has
// to check that value itself.
void RequireOnlyAttributes(const GraphNode& node, const std::set<std::string>& known) {
    for (const auto& [key, value] : node.attributes.items())
        if (!known.contains(key)) Reject(node, "unsupported attribute " + key);
}

// A node without a T attribute passes, so callers that need a float operand also check the type of
// the constants they receive.
void RequireFloatType(const GraphNode& node) {
    if (node.HasAttribute("T") && node.attributes["T"].value("type", std::string()) != "DT_FLOAT")
        Reject(node, "only float tensors are supported");
}

// One stride serves both axes, because ReadWindowAttributes rejects unequal ones. When same is
// false the padding is VALID, which means no padding at all.
struct WindowAttributes {
    int stride = 1;
    bool same = true;
};

// Checks the attributes shared by the convolutions: NHWC, no dilation, no explicit padding, square stride.
WindowAttributes ReadWindowAttributes(const GraphNode& node) {
    // A node that does not state its data_format is taken as NHWC, the layout assumed by every
    // shape and index calculation below.
    if (node.HasAttribute("data_format") && node.StringAttribute("data_format") != "NHWC") Reject(node, "data_format must be NHWC");
    const auto strides = node.IntListAttribute("strides");
    // The size test comes first, so the indexing after it stays within the list. The outer entries
    // are the batch and channel strides and must be 1; [1, 2, 2, 1] gives stride 2.
    if (strides.size() != 4 || strides[0] != 1 || strides[3] != 1 || strides[1] != strides[2] || strides[1] < 1 ||
        strides[1] > 2)
        Reject(node, "strides must be [1, s, s, 1] with s 1 or 2");
    const auto dilations = node.IntListAttribute("dilations");
    if (!dilations.empty() && std::any_of(dilations.begin(), dilations.end(), [](const auto value) { return value != 1; }))
        Reject(node, "dilations are not supported");
    if (!node.IntListAttribute("explicit_paddings").empty()) Reject(node, "explicit_paddings are not supported");
    const auto padding = node.StringAttribute("padding");
    if (padding != "SAME" && padding != "VALID") Reject(node, "padding " + padding + " is not supported");
    // Only SAME and VALID get this far, so one boolean is enough to carry the padding mode.
    return {static_cast<int>(strides[1]), padding == "SAME"};
}

// Accepted fused-op lists: [BiasAdd], [BiasAdd, Relu], [BiasAdd, Relu6].
Activation ReadFusedOps(const GraphNode& node) {
    // The position in the list matters: the bias has to come first and the activation second. The
    // list decides the activation only; the bias values arrive as the node's third input and are
    // read by the callers.
    const auto fused = node.StringListAttribute("fused_ops");
    // The one extra argument is the bias. This agrees with the three inputs that the callers
    // demand of a fused node.
    if (node.HasAttribute("num_args") && node.IntAttribute("num_args") != 1) Reject(node, "num_args must be 1");
    if (fused.size() == 1 && fused[0] == "BiasAdd") return Activation::None;
    if (fused.size() == 2 && fused[0] == "BiasAdd" && fused[1] == "Relu") return Activation::Relu;
    if (fused.size() == 2 && fused[0] == "BiasAdd" && fused[1] == "Relu6") return Activation::Relu6;
    std::string list;
    for (const auto& item : fused) list += (list.empty() ? "" : ", ") + item;
    Reject(node, "fused_ops [" + list + "] are not supported");
}

// Output size and leading padding of a window along one axis.
SamePadding WindowGeometry(const int inputSize, const int kernelSize, const int stride, const bool same) {
    // SAME is left to ComputeSamePadding. For VALID, windows start at 0 and must end inside the
    // input: size 7, kernel 3 and stride 2 give (7 - 3) / 2 + 1 = 3 windows, starting at 0, 2 and
    // 4.
    if (same) return ComputeSamePadding(inputSize, kernelSize, stride);
    return {(inputSize - kernelSize) / stride + 1, 0};
}

// Builds the result of folded shape calculations. The caller must keep the shape in step with the
// number of values; an empty shape with one value stands for a scalar.
ConstantTensor IntConstant(std::vector<std::int64_t> shape, std::vector<std::int32_t> values) {
    ConstantTensor tensor;
    tensor.type = TensorType::Int32;
    tensor.shape = std::move(shape);
    tensor.ints = std::move(values);
    return tensor;
}

}  // namespace

// Resolving an output compiles everything it depends on, so only nodes reachable from the
// requested outputs become steps, each after the steps it reads from. The height and width are
// fixed here: shape calculations are folded to constants with them, so another input size needs
// another Network.
Network::Network(const GraphModel& graph, const std::vector<std::string>& outputNames, const int height, const int width,
                 const VectorIsa isa)
    : inputHeight(height), inputWidth(width), kernels(&KernelsFor(isa)) {
    for (const auto& name : outputNames) {
        const auto& value = Resolve(graph, name);
        // A constant or the raw input has no buffer that OutputData could hand out, so only maps
        // qualify as outputs.
        if (value.kind != ValueKind::Map) throw UnsupportedGraphError("Pose network output " + name + " is not a feature map");
        outputs.push_back(value);
    }
    // The outputs hold their own copies by now. Clearing the table releases the constant tensors
    // that compilation copied into it; the steps keep their own weights.
    resolved.clear();
    // The order of these passes matters. FuseResidualAdds looks for Separable steps, so it follows
    // the pass that creates them, and FuseSeparableBlocks does not count addend readers, so it
    // must run before any addend is set. AssignStorage works from final step positions and must
    // come last: a later change to the steps would invalidate the buffer lifetimes.
    FuseInputArithmetic();
    FuseSeparableBlocks();
    FuseResidualAdds();
    AssignStorage();
}

// Folds arithmetic that directly follows the input cast into the cast step. With a cast writing
// buffer 0, a division 0 to 1 and a subtraction 1 to 2, the first merge makes the cast write 1,
// which lets the subtraction match too; the cast ends up writing 2 with two operations, and
// buffers 0 and 1 get no storage.
void Network::FuseInputArithmetic() {
    std::vector<int> readers(bufferSizes.size(), 0);
    for (const auto& step : steps)
        for (const int buffer : {step.inputBuffer, step.secondBuffer})
            if (buffer >= 0) ++readers[static_cast<std::size_t>(buffer)];
    // Adding 2 means an output's count can never be exactly 1, the condition for fusing. Its
    // buffer is therefore kept even when no step, or just one, reads it.
    for (const auto& output : outputs) readers[static_cast<std::size_t>(output.buffer)] += 2;
    std::vector<Step> fused;
    fused.reserve(steps.size());
    for (auto& step : steps) {
        // Looking at the last emitted step limits the merge to an unbroken run after the cast. The
        // single-reader test protects any other step that still needs the values from before the
        // arithmetic.
        if (step.kind == StepKind::ChannelArithmetic && !fused.empty() && fused.back().kind == StepKind::CastInput &&
            fused.back().outputBuffer == step.inputBuffer && readers[static_cast<std::size_t>(step.inputBuffer)] == 1) {
            // The weights hold one constant per channel, even for a scalar, because
            // CompileArithmetic spreads it out. RunCastInput relies on that length, and on the
            // operations being stored in graph order.
            fused.back().inputArithmetic.emplace_back(step.arithmetic, std::move(step.weights));
            fused.back().outputBuffer = step.outputBuffer;
            continue;
        }
        fused.push_back(std::move(step));
    }
    steps = std::move(fused);
}

// Turns each depthwise step on a tall enough map into one Separable step, taking in the pointwise
// step before it and the one after it where nothing else reads the values between them. Either
// neighbour may be absent; the step still becomes Separable, without that stage.
void Network::FuseSeparableBlocks() {
    // Readers of every buffer; the network's outputs count as readers that are never fused.
    std::vector<int> readers(bufferSizes.size(), 0);
    for (const auto& step : steps)
        for (const int buffer : {step.inputBuffer, step.secondBuffer})
            if (buffer >= 0) ++readers[static_cast<std::size_t>(buffer)];
    for (const auto& output : outputs) readers[static_cast<std::size_t>(output.buffer)] += 2;
    // Fusing makes the buffer between the two steps disappear, so the consumer has to be its sole
    // reader. A count of 1 together with matching ids proves that.
    auto onlyFeeds = [&](const Step& producer, const Step& consumer) {
        return producer.outputBuffer == consumer.inputBuffer && readers[static_cast<std::size_t>(producer.outputBuffer)] == 1;
    };

    std::vector<Step> fused;
    fused.reserve(steps.size());
    for (std::size_t index = 0; index < steps.size(); ++index) {
        Step& step = steps[index];
        // Large maps only: below, they fit the cache anyway and bands of few rows would repeat the expansion.
        const bool candidate = step.kind == StepKind::Depthwise && step.inputShape.height >= 16 * SeparableBlock::MaximumBands;
        if (!candidate) {
            fused.push_back(std::move(step));
            continue;
        }
        // The depthwise step itself becomes the block, so its weights, bias, activation, stride
        // and padding stay where they were and now describe the middle stage.
        Step block = std::move(step);
        block.kind = StepKind::Separable;
        // Must be taken before an expansion replaces inputShape. If a pointwise step widens
        // 56x56x24 to 144 channels, the block ends with an input shape of 56x56x24 and a middle
        // shape of 56x56x144.
        block.middleShape = block.inputShape;
        // The preceding step was already emitted, so it is taken back out of the fused list. A
        // pointwise step that an earlier block absorbed as its projection is not there any more
        // and cannot be used twice.
        if (!fused.empty() && fused.back().kind == StepKind::Pointwise && onlyFeeds(fused.back(), block)) {
            Step expand = std::move(fused.back());
            fused.pop_back();
            block.hasExpand = true;
            block.expand = std::move(expand.packed);
            block.expandActivation = expand.activation;
            block.inputBuffer = expand.inputBuffer;
            block.inputShape = expand.inputShape;
        }
        // The block still carries the depthwise output buffer here, so the test asks whether the
        // next step alone reads it. Advancing the index then keeps the loop from emitting the
        // absorbed step a second time.
        if (index + 1 < steps.size() && steps[index + 1].kind == StepKind::Pointwise && onlyFeeds(block, steps[index + 1])) {
            Step project = std::move(steps[++index]);
            block.hasProject = true;
            block.project = std::move(project.packed);
            block.projectActivation = project.activation;
            block.outputBuffer = project.outputBuffer;
            block.outputShape = project.outputShape;
        }
        block.nodeName += " (fused)";
        // This view is needed only for its scratch size and points into the local block, so it
        // must not be used after the move below. The shapes and both optional stages have to be
        // final before it is made.
        const SeparableBlock shape = BlockOf(block);
        // Reserves room for the largest number of bands, with one BandScratch share for each. As
        // an ordinary buffer it takes part in the storage reuse of AssignStorage.
        block.scratchBuffer = NewBuffer(static_cast<std::size_t>(shape.BandScratch()) * SeparableBlock::MaximumBands);
        fused.push_back(std::move(block));
    }
    steps = std::move(fused);
}

// Lets a matrix-product step add the other operand itself. A product writing buffer 5 followed by
// an Add of 5 and 2 into 6 becomes a product with addend 2 that writes 6, and buffer 5 is dropped.
// The other operand is already computed at that point, because the Add directly follows the
// product.
void Network::FuseResidualAdds() {
    std::vector<int> readers(bufferSizes.size(), 0);
    for (const auto& step : steps)
        for (const int buffer : {step.inputBuffer, step.secondBuffer, step.addendBuffer})
            if (buffer >= 0) ++readers[static_cast<std::size_t>(buffer)];
    for (const auto& output : outputs) readers[static_cast<std::size_t>(output.buffer)] += 2;
    std::vector<Step> fused;
    fused.reserve(steps.size());
    for (auto& step : steps) {
        if (step.kind == StepKind::Add && !fused.empty()) {
            Step& producer = fused.back();
            // Only steps that end in a pointwise product qualify. A Separable step without a
            // projection ends in its depthwise stage and keeps a separate Add.
            const bool product = producer.kind == StepKind::Pointwise || (producer.kind == StepKind::Separable && producer.hasProject);
            // An Add of a map to itself counts as two readers, so it is left alone; fusing it
            // would make the step read an addend that is no longer written.
            const bool single = producer.outputBuffer >= 0 && readers[static_cast<std::size_t>(producer.outputBuffer)] == 1;
            // There is room for one addend per step, so a second Add in a row stays a step of its
            // own.
            if (product && single && producer.addendBuffer < 0 &&
                (producer.outputBuffer == step.inputBuffer || producer.outputBuffer == step.secondBuffer)) {
                producer.addendBuffer = producer.outputBuffer == step.inputBuffer ? step.secondBuffer : step.inputBuffer;
                producer.outputBuffer = step.outputBuffer;
                producer.nodeName += " + " + step.nodeName;
                continue;
            }
        }
        fused.push_back(std::move(step));
    }
    steps = std::move(fused);
}

// Builds a view that owns nothing: its pointers lead into the step and the buffers, so it is good
// only while the step stays in place. A null pointer marks a missing stage, bias or addend. Run
// makes a new one for each execution.
SeparableBlock Network::BlockOf(const Step& step) const {
    SeparableBlock block;
    block.expand = step.hasExpand ? &step.expand : nullptr;
    block.expandActivation = step.expandActivation;
    block.depthwiseWeights = step.weights.data();
    block.depthwiseBias = step.bias.empty() ? nullptr : step.bias.data();
    block.depthwiseActivation = step.activation;
    block.stride = step.stride;
    block.padTop = step.padTop;
    block.padLeft = step.padLeft;
    block.project = step.hasProject ? &step.project : nullptr;
    block.projectActivation = step.projectActivation;
    // Data needs the pointers set by AssignStorage. The earlier call from FuseSeparableBlocks does
    // not reach it, because addends are set only by the later pass.
    block.addend = step.addendBuffer >= 0 ? Data(step.addendBuffer) : nullptr;
    block.inputShape = step.inputShape;
    block.middleShape = step.middleShape;
    block.outputShape = step.outputShape;
    return block;
}

// Only records a size, in floats, and returns its index as the buffer's id; memory follows in
// AssignStorage. Steps use a negative id for a buffer they do not have.
int Network::NewBuffer(const std::size_t elementCount) {
    bufferSizes.push_back(elementCount);
    return static_cast<int>(bufferSizes.size()) - 1;
}

// Gives each buffer a block of memory for the steps between its definition and its last use, and
// reuses blocks afterwards. With A of 100 floats read by step 1, which writes B of 40, and step 2
// writing C of 80 from B, C takes over A's block: 140 floats in place of 220.
void Network::AssignStorage() {
    // No step has this index, so a buffer whose last use is set to it is not released. That keeps
    // the outputs readable after the final step.
    const std::size_t never = steps.size();
    std::vector<std::size_t> lastUse(bufferSizes.size(), 0);
    std::vector<bool> defined(bufferSizes.size(), false);  // buffers merged away by fusion are never defined
    std::vector<std::vector<int>> definedAt(steps.size());
    for (std::size_t index = 0; index < steps.size(); ++index) {
        const Step& step = steps[index];
        // The index rises, so the last assignment is the latest use. Every buffer a step touches
        // must be listed here; if one were left out, its block could be given away while the step
        // still reads it.
        for (const int buffer : {step.inputBuffer, step.secondBuffer, step.addendBuffer, step.outputBuffer, step.scratchBuffer})
            if (buffer >= 0) lastUse[static_cast<std::size_t>(buffer)] = index;
        // A scratch buffer is defined and last used in the same step, so its block is free again
        // for the next one.
        for (const int buffer : {step.outputBuffer, step.scratchBuffer})
            if (buffer >= 0) {
                definedAt[index].push_back(buffer);
                defined[static_cast<std::size_t>(buffer)] = true;
            }
    }
    for (const auto& output : outputs) lastUse[static_cast<std::size_t>(output.buffer)] = never;

    bufferData.assign(bufferSizes.size(), nullptr);
    std::vector<std::size_t> blockOf(bufferSizes.size(), 0);
    std::vector<std::size_t> freeBlocks;
    std::vector<std::size_t> blockSizes;
    for (std::size_t index = 0; index < steps.size(); ++index) {
        // Blocks are handed out before this step's inputs are released below. An output therefore
        // does not share memory with the step's inputs, addend or scratch, and the kernels need
        // not work in place.
        for (const int buffer : definedAt[index]) {
            const std::size_t size = bufferSizes[static_cast<std::size_t>(buffer)];
            // The smallest free block that fits, else a new one.
            auto best = freeBlocks.end();
            for (auto candidate = freeBlocks.begin(); candidate != freeBlocks.end(); ++candidate)
                if (blockSizes[*candidate] >= size && (best == freeBlocks.end() || blockSizes[*candidate] < blockSizes[*best]))
                    best = candidate;
            if (best != freeBlocks.end()) {
                blockOf[static_cast<std::size_t>(buffer)] = *best;
                freeBlocks.erase(best);
            } else {
                // A free block that is too small is left as it is, not enlarged, so a block's size
                // stays that of the buffer it was created for.
                blockOf[static_cast<std::size_t>(buffer)] = blockSizes.size();
                blockSizes.push_back(size);
            }
        }
        for (std::size_t buffer = 0; buffer < bufferSizes.size(); ++buffer)
            if (defined[buffer] && lastUse[buffer] == index) freeBlocks.push_back(blockOf[buffer]);
    }
    for (const std::size_t size : blockSizes) {
        // std::aligned_alloc wants a size that is a multiple of the alignment. 17 floats are 68
        // bytes and round up to 128; the lower limit of one element keeps an empty buffer from
        // requesting zero bytes.
        const std::size_t bytes = (std::max<std::size_t>(size, 1) * sizeof(float) + 63) / 64 * 64;
        auto* data = static_cast<float*>(std::aligned_alloc(64, bytes));
        if (data == nullptr) throw std::bad_alloc();
        std::fill(data, data + bytes / sizeof(float), 0.0f);
        storage.emplace_back(std::unique_ptr<float, FreeStorage>(data), size);
    }
    // Several ids may now point to the same memory at different times, so a buffer's contents hold
    // only between its defining step and its last use. Ids that fusion removed stay null.
    for (std::size_t buffer = 0; buffer < bufferSizes.size(); ++buffer)
        bufferData[buffer] = defined[buffer] ? storage[blockOf[buffer]].first.get() : nullptr;
}

// Reserves the buffer but adds no step. The caller must push a step that writes it, otherwise
// AssignStorage treats it as undefined and its pointer stays null.
Network::Value Network::NewMap(const MapShape shape) {
    Value value;
    value.kind = ValueKind::Map;
    value.shape = shape;
    value.buffer = NewBuffer(static_cast<std::size_t>(shape.ElementCount()));
    return value;
}

// Compiles a tensor on first request and afterwards returns the stored result, so a tensor with
// several readers is computed once. Callers hold on to returned references while they resolve
// further inputs, so the table must be a container whose elements stay put on insertion.
const Network::Value& Network::Resolve(const GraphModel& graph, const std::string& tensorName) {
    if (const auto found = resolved.find(tensorName); found != resolved.end()) return found->second;
    const auto [nodeName, outputIndex] = SplitTensorName(tensorName);
    const GraphNode* node = graph.FindNode(nodeName);
    if (node == nullptr) throw UnsupportedGraphError("Pose graph has no node " + nodeName);
    if (outputIndex != 0) Reject(*node, "only the first output of a node can be used");
    // The set holds the nodes on the current recursion path. Meeting one of them again means that
    // it depends on itself, which would otherwise recurse without end.
    if (!resolving.insert(nodeName).second) Reject(*node, "the graph has a cycle");
    Value value = Compile(graph, *node);
    resolving.erase(nodeName);
    return resolved.emplace(tensorName, std::move(value)).first->second;
}

// Yields one of three kinds of value: the raw input, a map with a buffer, or a constant known at
// compile time. Only maps produce steps. The branches that build constants leave the kind unset
// and so depend on Value's default.
Network::Value Network::Compile(const GraphModel& graph, const GraphNode& node) {
    const auto& op = node.op;
    if (op == "Placeholder") {
        if (node.name != graph.InputName()) Reject(node, "only the signature's input can be fed");
        Value value;
        value.kind = ValueKind::Input;
        // The raw input has no buffer. Arithmetic, convolutions and resizing demand a Map, so the
        // graph has to cast the input to float before using it there.
        value.shape = {inputHeight, inputWidth, 3};
        return value;
    }
    if (op == "Const") {
        const ConstantTensor* weight = graph.FindWeight(node.name);
        if (weight == nullptr) Reject(node, "constant has no weight data");
        Value value;
        value.constant = *weight;
        return value;
    }
    // Adds no step: both names share the source's buffer id, so the reader counts of the fusion
    // passes see the uses of either name together.
    if (op == "Identity") return Resolve(graph, node.inputs.at(0));
    if (op == "Cast") {
        RequireOnlyAttributes(node, {"SrcT", "DstT", "Truncate"});
        const auto& source = Resolve(graph, node.inputs.at(0));
        if (node.attributes["DstT"].value("type", std::string()) != "DT_FLOAT") Reject(node, "only casts to float are supported");
        // The step gets no input buffer, since its integers come straight from the argument of
        // Run.
        if (source.kind == ValueKind::Input) {
            Value value = NewMap(source.shape);
            Step step;
            step.kind = StepKind::CastInput;
            step.outputBuffer = value.buffer;
            step.outputShape = value.shape;
            step.nodeName = node.name;
            steps.push_back(std::move(step));
            return value;
        }
        // Converts shape values at compile time, without a step.
        if (source.kind == ValueKind::Constant && source.constant.type == TensorType::Int32) {
            Value value;
            value.constant.shape = source.constant.shape;
            value.constant.floats.assign(source.constant.ints.begin(), source.constant.ints.end());
            return value;
        }
        Reject(node, "unsupported cast source");
    }
    if (op == "Shape") {
        const auto& source = Resolve(graph, node.inputs.at(0));
        if (source.kind == ValueKind::Constant) Reject(node, "shape of a constant is not supported");
        Value value;
        // The batch size is always 1. A 14x20 map with 96 channels gives {1, 14, 20, 96}, which
        // slices and integer arithmetic can fold further into a resize target.
        value.constant = IntConstant({4}, {1, source.shape.height, source.shape.width, source.shape.channels});
        return value;
    }
    if (op == "StridedSlice") return CompileStridedSlice(graph, node);
    if (op == "AddV2" || op == "Add" || op == "Sub" || op == "Mul" || op == "RealDiv") return CompileArithmetic(graph, node);
    if (op == "_FusedConv2D" || op == "Conv2D") return CompileConvolution(graph, node);
    if (op == "FusedDepthwiseConv2dNative" || op == "DepthwiseConv2dNative") return CompileDepthwise(graph, node);
    if (op == "ResizeBilinear") return CompileResize(graph, node);
    Reject(node, "op " + op + " is not supported");
}

// Evaluates a slice of a constant integer vector at compile time. From {1, 14, 20, 96}, begin 1
// and end 3 give {14, 20}.
Network::Value Network::CompileStridedSlice(const GraphModel& graph, const GraphNode& node) {
    RequireOnlyAttributes(node, {"T", "Index", "begin_mask", "end_mask", "ellipsis_mask", "new_axis_mask", "shrink_axis_mask"});
    const auto& source = Resolve(graph, node.inputs.at(0));
    const auto& begin = Resolve(graph, node.inputs.at(1));
    const auto& end = Resolve(graph, node.inputs.at(2));
    const auto& stride = Resolve(graph, node.inputs.at(3));
    const bool foldable = source.kind == ValueKind::Constant && source.constant.type == TensorType::Int32 &&
                          source.constant.shape.size() == 1 && begin.constant.ints.size() == 1 &&
                          end.constant.ints.size() == 1 && stride.constant.ints.size() == 1 && stride.constant.ints[0] == 1;
    if (!foldable) Reject(node, "only 1-D slices of shape vectors are supported");
    // A non-zero mask would change the meaning of begin and end or the rank of the result, which
    // the folding below does not model.
    for (const char* mask : {"ellipsis_mask", "new_axis_mask", "begin_mask", "end_mask"})
        if (node.HasAttribute(mask) && node.IntAttribute(mask) != 0) Reject(node, std::string(mask) + " is not supported");
    const auto size = static_cast<int>(source.constant.ints.size());
    // A negative index counts from the end, so -1 in a vector of four becomes 3. Anything still
    // outside is clamped to the range 0 to size.
    auto clampIndex = [size](int index) { return std::clamp(index < 0 ? index + size : index, 0, size); };
    const int first = clampIndex(begin.constant.ints[0]);
    const int last = clampIndex(end.constant.ints[0]);
    // Taking the larger of the two turns a reversed range into an empty one; without it the
    // iterators would run backwards.
    std::vector<std::int32_t> values(source.constant.ints.begin() + first, source.constant.ints.begin() + std::max(first, last));
    // Bit 0 refers to the single axis. When it is set, begin 2 and end 3 on {1, 14, 20, 96} give
    // the scalar 20 with an empty shape, not a vector of length one.
    const bool shrink = node.HasAttribute("shrink_axis_mask") && (node.IntAttribute("shrink_axis_mask") & 1) != 0;
    if (shrink && values.size() != 1) Reject(node, "shrink of an empty slice");
    Value value;
    // Read before the call below moves the values away, as the order in which the arguments are
    // evaluated is not fixed.
    const auto count = static_cast<std::int64_t>(values.size());
    value.constant = IntConstant(shrink ? std::vector<std::int64_t>{} : std::vector<std::int64_t>{count}, std::move(values));
    return value;
}

// Handles three cases: two integer constants are folded, two maps of equal shape become an Add
// step, and a map with a float constant on its right becomes a ChannelArithmetic step. Other
// combinations are rejected.
Network::Value Network::CompileArithmetic(const GraphModel& graph, const GraphNode& node) {
    RequireOnlyAttributes(node, {"T", "_grappler_ArithmeticOptimizer_MinimizeBroadcasts"});
    const auto& first = Resolve(graph, node.inputs.at(0));
    const auto& second = Resolve(graph, node.inputs.at(1));
    const Arithmetic arithmetic = node.op == "Sub"   ? Arithmetic::Subtract
                                  : node.op == "Mul" ? Arithmetic::Multiply
                                  : node.op == "RealDiv" ? Arithmetic::Divide
                                                         : Arithmetic::Add;
    if (first.kind == ValueKind::Constant && second.kind == ValueKind::Constant) {
        const auto& left = first.constant;
        const auto& right = second.constant;
        if (left.type != TensorType::Int32 || right.type != TensorType::Int32 || arithmetic == Arithmetic::Divide)
            Reject(node, "only integer shape arithmetic is folded");
        const std::size_t count = std::max(left.ints.size(), right.ints.size());
        // A single element is spread over the longer operand: {14, 20} times {2} gives {28, 40}.
        // Lengths 2 and 3 are rejected.
        if ((left.ints.size() != count && left.ints.size() != 1) || (right.ints.size() != count && right.ints.size() != 1))
            Reject(node, "incompatible shapes");
        std::vector<std::int32_t> values(count);
        for (std::size_t index = 0; index < count; ++index) {
            const auto a = left.ints[left.ints.size() == 1 ? 0 : index];
            const auto b = right.ints[right.ints.size() == 1 ? 0 : index];
            values[index] = arithmetic == Arithmetic::Add ? a + b : arithmetic == Arithmetic::Subtract ? a - b : a * b;
        }
        Value value;
        value.constant = IntConstant(left.ints.size() == count ? left.shape : right.shape, std::move(values));
        return value;
    }
    RequireFloatType(node);
    if (first.kind == ValueKind::Map && second.kind == ValueKind::Map) {
        if (arithmetic != Arithmetic::Add || !(first.shape == second.shape)) Reject(node, "only same-shape map addition is supported");
        Value value = NewMap(first.shape);
        Step step;
        step.kind = StepKind::Add;
        step.inputBuffer = first.buffer;
        step.secondBuffer = second.buffer;
        step.outputBuffer = value.buffer;
        step.outputShape = value.shape;
        step.nodeName = node.name;
        steps.push_back(std::move(step));
        return value;
    }
    // The constant must be the second operand, since the kernels compute map op constant and the
    // order matters for subtraction and division.
    if (first.kind != ValueKind::Map || second.kind != ValueKind::Constant || second.constant.type != TensorType::Float32)
        Reject(node, "only map-op-constant arithmetic is supported");
    // A scalar or a per-channel vector broadcast over the map.
    const auto& constant = second.constant;
    const auto elements = static_cast<int>(constant.ElementCount());
    // All axes but the last must have length 1, so {1, 1, 1, 96} is accepted for 96 channels while
    // {96, 1} is not.
    for (std::size_t axis = 0; axis + 1 < constant.shape.size(); ++axis)
        if (constant.shape[axis] != 1) Reject(node, "only scalar or per-channel constants are supported");
    if (elements != 1 && elements != first.shape.channels) Reject(node, "constant does not match the channels");
    Value value = NewMap(first.shape);
    Step step;
    step.kind = StepKind::ChannelArithmetic;
    step.arithmetic = arithmetic;
    step.inputBuffer = first.buffer;
    step.outputBuffer = value.buffer;
    step.outputShape = value.shape;
    const std::vector<float> values = constant.DecodedFloats();
    // A scalar is repeated for each channel, so execution has one case to deal with; a per-channel
    // constant replaces this filling on the next line.
    step.weights.assign(static_cast<std::size_t>(first.shape.channels), values[0]);
    if (elements != 1) step.weights = values;
    step.nodeName = node.name;
    steps.push_back(std::move(step));
    return value;
}

// Both convolution ops become a packed matrix product. Everything is validated before the map and
// the step are created, so shapes that do not fit end in an error that names the node.
Network::Value Network::CompileConvolution(const GraphModel& graph, const GraphNode& node) {
    RequireOnlyAttributes(node, {"T", "strides", "padding", "data_format", "dilations", "explicit_paddings", "use_cudnn_on_gpu",
                                 "fused_ops", "epsilon", "num_args", "leakyrelu_alpha"});
    RequireFloatType(node);
    const auto window = ReadWindowAttributes(node);
    const bool fused = node.op == "_FusedConv2D";
    const Activation activation = fused ? ReadFusedOps(node) : Activation::None;
    if (node.inputs.size() != (fused ? 3u : 2u)) Reject(node, "unexpected number of inputs");
    const auto& source = Resolve(graph, node.inputs[0]);
    const auto& filter = Resolve(graph, node.inputs[1]);
    if (source.kind != ValueKind::Map || filter.kind != ValueKind::Constant || filter.constant.shape.size() != 4 ||
        filter.constant.type != TensorType::Float32)
        Reject(node, "needs a feature map and a constant 4-D float filter");
    const auto& filterShape = filter.constant.shape;
    const int kernelSize = static_cast<int>(filterShape[0]);
    // Filters are laid out as height, width, input channels, output channels. Only square ones
    // pass, because a single kernelSize describes both axes from here on.
    if (filterShape[1] != kernelSize || filterShape[2] != source.shape.channels) Reject(node, "filter shape does not fit");
    const int outputChannels = static_cast<int>(filterShape[3]);
    // Without a fused bias the zeros remain, so PackedWeights receives one value per output
    // channel in either case.
    std::vector<float> bias(static_cast<std::size_t>(outputChannels), 0.0f);
    if (fused) {
        const auto& biasValue = Resolve(graph, node.inputs[2]);
        if (biasValue.kind != ValueKind::Constant || biasValue.constant.type != TensorType::Float32 ||
            biasValue.constant.ElementCount() != outputChannels)
            Reject(node, "bias does not fit");
        bias = biasValue.constant.DecodedFloats();
    }
    const auto rows = WindowGeometry(source.shape.height, kernelSize, window.stride, window.same);
    const auto columns = WindowGeometry(source.shape.width, kernelSize, window.stride, window.same);
    Step step;
    step.inputBuffer = source.buffer;
    step.inputShape = source.shape;
    // [K][K][in][out] is already the (K*K*in) x out matrix of the patch product.
    const int patchSize = kernelSize * kernelSize * source.shape.channels;
    // Half-precision filters are packed directly from their stored form, without first decoding
    // them to a separate float array.
    step.packed = filter.constant.halves.empty()
                      ? PackedWeights(filter.constant.floats.data(), patchSize, outputChannels, bias.data())
                      : PackedWeights(filter.constant.halves.data(), patchSize, outputChannels, bias.data());
    step.activation = activation;
    step.kernelSize = kernelSize;
    step.stride = window.stride;
    step.padTop = rows.before;
    step.padLeft = columns.before;
    step.nodeName = node.name;
    Value value = NewMap({rows.outputSize, columns.outputSize, outputChannels});
    step.outputBuffer = value.buffer;
    step.outputShape = value.shape;
    // With a 1x1 kernel and stride 1 each pixel already is its own patch, so nothing has to be
    // gathered. A 1x1 kernel with stride 2 skips pixels and takes the Patch route.
    if (kernelSize == 1 && window.stride == 1) {
        step.kind = StepKind::Pointwise;
    } else {
        step.kind = StepKind::Patch;
        // Space for one flattened patch per output pixel: a 3x3 filter on 3 channels with a
        // 112x112 output needs 12544 * 27 = 338688 floats.
        step.scratchBuffer = NewBuffer(static_cast<std::size_t>(value.shape.PixelCount()) * kernelSize * kernelSize *
                                       static_cast<std::size_t>(source.shape.channels));
    }
    steps.push_back(std::move(step));
    return value;
}

// Each channel is filtered by its own 3x3 kernel, so the output has as many channels as the input.
// These steps are what FuseSeparableBlocks later looks for.
Network::Value Network::CompileDepthwise(const GraphModel& graph, const GraphNode& node) {
    RequireOnlyAttributes(node, {"T", "strides", "padding", "data_format", "dilations", "explicit_paddings", "fused_ops",
                                 "num_args", "epsilon"});
    RequireFloatType(node);
    const auto window = ReadWindowAttributes(node);
    const bool fused = node.op == "FusedDepthwiseConv2dNative";
    const Activation activation = fused ? ReadFusedOps(node) : Activation::None;
    if (node.inputs.size() != (fused ? 3u : 2u)) Reject(node, "unexpected number of inputs");
    const auto& source = Resolve(graph, node.inputs[0]);
    const auto& filter = Resolve(graph, node.inputs[1]);
    if (source.kind != ValueKind::Map || filter.kind != ValueKind::Constant || filter.constant.type != TensorType::Float32)
        Reject(node, "needs a feature map and a constant float filter");
    const auto& filterShape = filter.constant.shape;
    if (filterShape.size() != 4 || filterShape[0] != 3 || filterShape[1] != 3 || filterShape[2] != source.shape.channels ||
        filterShape[3] != 1)
        Reject(node, "only 3x3 filters with channel multiplier 1 are supported");
    Step step;
    step.kind = StepKind::Depthwise;
    // Unlike in CompileConvolution, a missing bias stays an empty vector, which Run and BlockOf
    // pass on as a null pointer.
    if (fused) {
        const auto& biasValue = Resolve(graph, node.inputs[2]);
        if (biasValue.kind != ValueKind::Constant || biasValue.constant.type != TensorType::Float32 ||
            biasValue.constant.ElementCount() != source.shape.channels)
            Reject(node, "bias does not fit");
        step.bias = biasValue.constant.DecodedFloats();
    }
    const auto rows = WindowGeometry(source.shape.height, 3, window.stride, window.same);
    const auto columns = WindowGeometry(source.shape.width, 3, window.stride, window.same);
    step.inputBuffer = source.buffer;
    step.inputShape = source.shape;
    step.weights = filter.constant.DecodedFloats();
    step.activation = activation;
    step.kernelSize = 3;
    step.stride = window.stride;
    step.padTop = rows.before;
    step.padLeft = columns.before;
    step.nodeName = node.name;
    Value value = NewMap({rows.outputSize, columns.outputSize, source.shape.channels});
    step.outputBuffer = value.buffer;
    step.outputShape = value.shape;
    steps.push_back(std::move(step));
    return value;
}

// The target size must be known at compile time, as two integers for height and width. It may be a
// stored constant or the folded result of Shape, StridedSlice and integer arithmetic.
Network::Value Network::CompileResize(const GraphModel& graph, const GraphNode& node) {
    RequireOnlyAttributes(node, {"T", "align_corners", "half_pixel_centers"});
    RequireFloatType(node);
    if (node.BoolAttribute("align_corners") || !node.BoolAttribute("half_pixel_centers"))
        Reject(node, "only half_pixel_centers without align_corners is supported");
    const auto& source = Resolve(graph, node.inputs.at(0));
    const auto& size = Resolve(graph, node.inputs.at(1));
    if (source.kind != ValueKind::Map || size.kind != ValueKind::Constant || size.constant.ints.size() != 2)
        Reject(node, "needs a feature map and a constant size");
    Step step;
    step.kind = StepKind::Resize;
    step.inputBuffer = source.buffer;
    step.inputShape = source.shape;
    step.nodeName = node.name;
    Value value = NewMap({size.constant.ints[0], size.constant.ints[1], source.shape.channels});
    step.outputBuffer = value.buffer;
    step.outputShape = value.shape;
    steps.push_back(std::move(step));
    return value;
}

namespace {

// Input and output may be the same array, because each element is read before its own position is
// written; RunCastInput depends on this.
template <typename Operation>
void ApplyPerChannel(const float* input, const float* constant, const int pixels, const int channels, float* output,
                     const Operation operation) {
    for (int pixel = 0; pixel < pixels; ++pixel)
        for (int channel = 0; channel < channels; ++channel)
            output[pixel * channels + channel] = operation(input[pixel * channels + channel], constant[channel]);
}

}  // namespace

namespace {

// The operation is chosen once per call, outside the loops over pixels and channels. The constant
// is the right-hand operand, as CompileArithmetic guarantees.
void ApplyArithmetic(const Network::Arithmetic arithmetic, const float* constant, const int pixels, const int channels,
                     const float* input, float* output) {
    switch (arithmetic) {
        case Network::Arithmetic::Add: ApplyPerChannel(input, constant, pixels, channels, output, std::plus<float>()); break;
        case Network::Arithmetic::Subtract: ApplyPerChannel(input, constant, pixels, channels, output, std::minus<float>()); break;
        case Network::Arithmetic::Multiply: ApplyPerChannel(input, constant, pixels, channels, output, std::multiplies<float>()); break;
        case Network::Arithmetic::Divide: ApplyPerChannel(input, constant, pixels, channels, output, std::divides<float>()); break;
    }
}

}  // namespace

// Runs arithmetic that was not folded into the input cast, on the calling thread. The output shape
// also describes the input, as these steps do not change the shape.
void Network::RunChannelArithmetic(const Step& step, const float* input, float* output) {
    ApplyArithmetic(step.arithmetic, step.weights.data(), step.outputShape.PixelCount(), step.outputShape.channels, input, output);
}

// Splits the pixels into chunks that write separate parts of the output, so the tasks need no
// locking.
void Network::RunCastInput(const Step& step, const std::int32_t* input, float* output, ThreadPool& pool) {
    constexpr int PixelsPerTask = 4096;
    const int pixels = step.outputShape.PixelCount();
    const int channels = step.outputShape.channels;
    // Rounds up so that a remainder gets its own task: 224x224 is 50176 pixels, which makes 13
    // tasks, and the last starts at 49152 and handles 1024.
    pool.ParallelFor((pixels + PixelsPerTask - 1) / PixelsPerTask, [&](const int task) {
        const int first = task * PixelsPerTask;
        const int count = std::min(pixels, first + PixelsPerTask) - first;
        const std::size_t offset = static_cast<std::size_t>(first) * static_cast<std::size_t>(channels);
        const std::size_t elements = static_cast<std::size_t>(count) * static_cast<std::size_t>(channels);
        float* target = output + offset;
        for (std::size_t index = 0; index < elements; ++index) target[index] = static_cast<float>(input[offset + index]);
        // Each operation over the whole chunk while it is in the cache, in the order of the separate steps (the
        // same result to the bit); pixel-major, so the channel's constant needs no division.
        for (const auto& [arithmetic, constants] : step.inputArithmetic)
            ApplyArithmetic(arithmetic, constants.data(), count, channels, target, target);
    });
}

// Executes the steps in compiled order, which the shared storage requires: a different order could
// overwrite a block still to be read. The input must hold height * width * 3 integers with the
// channels of a pixel together. Calls on one Network write the same buffers, so they must not
// overlap.
void Network::Run(const std::int32_t* input, ThreadPool& pool) {
    for (auto& step : steps) {
        float* output = Data(step.outputBuffer);
        // Null for the cast step, which reads the caller's input instead.
        const float* source = step.inputBuffer >= 0 ? Data(step.inputBuffer) : nullptr;
        switch (step.kind) {
            case StepKind::CastInput:
                RunCastInput(step, input, output, pool);
                break;
            case StepKind::ChannelArithmetic:
                RunChannelArithmetic(step, source, output);
                break;
            case StepKind::Add:
                // Reached only by additions that FuseResidualAdds could not merge into the step
                // before them.
                kernels->AddMaps(source, Data(step.secondBuffer), step.outputShape.ElementCount(),
                        output, pool);
                break;
            case StepKind::Pointwise:
                kernels->PointwiseConvolution(source, step.inputShape.PixelCount(), step.packed, step.activation, output,
                                              step.addendBuffer >= 0 ? Data(step.addendBuffer) : nullptr, pool);
                break;
            case StepKind::Patch:
                kernels->PatchConvolution(source, step.inputShape, step.packed, step.kernelSize, step.stride,
                                 step.padTop, step.padLeft, step.activation, output, step.outputShape,
                                 Data(step.scratchBuffer), pool);
                break;
            case StepKind::Depthwise:
                kernels->DepthwiseConvolution3x3(source, step.inputShape, step.weights.data(), step.bias.empty() ? nullptr : step.bias.data(),
                                        step.stride, step.padTop, step.padLeft, step.activation, output, step.outputShape, pool);
                break;
            case StepKind::Resize:
                kernels->ResizeBilinearHalfPixel(source, step.inputShape, output, step.outputShape, pool);
                break;
            case StepKind::Separable:
                // The view is rebuilt here because its pointers, including the addend's, depend on
                // where the steps and buffers finally ended up.
                kernels->SeparableConvolution(source, BlockOf(step), output, Data(step.scratchBuffer), pool);
                break;
        }
    }
}

// The index follows the order of the output names given to the constructor; one out of range
// throws. The memory belongs to the network, and the next Run overwrites it.
const float* Network::OutputData(const int index) const {
    return Data(outputs.at(static_cast<std::size_t>(index)).buffer);
}

MapShape Network::OutputShape(const int index) const { return outputs.at(static_cast<std::size_t>(index)).shape; }

// Counts the multiply-adds of the convolutions for one execution. A fused block is counted by its
// stages, so fusion leaves the total unchanged; arithmetic, additions and resizing count as zero.
std::int64_t Network::MultiplyAddCount() const {
    std::int64_t total = 0;
    for (const auto& step : steps) {
        const std::int64_t outputValues = step.outputShape.ElementCount();
        switch (step.kind) {
            case StepKind::Pointwise:
            // The packed rows are the inputs that go into one output value, so 24 channels to 144
            // on 56x56 costs 56 * 56 * 144 * 24 = 10838016.
            case StepKind::Patch: total += outputValues * step.packed.rows; break;
            case StepKind::Depthwise: total += outputValues * 9; break;
            case StepKind::Separable: {
                const std::int64_t middlePixels = step.middleShape.PixelCount();
                const std::int64_t outputPixels = step.outputShape.PixelCount();
                if (step.hasExpand) total += middlePixels * step.expand.rows * step.expand.columns;
                // The channels come from the middle shape, because a projection changes those of
                // the output. The pixel count may come from the output, since a 1x1 projection
                // keeps it.
                total += outputPixels * step.middleShape.channels * 9;
                if (step.hasProject) total += outputPixels * step.project.rows * step.project.columns;
                break;
            }
            case StepKind::CastInput:
            case StepKind::ChannelArithmetic:
            case StepKind::Add:
            case StepKind::Resize: break;
        }
    }
    return total;
}

std::size_t Network::BufferBytes() const {
    std::size_t total = 0;
    // A block shared by several buffers is counted once, at its requested size without the
    // rounding for alignment.
    for (const auto& block : storage) total += block.second * sizeof(float);
    for (const auto& step : steps)
        total += (step.weights.size() + step.bias.size() + step.packed.panels.size() + step.packed.bias.size() +
                  step.expand.panels.size() + step.project.panels.size()) *
                 sizeof(float);
    return total;
}

}  // namespace Engine::Pose
