// The parts of the kernels' interface built for any x86-64: weight packing, padding arithmetic and the check
// of the vector units kernels.cpp needs (it is the only file built for AVX2 + FMA, so it instantiates no
// templates other code shares).
#include <algorithm>

#include "engine/pose/kernels.h"
#include "engine/pose/model_errors.h"

namespace Engine::Pose {

SamePadding ComputeSamePadding(const int inputSize, const int kernelSize, const int stride) {
    const int outputSize = (inputSize + stride - 1) / stride;
    const int total = std::max((outputSize - 1) * stride + kernelSize - inputSize, 0);
    return {outputSize, total / 2};
}

void CheckVectorUnits() {
    static const bool supported = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    if (!supported) throw UnsupportedGraphError("The pose executor needs a processor with AVX2 and FMA");
}

PackedWeights::PackedWeights(const float* weights, const int rowCount, const int columnCount, const float* biasValues)
    : rows(rowCount), columns(columnCount) {
    const int panelCount = PanelCount();
    panels.assign(static_cast<std::size_t>(panelCount) * static_cast<std::size_t>(rows) * PanelWidth, 0.0f);
    bias.assign(static_cast<std::size_t>(panelCount) * PanelWidth, 0.0f);
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            const int panel = column / PanelWidth;
            panels[(static_cast<std::size_t>(panel) * static_cast<std::size_t>(rows) + static_cast<std::size_t>(row)) *
                       PanelWidth +
                   static_cast<std::size_t>(column % PanelWidth)] =
                weights[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(column)];
        }
    if (biasValues != nullptr) std::copy(biasValues, biasValues + columns, bias.begin());
}

}  // namespace Engine::Pose
