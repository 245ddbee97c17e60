// The parts of the kernels' interface built for any x86-64: weight packing, padding arithmetic and the choice
// of the kernel build the processor runs (the builds themselves are compiled for their instruction sets, so
// nothing here may be inlined from them).
#include <algorithm>
#include <cstdlib>

#include "engine/pose/float16.h"
#include "engine/pose/kernels.h"
#include "engine/pose/model_errors.h"

namespace Engine::Pose {

// Prepares what the vector kernels need before they run: padding, scratch sizes, weights packed
// into panels and the kernel set itself. KernelsFor relies on SelectVectorIsa, which settles a
// request against the environment and the processor's abilities and throws rather than return a
// set that cannot run. Both PackedWeights constructors share Pack, so float and half weights end
// up in the same layout. The processor checks and the half table are computed once, on first use,
// and kept for the life of the process.
SamePadding ComputeSamePadding(const int inputSize, const int kernelSize, const int stride) {
    // Division rounded up, so the output size depends on the stride and not on the kernel.
    const int outputSize = (inputSize + stride - 1) / stride;
    // Padding needed for the last kernel position to fit. Input 6, kernel 3, stride 2 give 3
    // outputs and 2 * 2 + 3 - 6 = 1, of which 0 goes before and the odd one after. A stride larger
    // than the kernel can make this negative, hence the floor at 0.
    const int total = std::max((outputSize - 1) * stride + kernelSize - inputSize, 0);
    return {outputSize, total / 2};
}

std::string VectorIsaName(const VectorIsa isa) {
    switch (isa) {
        case VectorIsa::Automatic: return "automatic";
        case VectorIsa::Avx2: return "avx2";
        case VectorIsa::Avx512: return "avx512";
    }
    return "unknown";
}

bool ProcessorSupports(const VectorIsa isa) {
    // libgcc's cpuid reading also checks that the system saves the wide registers (XGETBV).
    static const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    // Requires AVX2 and FMA as well, so a processor that passes for AVX-512 can also run the AVX2
    // kernels.
    static const bool avx512 = avx2 && __builtin_cpu_supports("avx512f");
    switch (isa) {
        case VectorIsa::Automatic: return avx2;
        case VectorIsa::Avx2: return avx2;
        case VectorIsa::Avx512: return avx512;
    }
    return false;
}

VectorIsa SelectVectorIsa(VectorIsa requested) {
    // AVX2 is the least any choice needs; checking it first lets the automatic choice below fall
    // back to it without another test.
    if (!ProcessorSupports(VectorIsa::Avx2)) throw UnsupportedGraphError("The pose executor needs a processor with AVX2 and FMA");
    if (requested == VectorIsa::Automatic) {
        // The variable is read only for an automatic request, so an explicit choice by the caller
        // wins over it.
        const char* variable = std::getenv("KINETRA_POSE_ISA");
        // A std::string must not be built from a null pointer, which getenv returns for an unset
        // variable.
        const std::string name = variable != nullptr ? variable : "";
        if (name == "avx2") requested = VectorIsa::Avx2;
        else if (name == "avx512") requested = VectorIsa::Avx512;
        else if (!name.empty() && name != "automatic")
            throw UnsupportedGraphError("KINETRA_POSE_ISA is \"" + name + "\"; it takes avx2, avx512 or automatic");
    }
    if (requested == VectorIsa::Automatic)
        return ProcessorSupports(VectorIsa::Avx512) ? VectorIsa::Avx512 : VectorIsa::Avx2;
    // Covers explicit requests and those from the variable alike: an unsupported set is an error,
    // not a quiet switch to another.
    if (!ProcessorSupports(requested))
        throw UnsupportedGraphError("The pose executor was asked for " + VectorIsaName(requested) +
                                    " kernels, which this processor cannot run");
    return requested;
}

int SeparableBlock::BandScratch() const {
    // Three rows of the expanded width are reserved when there is an expand step, and one
    // output-wide row when there is a project step. With middle width 10, 32 channels and output
    // width 5, that is 960 + 160 = 1120 values.
    const int ring = expand != nullptr ? 3 * middleShape.width * middleShape.channels : 0;
    const int depthwiseRow = project != nullptr ? outputShape.width * middleShape.channels : 0;
    return ring + depthwiseRow;
}

const KernelSet& KernelsFor(const VectorIsa isa) {
    return SelectVectorIsa(isa) == VectorIsa::Avx512 ? Avx512Kernels() : Avx2Kernels();
}

namespace {

// Every half's float value: decoding the model's weights is then one load each.
const std::vector<float>& HalfTable() {
    static const std::vector<float> table = [] {
        // One entry for each 16-bit pattern, so any half can index the table without a range
        // check.
        std::vector<float> values(65536);
        for (std::size_t half = 0; half < values.size(); ++half) values[half] = Float16ToFloat(static_cast<std::uint16_t>(half));
        return values;
    }();
    return table;
}

// Cuts the matrix into vertical strips PanelWidth columns wide and stores each strip row by row,
// so that one row of a strip lies contiguous in memory. With a width of 8, 4 rows and 10 columns,
// row 2, column 9 goes from source index 29 to (1 * 4 + 2) * 8 + 1 = 49.
template <typename Value>
void Pack(const int rows, const int columns, const Value& valueAt, std::vector<float>& panels) {
    constexpr int PanelWidth = PackedWeights::PanelWidth;
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            const std::size_t panel = static_cast<std::size_t>(column / PanelWidth);
            panels[(panel * static_cast<std::size_t>(rows) + static_cast<std::size_t>(row)) * PanelWidth +
                   static_cast<std::size_t>(column % PanelWidth)] =
                valueAt(static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(column));
        }
}

}  // namespace

PackedWeights::PackedWeights(const float* weights, const int rowCount, const int columnCount, const float* biasValues)
    : rows(rowCount), columns(columnCount) {
    // Zeros come first because Pack writes only real columns; the unused places of a partly filled
    // last panel must hold 0.
    panels.assign(static_cast<std::size_t>(PanelCount()) * static_cast<std::size_t>(rows) * PanelWidth, 0.0f);
    bias.assign(static_cast<std::size_t>(PanelCount()) * PanelWidth, 0.0f);
    Pack(rows, columns, [weights](const std::size_t index) { return weights[index]; }, panels);
    // biasValues must hold one value per column; without it the bias stays zero.
    if (biasValues != nullptr) std::copy(biasValues, biasValues + columns, bias.begin());
}

// Differs from the float version only in looking values up in the half table while packing, so the
// weights need no separate float copy.
PackedWeights::PackedWeights(const std::uint16_t* halfWeights, const int rowCount, const int columnCount, const float* biasValues)
    : rows(rowCount), columns(columnCount) {
    panels.assign(static_cast<std::size_t>(PanelCount()) * static_cast<std::size_t>(rows) * PanelWidth, 0.0f);
    bias.assign(static_cast<std::size_t>(PanelCount()) * PanelWidth, 0.0f);
    const float* table = HalfTable().data();
    Pack(rows, columns, [halfWeights, table](const std::size_t index) { return table[halfWeights[index]]; }, panels);
    if (biasValues != nullptr) std::copy(biasValues, biasValues + columns, bias.begin());
}

}  // namespace Engine::Pose
