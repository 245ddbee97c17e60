// The executor's compute kernels on NHWC float feature maps of batch 1. They run their loops on the given
// pool and never allocate; weights come packed (PackedWeights) and scratch space is handed in by the caller.
// Each instruction set has its own build of the kernels (kernels_avx2.cpp, kernels_avx512.cpp, both from
// kernel_loops.inl); a KernelSet holds one build, chosen once when a network is compiled (SelectVectorIsa).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/pose/thread_pool.h"

namespace Engine::Pose {

enum class Activation { None, Relu, Relu6 };

struct MapShape {
    int height = 0;
    int width = 0;
    int channels = 0;

    int PixelCount() const { return height * width; }
    int ElementCount() const { return height * width * channels; }
    bool operator==(const MapShape&) const = default;
};

// TensorFlow "SAME" padding along one axis: the output size and the padding before the first element
// (any odd remainder goes after, so stride 2 on an even size pads 0 before and 1 after).
struct SamePadding {
    int outputSize = 0;
    int before = 0;
};
SamePadding ComputeSamePadding(int inputSize, int kernelSize, int stride);

enum class VectorIsa {
    Automatic,  // the widest this processor runs, unless KINETRA_POSE_ISA names one
    Avx2,       // 8-wide AVX2 + FMA
    Avx512,     // 16-wide AVX-512F
};

// "avx2", "avx512", "automatic".
std::string VectorIsaName(VectorIsa isa);
bool ProcessorSupports(VectorIsa isa);
// Resolves Automatic: the environment variable KINETRA_POSE_ISA ("avx2" or "avx512") when set, else the widest
// set the processor runs. Throws UnsupportedGraphError when the processor lacks AVX2 and FMA, when the chosen
// set is one it cannot run, or when the variable names no known set.
VectorIsa SelectVectorIsa(VectorIsa requested = VectorIsa::Automatic);

// A rows x columns weight matrix (row-major, rows = input channels or patch size) split into column panels of
// PanelWidth, each stored row by row and zero-padded, with the bias padded alike. Packed once at compile time.
struct PackedWeights {
    static constexpr int PanelWidth = 16;
    int rows = 0;
    int columns = 0;
    std::vector<float> panels;  // PanelCount() x rows x PanelWidth
    std::vector<float> bias;    // PanelCount() x PanelWidth

    PackedWeights() = default;
    PackedWeights(const float* weights, int rows, int columns, const float* bias);
    // The same from float16 weights, decoded while packing.
    PackedWeights(const std::uint16_t* halfWeights, int rows, int columns, const float* bias);
    int PanelCount() const { return (columns + PanelWidth - 1) / PanelWidth; }
};

// The kernels follow. PointwiseConvolution: output[p][o] = activation(bias[o] + sum_i input[p][i] * weights[i][o])
// (+ addend[p][o] when addend is not null: a residual connection folded into the product's store).
//
// PatchConvolution: a general KxK convolution by gathering patches (used for the 3-channel stem); weights pack
// the [K][K][in][out] filter as a (K*K*in) x out matrix. scratch holds outputShape.PixelCount() * K * K *
// inputShape.channels floats.
//
// DepthwiseConvolution3x3: channel multiplier 1; weights [3][3][channels]; bias may be null.

// A depthwise separable block run row by row so that its wide middle maps never leave the cache:
// optional 1x1 expansion -> 3x3 depthwise -> optional 1x1 projection. The result equals running the three
// convolutions one after another.
struct SeparableBlock {
    const PackedWeights* expand = nullptr;  // null: the depthwise reads the input directly
    Activation expandActivation = Activation::None;
    const float* depthwiseWeights = nullptr;  // [3][3][channels]
    const float* depthwiseBias = nullptr;     // may be null
    Activation depthwiseActivation = Activation::None;
    int stride = 1;
    int padTop = 0;
    int padLeft = 0;
    const PackedWeights* project = nullptr;  // null: the depthwise writes the output directly
    Activation projectActivation = Activation::None;
    const float* addend = nullptr;  // with a projection: added to its output (outputShape), may be null
    MapShape inputShape;
    MapShape middleShape;  // the depthwise's input (the expansion's output, or the input)
    MapShape outputShape;

    static constexpr int MaximumBands = ThreadPool::MaximumThreads;
    // Scratch floats for one band; SeparableConvolution needs MaximumBands of them.
    int BandScratch() const;
};

// One build of the kernels. ResizeBilinearHalfPixel: half-pixel centres (align_corners false), as TensorFlow
// computes it. AddMaps: output = first + second, elementwise.
struct KernelSet {
    VectorIsa isa = VectorIsa::Avx2;
    // For relating speed to the processor (the benchmark): iterations x FmaPeakFlops floating-point operations
    // at the multiply-add units' full rate.
    float (*FmaPeakLoop)(long iterations) = nullptr;
    int FmaPeakFlops = 0;
    void (*PointwiseConvolution)(const float* input, int pixelCount, const PackedWeights& weights, Activation activation,
                                 float* output, const float* addend, ThreadPool& pool) = nullptr;
    void (*PatchConvolution)(const float* input, MapShape inputShape, const PackedWeights& weights, int kernelSize,
                             int stride, int padTop, int padLeft, Activation activation, float* output,
                             MapShape outputShape, float* scratch, ThreadPool& pool) = nullptr;
    void (*DepthwiseConvolution3x3)(const float* input, MapShape inputShape, const float* weights, const float* bias,
                                    int stride, int padTop, int padLeft, Activation activation, float* output,
                                    MapShape outputShape, ThreadPool& pool) = nullptr;
    void (*SeparableConvolution)(const float* input, const SeparableBlock& block, float* output, float* scratch,
                                 ThreadPool& pool) = nullptr;
    void (*ResizeBilinearHalfPixel)(const float* input, MapShape inputShape, float* output, MapShape outputShape,
                                    ThreadPool& pool) = nullptr;
    void (*AddMaps)(const float* first, const float* second, int elementCount, float* output, ThreadPool& pool) = nullptr;
};

// The kernels built for isa (Automatic resolves as SelectVectorIsa does). Throws UnsupportedGraphError when
// this processor cannot run them.
const KernelSet& KernelsFor(VectorIsa isa);

// Each build's set, defined in its own file; call only through KernelsFor, which checks the processor.
const KernelSet& Avx2Kernels();
const KernelSet& Avx512Kernels();

}  // namespace Engine::Pose
