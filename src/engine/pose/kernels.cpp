// Compute kernels on Eigen's SIMD packets: a register-blocked matrix product for the 1x1 and stem convolutions
// (6 pixels x one 16-channel panel per step, bias and activation fused), a packet loop for the depthwise
// convolutions, plain loops for the rest. Built for AVX2 + FMA, so it instantiates no library code that other
// files share: containers are only read through data() (their code lives in kernel_support.cpp).
#include "engine/pose/kernels.h"

#include <algorithm>
#include <cmath>

#include <Eigen/Core>

namespace Engine::Pose {
namespace {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wignored-attributes"  // the packet type's vector attribute, as intended
using Packet = Eigen::internal::packet_traits<float>::type;
constexpr int Lanes = Eigen::internal::unpacket_traits<Packet>::size;
#pragma GCC diagnostic pop
// The kernels step through PackedWeights with this width, so it must be the one the weights were
// packed with; taking it from the struct keeps the two equal.
constexpr int PanelWidth = PackedWeights::PanelWidth;
constexpr int PacketsPerPanel = PanelWidth / Lanes;
// MultiplyRows needs one case for each row count up to this value, and TilePixels rounds to
// multiples of it (its upper bound 1536 is 256 x 6). Changing it means updating both.
constexpr int RowsPerStep = 6;
// Without this, PacketsPerPanel would round down and the last columns of each panel would never be
// computed.
static_assert(PanelWidth % Lanes == 0);

// Applied to finished sums just before they are stored, which fuses the activation into the
// convolution and saves a second pass over the output.
inline Packet Activate(const Packet value, const Activation activation) {
    switch (activation) {
        case Activation::None: return value;
        case Activation::Relu: return Eigen::internal::pmax(value, Eigen::internal::pset1<Packet>(0.0f));
        case Activation::Relu6:
            return Eigen::internal::pmin(Eigen::internal::pmax(value, Eigen::internal::pset1<Packet>(0.0f)),
                                         Eigen::internal::pset1<Packet>(6.0f));
    }
    // Reached only by a value outside the enumerators, which then acts like None.
    return value;
}

// Scalar twin of the packet overload. DepthwiseRow uses both within one pixel, so the two must
// clamp alike or the leftover channels would differ from the others.
inline float Activate(const float value, const Activation activation) {
    switch (activation) {
        case Activation::None: return value;
        case Activation::Relu: return std::max(value, 0.0f);
        case Activation::Relu6: return std::min(std::max(value, 0.0f), 6.0f);
    }
    return value;
}

// Rows output pixels x Parts packets of one panel: accumulators stay in registers over the whole depth.
template <int Rows, int Parts>
void MultiplyPanel(const float* input, const int depth, const float* panel, const float* bias, const Activation activation,
                   float* output, const int outputStride, const int columns) {
    // One accumulator per output pixel and packet. Each starts at the bias, so no separate
    // addition is needed after the depth loop.
    Packet accumulators[Rows][Parts];
    for (int part = 0; part < Parts; ++part) {
        const Packet start = Eigen::internal::ploadu<Packet>(bias + part * Lanes);
        for (int row = 0; row < Rows; ++row) accumulators[row][part] = start;
    }
    for (int index = 0; index < depth; ++index) {
        Packet weights[Parts];
        // The step between weight rows is PanelWidth even when Parts covers only half a panel,
        // because the panel is stored with its padding.
        for (int part = 0; part < Parts; ++part)
            weights[part] = Eigen::internal::ploadu<Packet>(panel + index * PanelWidth + part * Lanes);
        for (int row = 0; row < Rows; ++row) {
            // Input pixels lie one after another, depth floats each. One input value is spread
            // over all lanes and multiplied with the weights of several output channels at once.
            const Packet value = Eigen::internal::pset1<Packet>(input[row * depth + index]);
            for (int part = 0; part < Parts; ++part)
                accumulators[row][part] = Eigen::internal::pmadd(value, weights[part], accumulators[row][part]);
        }
    }
    for (int row = 0; row < Rows; ++row) {
        float* target = output + static_cast<std::ptrdiff_t>(row) * outputStride;
        // Full packets can go straight to the output. With 8 lanes that means 16 columns for two
        // parts or 8 for one; 12 or 5 columns take the staged path.
        if (columns == Parts * Lanes) {
            for (int part = 0; part < Parts; ++part)
                Eigen::internal::pstoreu(target + part * Lanes, Activate(accumulators[row][part], activation));
        } else {
            // Output pixels are packed without gaps, so storing whole packets of a partial panel
            // would overwrite the first channels of the next pixel, or run past the end after the
            // last one. Only the real columns are copied out of the staging buffer.
            alignas(64) float staged[PanelWidth];
            for (int part = 0; part < Parts; ++part)
                Eigen::internal::pstoreu(staged + part * Lanes, Activate(accumulators[row][part], activation));
            std::copy(staged, staged + columns, target);
        }
    }
}

// Turns the run-time row count into a template argument, so that MultiplyPanel's loops have
// constant bounds. Callers pass 1 to 6 rows, and the default case is the full step of six.
template <int Parts>
void MultiplyRows(const float* input, const int rows, const int depth, const float* panel, const float* bias,
                  const Activation activation, float* output, const int outputStride, const int columns) {
    switch (rows) {
        case 1: MultiplyPanel<1, Parts>(input, depth, panel, bias, activation, output, outputStride, columns); break;
        case 2: MultiplyPanel<2, Parts>(input, depth, panel, bias, activation, output, outputStride, columns); break;
        case 3: MultiplyPanel<3, Parts>(input, depth, panel, bias, activation, output, outputStride, columns); break;
        case 4: MultiplyPanel<4, Parts>(input, depth, panel, bias, activation, output, outputStride, columns); break;
        case 5: MultiplyPanel<5, Parts>(input, depth, panel, bias, activation, output, outputStride, columns); break;
        default: MultiplyPanel<6, Parts>(input, depth, panel, bias, activation, output, outputStride, columns); break;
    }
}

// output rows [0, rows) x panels [firstPanel, endPanel): each panel is reused over all rows of the tile while
// it is hot in the cache.
void MultiplyTile(const float* input, const int rows, const PackedWeights& weights, const int firstPanel,
                  const int endPanel, const Activation activation, float* output) {
    // The product's inner dimension: the input channels for a 1x1 convolution, the patch size for
    // PatchConvolution. It is also the distance between input rows.
    const int depth = weights.rows;
    for (int panel = firstPanel; panel < endPanel; ++panel) {
        const float* panelData = weights.panels.data() + static_cast<std::ptrdiff_t>(panel) * depth * PanelWidth;
        const float* bias = weights.bias.data() + panel * PanelWidth;
        // Real columns in this panel. With 40 output columns the three panels have 16, 16 and 8;
        // the last fits one 8-lane packet and takes the one-part version.
        const int columns = std::min(PanelWidth, weights.columns - panel * PanelWidth);
        // A last panel of at most one packet's columns skips the padding half.
        const auto multiply = columns <= Lanes ? MultiplyRows<1> : MultiplyRows<PacketsPerPanel>;
        // Steps of six rows with a shorter last one: 20 rows run as 6, 6, 6 and 2. The output
        // advances by weights.columns per pixel, and the panel's own offset selects its channels
        // within each pixel.
        for (int row = 0; row < rows; row += RowsPerStep)
            multiply(input + static_cast<std::ptrdiff_t>(row) * depth, std::min(RowsPerStep, rows - row), depth, panelData,
                     bias, activation, output + static_cast<std::ptrdiff_t>(row) * weights.columns + panel * PanelWidth,
                     weights.columns, columns);
    }
}

// Pixels per task: the tile's input rows fit the level-2 cache; a multiple of RowsPerStep.
int TilePixels(const int depth) { return std::clamp((32768 / std::max(depth, 1)) / RowsPerStep * RowsPerStep, RowsPerStep, 1536); }

// Division rounded up: 10 items at 4 per task give 3 tasks, and 0 items give 0. itemsPerTask must
// be positive.
int TaskCount(const int items, const int itemsPerTask) { return (items + itemsPerTask - 1) / itemsPerTask; }

}  // namespace

// Treats the map as a pixelCount x weights.rows matrix and multiplies it by the packed weights,
// one tile and panel group per task. Tasks write different pixels or different channels of the
// same pixels, so they need no locking. At least one pixel and one output column are required,
// since tiles and panelGroups serve as divisors.
void PointwiseConvolution(const float* input, const int pixelCount, const PackedWeights& weights,
                          const Activation activation, float* output, ThreadPool& pool) {
    // Tiles of equal size; on small maps the panels are split too, so that every thread gets a few tasks.
    const int tiles = TaskCount(pixelCount, TilePixels(weights.rows));
    // Evens out the tiles, then rounds up to whole steps so that only the last tile can end in a
    // short one. For 1200 pixels of depth 64 the limit is 510, giving 3 tiles; 400 pixels each
    // becomes 402, and the last tile has 396.
    const int tilePixels = TaskCount(TaskCount(pixelCount, tiles), RowsPerStep) * RowsPerStep;
    // Aims at about four tasks per thread but never makes more groups than panels. With 8 threads
    // and 3 tiles it asks for 11 groups; a map of 128 output channels has only 8 panels, so it
    // gets 8 groups and 24 tasks. A single thread gains nothing from splitting panels.
    const int panelGroups = pool.ThreadCount() == 1 ? 1 : std::min(weights.PanelCount(), TaskCount(4 * pool.ThreadCount(), tiles));
    const int panelsPerGroup = TaskCount(weights.PanelCount(), panelGroups);
    pool.ParallelFor(tiles * panelGroups, [&](const int task) {
        // Task numbers run through all panel groups of one tile before the next tile.
        const int tile = task / panelGroups;
        const int group = task % panelGroups;
        const int first = tile * tilePixels;
        const int firstPanel = group * panelsPerGroup;
        const int endPanel = std::min(weights.PanelCount(), firstPanel + panelsPerGroup);
        // Rounding panelsPerGroup up can leave the last groups empty: 9 panels in 8 groups make 2
        // per group, so group 4 holds one panel and groups 5 to 7 have none.
        if (first >= pixelCount || firstPanel >= endPanel) return;
        MultiplyTile(input + static_cast<std::ptrdiff_t>(first) * weights.rows, std::min(tilePixels, pixelCount - first),
                     weights, firstPanel, endPanel, activation, output + static_cast<std::ptrdiff_t>(first) * weights.columns);
    });
}

// Copies the kernel window of each output pixel into one row of scratch, which turns the
// convolution into the same matrix product as a 1x1 one. MultiplyTile steps by the weights' own
// sizes, so weights.rows must equal kernelSize x kernelSize x channels and weights.columns must
// equal outputShape.channels.
void PatchConvolution(const float* input, const MapShape inputShape, const PackedWeights& weights, const int kernelSize,
                      const int stride, const int padTop, const int padLeft, const Activation activation, float* output,
                      const MapShape outputShape, float* scratch, ThreadPool& pool) {
    const int channels = inputShape.channels;
    const int patchSize = kernelSize * kernelSize * channels;
    const int pixelCount = outputShape.PixelCount();
    // A 3x3 kernel on 3 channels has patches of 27 floats, which gives tiles of 1212 pixels.
    const int tilePixels = TilePixels(patchSize);
    pool.ParallelFor(TaskCount(pixelCount, tilePixels), [&](const int task) {
        const int first = task * tilePixels;
        const int rows = std::min(tilePixels, pixelCount - first);
        // Each task gathers into the part of scratch that belongs to its own pixels, so tasks
        // never share a patch.
        float* patches = scratch + static_cast<std::ptrdiff_t>(first) * patchSize;
        for (int row = 0; row < rows; ++row) {
            // Tiles ignore row ends, so the coordinates come from the pixel's index: at width 112,
            // pixel 230 is row 2, column 6.
            const int outputY = (first + row) / outputShape.width;
            const int outputX = (first + row) % outputShape.width;
            float* patch = patches + static_cast<std::ptrdiff_t>(row) * patchSize;
            for (int kernelY = 0; kernelY < kernelSize; ++kernelY) {
                // May fall outside the input. With stride 2 and padTop 1, output row 0 reads input
                // rows -1, 0 and 1, and row -1 counts as zeros.
                const int inputY = outputY * stride - padTop + kernelY;
                for (int kernelX = 0; kernelX < kernelSize; ++kernelX) {
                    const int inputX = outputX * stride - padLeft + kernelX;
                    float* target = patch + (kernelY * kernelSize + kernelX) * channels;
                    // Plain loops: for the stem's 3 channels a library call per tap costs more than the copy.
                    if (inputY < 0 || inputY >= inputShape.height || inputX < 0 || inputX >= inputShape.width) {
                        // The zeros must be written, because scratch is not cleared and may still
                        // hold values from earlier use.
                        for (int channel = 0; channel < channels; ++channel) target[channel] = 0.0f;
                    } else {
                        const float* source = input + (static_cast<std::ptrdiff_t>(inputY) * inputShape.width + inputX) * channels;
                        for (int channel = 0; channel < channels; ++channel) target[channel] = source[channel];
                    }
                }
            }
        }
        MultiplyTile(patches, rows, weights, 0, weights.PanelCount(), activation,
                     output + static_cast<std::ptrdiff_t>(first) * outputShape.channels);
    });
}

namespace {

// One output row of a 3x3 depthwise convolution; rows holds the three input rows, null where they are padding.
void DepthwiseRow(const float* const rows[3], const int inputWidth, const int channels, const float* weights,
                  const float* bias, const int stride, const int padLeft, const Activation activation, float* output,
                  const int outputWidth) {
    // Channels covered by whole packets; the scalar loop below takes the rest. With 8 lanes, 20
    // channels split into 16 and 4.
    const int vectorChannels = channels / Lanes * Lanes;
    for (int outputX = 0; outputX < outputWidth; ++outputX) {
        const int originX = outputX * stride - padLeft;
        // Limits the kernel columns to those inside the input, which has the same effect as zero
        // padding. With stride 1, padLeft 1 and width 8, output 0 starts at column -1 and uses
        // taps 1 and 2, while output 7 starts at column 6 and uses taps 0 and 1.
        const int firstKernelX = std::max(0, -originX);
        const int endKernelX = std::min(3, inputWidth - originX);
        float* target = output + static_cast<std::ptrdiff_t>(outputX) * channels;
        // Negative at the left edge when there is padding; adding at least firstKernelX pixels
        // brings each read back into the row.
        const std::ptrdiff_t originOffset = static_cast<std::ptrdiff_t>(originX) * channels;
        // Finishes all nine taps for one packet of channels before moving on, so the sum stays in
        // a register and the target is written once.
        for (int channel = 0; channel < vectorChannels; channel += Lanes) {
            Packet sum = bias != nullptr ? Eigen::internal::ploadu<Packet>(bias + channel) : Eigen::internal::pset1<Packet>(0.0f);
            for (int kernelY = 0; kernelY < 3; ++kernelY) {
                // A padding row would add only zeros, so it is skipped.
                if (rows[kernelY] == nullptr) continue;
                const float* source = rows[kernelY] + originOffset + channel;
                for (int kernelX = firstKernelX; kernelX < endKernelX; ++kernelX)
                    sum = Eigen::internal::pmadd(Eigen::internal::ploadu<Packet>(source + kernelX * channels),
                                                 Eigen::internal::ploadu<Packet>(weights + (kernelY * 3 + kernelX) * channels + channel),
                                                 sum);
            }
            Eigen::internal::pstoreu(target + channel, Activate(sum, activation));
        }
        // std::fma rounds once per step, as the fused packet version does, and the taps run in the
        // same order, so a channel's result does not depend on which loop computes it.
        for (int channel = vectorChannels; channel < channels; ++channel) {
            float sum = bias != nullptr ? bias[channel] : 0.0f;
            for (int kernelY = 0; kernelY < 3; ++kernelY) {
                if (rows[kernelY] == nullptr) continue;
                for (int kernelX = firstKernelX; kernelX < endKernelX; ++kernelX)
                    sum = std::fma(rows[kernelY][originOffset + kernelX * channels + channel],
                                   weights[(kernelY * 3 + kernelX) * channels + channel], sum);
            }
            target[channel] = Activate(sum, activation);
        }
    }
}

}  // namespace

// Runs one task per output row; each writes only its own row and reads the shared input. The
// output must have as many channels as the input, since DepthwiseRow steps through both with the
// same channel count.
void DepthwiseConvolution3x3(const float* input, const MapShape inputShape, const float* weights, const float* bias,
                             const int stride, const int padTop, const int padLeft, const Activation activation,
                             float* output, const MapShape outputShape, ThreadPool& pool) {
    const std::ptrdiff_t rowStride = static_cast<std::ptrdiff_t>(inputShape.width) * inputShape.channels;
    pool.ParallelFor(outputShape.height, [&](const int outputY) {
        const float* rows[3];
        for (int kernelY = 0; kernelY < 3; ++kernelY) {
            const int inputY = outputY * stride - padTop + kernelY;
            // Null tells DepthwiseRow that the row lies in the padding above or below the map.
            rows[kernelY] = inputY < 0 || inputY >= inputShape.height ? nullptr : input + inputY * rowStride;
        }
        DepthwiseRow(rows, inputShape.width, inputShape.channels, weights, bias, stride, padLeft, activation,
                     output + static_cast<std::ptrdiff_t>(outputY) * outputShape.width * outputShape.channels, outputShape.width);
    });
}

// The ring keeps three expanded rows, the height of the kernel. The depthwise row is needed only
// when a projection follows; otherwise the depthwise result goes straight to the output.
// SeparableConvolution lays out its scratch in this order, so both must change together.
int SeparableBlock::BandScratch() const {
    const int ring = expand != nullptr ? 3 * middleShape.width * middleShape.channels : 0;
    const int depthwiseRow = project != nullptr ? outputShape.width * middleShape.channels : 0;
    return ring + depthwiseRow;
}

// Splits the output rows into bands, one task each. A band expands input rows as its kernel
// reaches them, filters one output row, and projects it before starting the next. Bands share no
// scratch, so rows at a border between bands are expanded by both. outputShape.height must be at
// least 1, because bands is a divisor.
void SeparableConvolution(const float* input, const SeparableBlock& block, float* output, float* scratch, ThreadPool& pool) {
    const MapShape& middle = block.middleShape;
    const int outputHeight = block.outputShape.height;
    const int bands = std::min({pool.ThreadCount(), SeparableBlock::MaximumBands, outputHeight});
    // Rounded up, so a late band may be empty: 5 rows in 4 bands give 2, 2, 1 and 0, and the row
    // loop of the last one does not run.
    const int rowsPerBand = TaskCount(outputHeight, bands);
    const std::ptrdiff_t middleRow = static_cast<std::ptrdiff_t>(middle.width) * middle.channels;
    const std::ptrdiff_t inputRow = static_cast<std::ptrdiff_t>(block.inputShape.width) * block.inputShape.channels;
    const std::ptrdiff_t outputRow = static_cast<std::ptrdiff_t>(block.outputShape.width) * block.outputShape.channels;
    pool.ParallelFor(bands, [&](const int band) {
        float* ring = scratch + static_cast<std::ptrdiff_t>(band) * block.BandScratch();
        float* depthwiseRow = ring + (block.expand != nullptr ? 3 * middleRow : 0);
        // Expanded rows held by the three ring slots; row r lives in slot r % 3.
        int ringRows[3] = {-1, -1, -1};
        // Each band starts with an empty ring, so its first output row expands every input row it
        // needs.
        const int firstRow = band * rowsPerBand;
        const int endRow = std::min(outputHeight, firstRow + rowsPerBand);
        for (int outputY = firstRow; outputY < endRow; ++outputY) {
            const float* rows[3];
            for (int kernelY = 0; kernelY < 3; ++kernelY) {
                const int inputY = outputY * block.stride - block.padTop + kernelY;
                if (inputY < 0 || inputY >= middle.height) {
                    rows[kernelY] = nullptr;
                } else if (block.expand == nullptr) {
                    // Without an expansion the input is the middle map, so the depthwise reads it
                    // in place and the ring takes no scratch.
                    rows[kernelY] = input + inputY * inputRow;
                } else {
                    // Three consecutive rows always fall into three different slots, so filling
                    // one never destroys another that this output row needs. At stride 1, moving
                    // from rows 9, 10, 11 to 10, 11, 12 puts row 12 in slot 0 over row 9, which is
                    // no longer needed.
                    float* slot = ring + (inputY % 3) * middleRow;
                    // Skips rows still held from the previous output row: two of three at stride
                    // 1, one at stride 2. This works because outputY only increases within a band.
                    if (ringRows[inputY % 3] != inputY) {
                        MultiplyTile(input + inputY * inputRow, middle.width, *block.expand, 0, block.expand->PanelCount(),
                                     block.expandActivation, slot);
                        ringRows[inputY % 3] = inputY;
                    }
                    rows[kernelY] = slot;
                }
            }
            // With a projection the depthwise result is only an intermediate row with the middle
            // map's channel count, so it goes to scratch, where each output row overwrites the
            // last.
            float* target = block.project != nullptr ? depthwiseRow : output + outputY * outputRow;
            DepthwiseRow(rows, middle.width, middle.channels, block.depthwiseWeights, block.depthwiseBias, block.stride,
                         block.padLeft, block.depthwiseActivation, target, block.outputShape.width);
            if (block.project != nullptr)
                MultiplyTile(depthwiseRow, block.outputShape.width, *block.project, 0, block.project->PanelCount(),
                             block.projectActivation, output + outputY * outputRow);
        }
    });
}

// Maps the centre of each output pixel into the input and blends the four pixels around it. Input
// and output must have the same channel count.
void ResizeBilinearHalfPixel(const float* input, const MapShape inputShape, float* output, const MapShape outputShape,
                             ThreadPool& pool) {
    const int channels = inputShape.channels;
    const float scaleY = static_cast<float>(inputShape.height) / static_cast<float>(outputShape.height);
    const float scaleX = static_cast<float>(inputShape.width) / static_cast<float>(outputShape.width);
    pool.ParallelFor(outputShape.height, [&](const int outputY) {
        // Going from 4 rows to 8, output row 3 maps to 3.5 x 0.5 - 0.5 = 1.25, which blends rows 1
        // and 2 with weight 0.25 on row 2.
        const float sourceY = (static_cast<float>(outputY) + 0.5f) * scaleY - 0.5f;
        // At the edges both neighbours clamp to the same row. In the same 4 to 8 case, output row
        // 0 maps to -0.25 and uses row 0 twice, and output row 7 maps to 3.25 and uses row 3
        // twice.
        const int topY = std::max(static_cast<int>(std::floor(sourceY)), 0);
        const int bottomY = std::min(static_cast<int>(std::ceil(sourceY)), inputShape.height - 1);
        // Taken from the floor before clamping. At a clamped edge the value does not matter,
        // because both rows are the same and their difference is zero.
        const float fractionY = sourceY - std::floor(sourceY);
        for (int outputX = 0; outputX < outputShape.width; ++outputX) {
            const float sourceX = (static_cast<float>(outputX) + 0.5f) * scaleX - 0.5f;
            const int leftX = std::max(static_cast<int>(std::floor(sourceX)), 0);
            const int rightX = std::min(static_cast<int>(std::ceil(sourceX)), inputShape.width - 1);
            const float fractionX = sourceX - std::floor(sourceX);
            auto at = [&](const int y, const int x) {
                return input + (static_cast<std::ptrdiff_t>(y) * inputShape.width + x) * channels;
            };
            const float* topLeft = at(topY, leftX);
            const float* topRight = at(topY, rightX);
            const float* bottomLeft = at(bottomY, leftX);
            const float* bottomRight = at(bottomY, rightX);
            float* target = output + (static_cast<std::ptrdiff_t>(outputY) * outputShape.width + outputX) * channels;
            for (int channel = 0; channel < channels; ++channel) {
                // Blends along x in the upper and lower rows first, then between the two results
                // along y.
                const float top = topLeft[channel] + (topRight[channel] - topLeft[channel]) * fractionX;
                const float bottom = bottomLeft[channel] + (bottomRight[channel] - bottomLeft[channel]) * fractionX;
                target[channel] = top + (bottom - top) * fractionY;
            }
        }
    });
}

// Works on the maps as flat arrays, so the caller must make sure both have the same shape. Each
// element depends only on its own index, so output may be the same array as either input.
void AddMaps(const float* first, const float* second, const int elementCount, float* output, ThreadPool& pool) {
    constexpr int ElementsPerTask = 16384;
    // 40000 elements make 3 tasks, the last with 7232; an elementCount of zero makes none.
    pool.ParallelFor(TaskCount(elementCount, ElementsPerTask), [&](const int task) {
        const int begin = task * ElementsPerTask;
        const int end = std::min(elementCount, begin + ElementsPerTask);
        for (int index = begin; index < end; ++index) output[index] = first[index] + second[index];
    });
}

}  // namespace Engine::Pose
