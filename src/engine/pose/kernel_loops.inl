// The kernels' loops, written once for any vector width. Included by kernels_avx2.cpp and kernels_avx512.cpp
// inside their own namespaces, after each defines `Vector` (its register type and operations), `RowsPerStep`
// and `VectorsPerStep` (the matrix product's register block). Everything here has internal linkage and calls
// no library template, so no code built for one instruction set can be picked by the linker for another.
//
// [SECTION] helpers  [SECTION] matrix product  [SECTION] convolutions  [SECTION] the rest  [SECTION] peak

namespace {

// [SECTION] helpers

using Packet = Vector::Type;
constexpr int Lanes = Vector::Lanes;
constexpr int PanelWidth = PackedWeights::PanelWidth;
constexpr int ColumnsPerStep = VectorsPerStep * Lanes;
static_assert(PanelWidth % Lanes == 0 && VectorsPerStep >= 1 && VectorsPerStep <= 3);

inline int Min(const int a, const int b) { return a < b ? a : b; }
inline int Max(const int a, const int b) { return a > b ? a : b; }
inline int TaskCount(const int items, const int itemsPerTask) { return (items + itemsPerTask - 1) / itemsPerTask; }

inline Packet Activate(const Packet value, const Activation activation) {
    switch (activation) {
        case Activation::None: return value;
        case Activation::Relu: return Vector::Max(value, Vector::Zero());
        case Activation::Relu6: return Vector::Min(Vector::Max(value, Vector::Zero()), Vector::Broadcast(6.0f));
    }
    return value;
}

// count is 1..Lanes; lanes past it are neither read (zero) nor written.
inline Packet LoadCount(const float* source, const int count) {
    return count == Lanes ? Vector::Load(source) : Vector::LoadTail(source, count);
}
inline void StoreCount(float* target, const Packet value, const int count) {
    if (count == Lanes) Vector::Store(target, value);
    else Vector::StoreTail(target, value, count);
}

// [SECTION] matrix product

// Rows output pixels x Vectors registers of columns: the accumulators stay in registers over the whole depth.
// weightColumns[v] / biasColumns[v] point at the first packed row of the v-th register's columns; `columns`
// (1..Vectors * Lanes) of them are stored.
template <int Rows, int Vectors>
void MultiplyBlock(const float* input, const int depth, const float* const* weightColumns, const float* const* biasColumns,
                   const Activation activation, float* output, const float* addend, const std::ptrdiff_t outputStride,
                   const int columns) {
    Packet accumulators[Rows][Vectors];
    const float* weights[Vectors];
#pragma GCC unroll 4
    for (int part = 0; part < Vectors; ++part) {
        weights[part] = weightColumns[part];
        const Packet start = Vector::Load(biasColumns[part]);
#pragma GCC unroll 16
        for (int row = 0; row < Rows; ++row) accumulators[row][part] = start;
    }
    for (int index = 0; index < depth; ++index) {
        Packet columnValues[Vectors];
#pragma GCC unroll 4
        for (int part = 0; part < Vectors; ++part) columnValues[part] = Vector::Load(weights[part] + index * PanelWidth);
#pragma GCC unroll 16
        for (int row = 0; row < Rows; ++row) {
            const Packet value = Vector::Broadcast(input[row * depth + index]);
#pragma GCC unroll 4
            for (int part = 0; part < Vectors; ++part)
                accumulators[row][part] = Vector::MultiplyAdd(value, columnValues[part], accumulators[row][part]);
        }
    }
#pragma GCC unroll 16
    for (int row = 0; row < Rows; ++row) {
        float* target = output + row * outputStride;
#pragma GCC unroll 4
        for (int part = 0; part < Vectors; ++part) {
            const int count = Min(Lanes, columns - part * Lanes);
            Packet value = Activate(accumulators[row][part], activation);
            if (addend != nullptr) value = Vector::Add(value, LoadCount(addend + row * outputStride + part * Lanes, count));
            StoreCount(target + part * Lanes, value, count);
        }
    }
}

// rows is 1..Rows: the block of that height.
template <int Vectors, int Rows = RowsPerStep>
inline void MultiplyRows(const int rows, const float* input, const int depth, const float* const* weightColumns,
                         const float* const* biasColumns, const Activation activation, float* output, const float* addend,
                         const std::ptrdiff_t outputStride, const int columns) {
    if constexpr (Rows > 1) {
        if (rows < Rows) {
            MultiplyRows<Vectors, Rows - 1>(rows, input, depth, weightColumns, biasColumns, activation, output, addend, outputStride,
                                            columns);
            return;
        }
    }
    MultiplyBlock<Rows, Vectors>(input, depth, weightColumns, biasColumns, activation, output, addend, outputStride, columns);
}

// output rows [0, rows) x columns [firstColumn, endColumn) (firstColumn a multiple of Lanes): each
// block of columns is reused over all rows of the tile while it is hot in the cache.
// addend (null: none) is laid out like output and added after the activation (a residual connection).
void MultiplyTile(const float* input, const int rows, const PackedWeights& weights, const int firstColumn, const int endColumn,
                  const Activation activation, float* output, const float* addend) {
    const int depth = weights.rows;
    const float* panels = weights.panels.data();
    const float* bias = weights.bias.data();
    for (int column = firstColumn; column < endColumn; column += ColumnsPerStep) {
        const int columns = Min(ColumnsPerStep, endColumn - column);
        const int vectors = TaskCount(columns, Lanes);
        const float* weightColumns[VectorsPerStep];
        const float* biasColumns[VectorsPerStep];
        for (int part = 0; part < vectors; ++part) {
            const int first = column + part * Lanes;
            const int panel = first / PanelWidth;
            weightColumns[part] = panels + static_cast<std::ptrdiff_t>(panel) * depth * PanelWidth + first % PanelWidth;
            biasColumns[part] = bias + panel * PanelWidth + first % PanelWidth;
        }
        for (int row = 0; row < rows; row += RowsPerStep) {
            const float* rowInput = input + static_cast<std::ptrdiff_t>(row) * depth;
            const std::ptrdiff_t offset = static_cast<std::ptrdiff_t>(row) * weights.columns + column;
            float* rowOutput = output + offset;
            const float* rowAddend = addend != nullptr ? addend + offset : nullptr;
            const int height = Min(RowsPerStep, rows - row);
            switch (vectors) {
                case 1:
                    MultiplyRows<1>(height, rowInput, depth, weightColumns, biasColumns, activation, rowOutput, rowAddend, weights.columns,
                                    columns);
                    break;
                case 2:
                    if constexpr (VectorsPerStep >= 2)
                        MultiplyRows<2>(height, rowInput, depth, weightColumns, biasColumns, activation, rowOutput, rowAddend, weights.columns,
                                        columns);
                    break;
                default:
                    if constexpr (VectorsPerStep >= 3)
                        MultiplyRows<3>(height, rowInput, depth, weightColumns, biasColumns, activation, rowOutput, rowAddend, weights.columns,
                                        columns);
                    break;
            }
        }
    }
}

// Pixels per task: the tile's input rows fit the level-2 cache; a multiple of RowsPerStep.
int TilePixels(const int depth) {
    const int pixels = (32768 / Max(depth, 1)) / RowsPerStep * RowsPerStep;
    return Min(Max(pixels, RowsPerStep), 128 * RowsPerStep);
}

void PointwiseConvolution(const float* input, const int pixelCount, const PackedWeights& weights, const Activation activation,
                          float* output, const float* addend, ThreadPool& pool) {
    const int tiles = TaskCount(pixelCount, TilePixels(weights.rows));
    const int tilePixels = TaskCount(TaskCount(pixelCount, tiles), RowsPerStep) * RowsPerStep;
    // Few tiles (small maps, deep inputs): split the columns as well, so every thread has work.
    const int columnSteps = TaskCount(weights.columns, ColumnsPerStep);
    const int groups = pool.ThreadCount() == 1 ? 1 : Min(columnSteps, TaskCount(4 * pool.ThreadCount(), tiles));
    const int stepsPerGroup = TaskCount(columnSteps, groups);
    pool.ParallelFor(tiles * groups, [&](const int task) {
        const int tile = task / groups;
        const int group = task % groups;
        const int first = tile * tilePixels;
        const int firstColumn = group * stepsPerGroup * ColumnsPerStep;
        const int endColumn = Min(weights.columns, firstColumn + stepsPerGroup * ColumnsPerStep);
        if (first >= pixelCount || firstColumn >= endColumn) return;
        const std::ptrdiff_t offset = static_cast<std::ptrdiff_t>(first) * weights.columns;
        MultiplyTile(input + static_cast<std::ptrdiff_t>(first) * weights.rows, Min(tilePixels, pixelCount - first), weights,
                     firstColumn, endColumn, activation, output + offset, addend != nullptr ? addend + offset : nullptr);
    });
}

// [SECTION] convolutions

// count floats (a few registers' worth) from source to target.
inline void CopyFloats(float* target, const float* source, const int count) {
    int index = 0;
    for (; index + Lanes <= count; index += Lanes) Vector::Store(target + index, Vector::Load(source + index));
    if (index < count) Vector::StoreTail(target + index, Vector::LoadTail(source + index, count - index), count - index);
}

inline void ZeroFloats(float* target, const int count) {
    int index = 0;
    for (; index + Lanes <= count; index += Lanes) Vector::Store(target + index, Vector::Zero());
    if (index < count) Vector::StoreTail(target + index, Vector::Zero(), count - index);
}

void PatchConvolution(const float* input, const MapShape inputShape, const PackedWeights& weights, const int kernelSize,
                      const int stride, const int padTop, const int padLeft, const Activation activation, float* output,
                      const MapShape outputShape, float* scratch, ThreadPool& pool) {
    const int channels = inputShape.channels;
    const int patchSize = kernelSize * kernelSize * channels;
    const int pixelCount = outputShape.PixelCount();
    const int tilePixels = TilePixels(patchSize);
    pool.ParallelFor(TaskCount(pixelCount, tilePixels), [&](const int task) {
        const int first = task * tilePixels;
        const int rows = Min(tilePixels, pixelCount - first);
        float* patches = scratch + static_cast<std::ptrdiff_t>(first) * patchSize;
        for (int row = 0; row < rows; ++row) {
            const int outputY = (first + row) / outputShape.width;
            const int outputX = (first + row) % outputShape.width;
            const int originX = outputX * stride - padLeft;
            float* patch = patches + static_cast<std::ptrdiff_t>(row) * patchSize;
            for (int kernelY = 0; kernelY < kernelSize; ++kernelY) {
                const int inputY = outputY * stride - padTop + kernelY;
                float* target = patch + kernelY * kernelSize * channels;
                if (inputY < 0 || inputY >= inputShape.height) {
                    ZeroFloats(target, kernelSize * channels);
                    continue;
                }
                const float* sourceRow = input + static_cast<std::ptrdiff_t>(inputY) * inputShape.width * channels;
                if (originX >= 0 && originX + kernelSize <= inputShape.width) {
                    // The kernel's row of taps is one run of the input row.
                    CopyFloats(target, sourceRow + static_cast<std::ptrdiff_t>(originX) * channels, kernelSize * channels);
                    continue;
                }
                for (int kernelX = 0; kernelX < kernelSize; ++kernelX) {
                    const int inputX = originX + kernelX;
                    if (inputX < 0 || inputX >= inputShape.width) ZeroFloats(target + kernelX * channels, channels);
                    else CopyFloats(target + kernelX * channels, sourceRow + static_cast<std::ptrdiff_t>(inputX) * channels, channels);
                }
            }
        }
        MultiplyTile(patches, rows, weights, 0, weights.columns, activation,
                     output + static_cast<std::ptrdiff_t>(first) * outputShape.channels, nullptr);
    });
}

// Activation as a clamp to [lower, upper]: branch-free in the depthwise loops.
struct Clamp {
    Packet lower;
    Packet upper;
    explicit Clamp(const Activation activation)
        : lower(Vector::Broadcast(activation == Activation::None ? -__builtin_inff() : 0.0f)),
          upper(Vector::Broadcast(activation == Activation::Relu6 ? 6.0f : __builtin_inff())) {}
    Packet operator()(const Packet value) const { return Vector::Min(Vector::Max(value, lower), upper); }
};

template <bool Full>
inline Packet LoadChannels(const float* source, const int count) {
    if constexpr (Full) return Vector::Load(source);
    else return Vector::LoadTail(source, count);
}
template <bool Full>
inline void StoreChannels(float* target, const Packet value, const int count) {
    if constexpr (Full) Vector::Store(target, value);
    else Vector::StoreTail(target, value, count);
}

// One register of channels along a whole output row. rows are all valid (a padding row points at another row
// and its taps are zero); the nine taps stay in registers, and in the interior each input column is loaded
// once for the four outputs it feeds.
template <bool Full, int Stride>
void DepthwiseChannels(const float* const rows[3], const Packet* taps, const Packet start, const Clamp& clamp,
                       const int inputWidth, const int channels, const int count, const int padLeft, float* output,
                       const int outputWidth, const int interiorBegin, const int interiorEnd) {
    auto single = [&](const int outputX) {
        const int originX = outputX * Stride - padLeft;
        const int firstKernelX = Max(0, -originX);
        const int endKernelX = Min(3, inputWidth - originX);
        Packet sum = start;
        for (int kernelY = 0; kernelY < 3; ++kernelY) {
            const float* source = rows[kernelY] + static_cast<std::ptrdiff_t>(originX) * channels;
            for (int kernelX = firstKernelX; kernelX < endKernelX; ++kernelX)
                sum = Vector::MultiplyAdd(LoadChannels<Full>(source + kernelX * channels, count), taps[kernelY * 3 + kernelX], sum);
        }
        StoreChannels<Full>(output + static_cast<std::ptrdiff_t>(outputX) * channels, clamp(sum), count);
    };
    int outputX = 0;
    for (; outputX < interiorBegin; ++outputX) single(outputX);
    constexpr int Span = 3 * Stride + 3;
    for (; outputX + 4 <= interiorEnd; outputX += 4) {
        const std::ptrdiff_t originOffset = static_cast<std::ptrdiff_t>(outputX * Stride - padLeft) * channels;
        Packet sums[4] = {start, start, start, start};
#pragma GCC unroll 3
        for (int kernelY = 0; kernelY < 3; ++kernelY) {
            const float* source = rows[kernelY] + originOffset;
            Packet columns[Span];
#pragma GCC unroll 9
            for (int column = 0; column < Span; ++column) columns[column] = LoadChannels<Full>(source + column * channels, count);
#pragma GCC unroll 4
            for (int sumIndex = 0; sumIndex < 4; ++sumIndex)
#pragma GCC unroll 3
                for (int kernelX = 0; kernelX < 3; ++kernelX)
                    sums[sumIndex] = Vector::MultiplyAdd(columns[sumIndex * Stride + kernelX], taps[kernelY * 3 + kernelX], sums[sumIndex]);
        }
        float* target = output + static_cast<std::ptrdiff_t>(outputX) * channels;
#pragma GCC unroll 4
        for (int sumIndex = 0; sumIndex < 4; ++sumIndex)
            StoreChannels<Full>(target + static_cast<std::ptrdiff_t>(sumIndex) * channels, clamp(sums[sumIndex]), count);
    }
    for (; outputX < outputWidth; ++outputX) single(outputX);
}

// One output row of a 3x3 depthwise convolution; rows holds the three input rows, null where they are padding.
// Channels outer: the nine taps of a register of channels stay in registers along the row.
void DepthwiseRow(const float* const rows[3], const int inputWidth, const int channels, const float* weights,
                  const float* bias, const int stride, const int padLeft, const Activation activation, float* output,
                  const int outputWidth) {
    // Outputs [interiorBegin, interiorEnd) have all three columns of their window inside the row.
    const int interiorBegin = Min(outputWidth, (padLeft + stride - 1) / stride);
    const int interiorEnd = inputWidth < 3 ? interiorBegin : Max(interiorBegin, Min(outputWidth, (inputWidth - 3 + padLeft) / stride + 1));
    const float* anyRow = rows[1] != nullptr ? rows[1] : rows[0] != nullptr ? rows[0] : rows[2];
    if (anyRow == nullptr) return;  // no input rows: cannot happen for SAME or VALID windows
    const Clamp clamp(activation);
    for (int channel = 0; channel < channels; channel += Lanes) {
        const int count = Min(Lanes, channels - channel);
        Packet taps[9];
        const float* channelRows[3];
        for (int kernelY = 0; kernelY < 3; ++kernelY) {
            const bool present = rows[kernelY] != nullptr;
            channelRows[kernelY] = (present ? rows[kernelY] : anyRow) + channel;
            for (int kernelX = 0; kernelX < 3; ++kernelX)
                taps[kernelY * 3 + kernelX] =
                    present ? LoadCount(weights + (kernelY * 3 + kernelX) * channels + channel, count) : Vector::Zero();
        }
        const Packet start = bias != nullptr ? LoadCount(bias + channel, count) : Vector::Zero();
        float* target = output + channel;
        if (count == Lanes) {
            if (stride == 1)
                DepthwiseChannels<true, 1>(channelRows, taps, start, clamp, inputWidth, channels, count, padLeft, target, outputWidth,
                                           interiorBegin, interiorEnd);
            else
                DepthwiseChannels<true, 2>(channelRows, taps, start, clamp, inputWidth, channels, count, padLeft, target, outputWidth,
                                           interiorBegin, interiorEnd);
        } else if (stride == 1) {
            DepthwiseChannels<false, 1>(channelRows, taps, start, clamp, inputWidth, channels, count, padLeft, target, outputWidth,
                                        interiorBegin, interiorEnd);
        } else {
            DepthwiseChannels<false, 2>(channelRows, taps, start, clamp, inputWidth, channels, count, padLeft, target, outputWidth,
                                        interiorBegin, interiorEnd);
        }
    }
}

void DepthwiseConvolution3x3(const float* input, const MapShape inputShape, const float* weights, const float* bias,
                             const int stride, const int padTop, const int padLeft, const Activation activation,
                             float* output, const MapShape outputShape, ThreadPool& pool) {
    const std::ptrdiff_t rowStride = static_cast<std::ptrdiff_t>(inputShape.width) * inputShape.channels;
    pool.ParallelFor(outputShape.height, [&](const int outputY) {
        const float* rows[3];
        for (int kernelY = 0; kernelY < 3; ++kernelY) {
            const int inputY = outputY * stride - padTop + kernelY;
            rows[kernelY] = inputY < 0 || inputY >= inputShape.height ? nullptr : input + inputY * rowStride;
        }
        DepthwiseRow(rows, inputShape.width, inputShape.channels, weights, bias, stride, padLeft, activation,
                     output + static_cast<std::ptrdiff_t>(outputY) * outputShape.width * outputShape.channels, outputShape.width);
    });
}

void SeparableConvolution(const float* input, const SeparableBlock& block, float* output, float* scratch, ThreadPool& pool) {
    const MapShape& middle = block.middleShape;
    const int outputHeight = block.outputShape.height;
    const int bands = Min(Min(pool.ThreadCount(), SeparableBlock::MaximumBands), outputHeight);
    const int rowsPerBand = TaskCount(outputHeight, bands);
    const std::ptrdiff_t middleRow = static_cast<std::ptrdiff_t>(middle.width) * middle.channels;
    const std::ptrdiff_t inputRow = static_cast<std::ptrdiff_t>(block.inputShape.width) * block.inputShape.channels;
    const std::ptrdiff_t outputRow = static_cast<std::ptrdiff_t>(block.outputShape.width) * block.outputShape.channels;
    pool.ParallelFor(bands, [&](const int band) {
        float* ring = scratch + static_cast<std::ptrdiff_t>(band) * block.BandScratch();
        float* depthwiseRow = ring + (block.expand != nullptr ? 3 * middleRow : 0);
        // Expanded rows held by the three ring slots; row r lives in slot r % 3.
        int ringRows[3] = {-1, -1, -1};
        const int firstRow = band * rowsPerBand;
        const int endRow = Min(outputHeight, firstRow + rowsPerBand);
        for (int outputY = firstRow; outputY < endRow; ++outputY) {
            const float* rows[3];
            for (int kernelY = 0; kernelY < 3; ++kernelY) {
                const int inputY = outputY * block.stride - block.padTop + kernelY;
                if (inputY < 0 || inputY >= middle.height) {
                    rows[kernelY] = nullptr;
                } else if (block.expand == nullptr) {
                    rows[kernelY] = input + inputY * inputRow;
                } else {
                    float* slot = ring + (inputY % 3) * middleRow;
                    if (ringRows[inputY % 3] != inputY) {
                        MultiplyTile(input + inputY * inputRow, middle.width, *block.expand, 0, block.expand->columns,
                                     block.expandActivation, slot, nullptr);
                        ringRows[inputY % 3] = inputY;
                    }
                    rows[kernelY] = slot;
                }
            }
            float* target = block.project != nullptr ? depthwiseRow : output + outputY * outputRow;
            DepthwiseRow(rows, middle.width, middle.channels, block.depthwiseWeights, block.depthwiseBias, block.stride,
                         block.padLeft, block.depthwiseActivation, target, block.outputShape.width);
            if (block.project != nullptr)
                MultiplyTile(depthwiseRow, block.outputShape.width, *block.project, 0, block.project->columns,
                             block.projectActivation, output + outputY * outputRow,
                             block.addend != nullptr ? block.addend + outputY * outputRow : nullptr);
        }
    });
}

// [SECTION] the rest

inline int FloorToInt(const float value) {
    const int truncated = static_cast<int>(value);
    return static_cast<float>(truncated) > value ? truncated - 1 : truncated;
}

void ResizeBilinearHalfPixel(const float* input, const MapShape inputShape, float* output, const MapShape outputShape,
                             ThreadPool& pool) {
    const int channels = inputShape.channels;
    const float scaleY = static_cast<float>(inputShape.height) / static_cast<float>(outputShape.height);
    const float scaleX = static_cast<float>(inputShape.width) / static_cast<float>(outputShape.width);
    pool.ParallelFor(outputShape.height, [&](const int outputY) {
        const float sourceY = (static_cast<float>(outputY) + 0.5f) * scaleY - 0.5f;
        const int floorY = FloorToInt(sourceY);
        const int topY = Max(floorY, 0);
        const int bottomY = Min(static_cast<float>(floorY) == sourceY ? floorY : floorY + 1, inputShape.height - 1);
        const Packet fractionY = Vector::Broadcast(sourceY - static_cast<float>(floorY));
        for (int outputX = 0; outputX < outputShape.width; ++outputX) {
            const float sourceX = (static_cast<float>(outputX) + 0.5f) * scaleX - 0.5f;
            const int floorX = FloorToInt(sourceX);
            const int leftX = Max(floorX, 0);
            const int rightX = Min(static_cast<float>(floorX) == sourceX ? floorX : floorX + 1, inputShape.width - 1);
            const Packet fractionX = Vector::Broadcast(sourceX - static_cast<float>(floorX));
            auto at = [&](const int y, const int x) {
                return input + (static_cast<std::ptrdiff_t>(y) * inputShape.width + x) * channels;
            };
            const float* topLeft = at(topY, leftX);
            const float* topRight = at(topY, rightX);
            const float* bottomLeft = at(bottomY, leftX);
            const float* bottomRight = at(bottomY, rightX);
            float* target = output + (static_cast<std::ptrdiff_t>(outputY) * outputShape.width + outputX) * channels;
            for (int channel = 0; channel < channels; channel += Lanes) {
                const int count = Min(Lanes, channels - channel);
                const Packet a = LoadCount(topLeft + channel, count);
                const Packet b = LoadCount(topRight + channel, count);
                const Packet c = LoadCount(bottomLeft + channel, count);
                const Packet d = LoadCount(bottomRight + channel, count);
                const Packet top = Vector::Add(a, Vector::Multiply(Vector::Subtract(b, a), fractionX));
                const Packet bottom = Vector::Add(c, Vector::Multiply(Vector::Subtract(d, c), fractionX));
                StoreCount(target + channel, Vector::Add(top, Vector::Multiply(Vector::Subtract(bottom, top), fractionY)), count);
            }
        }
    });
}

void AddMaps(const float* first, const float* second, const int elementCount, float* output, ThreadPool& pool) {
    constexpr int ElementsPerTask = 16384;
    pool.ParallelFor(TaskCount(elementCount, ElementsPerTask), [&](const int task) {
        const int begin = task * ElementsPerTask;
        const int end = Min(elementCount, begin + ElementsPerTask);
        for (int index = begin; index < end; index += Lanes) {
            const int count = Min(Lanes, end - index);
            StoreCount(output + index, Vector::Add(LoadCount(first + index, count), LoadCount(second + index, count)), count);
        }
    });
}

// [SECTION] peak

// The processor's multiply-add peak on one core for this width: as many independent chains as the matrix
// product keeps accumulators, so both units stay busy at any latency. Returns a value so nothing is dropped.
constexpr int PeakChains = RowsPerStep * VectorsPerStep;

float FmaPeakLoop(const long iterations) {
    Packet chains[PeakChains];
#pragma GCC unroll 32
    for (int chain = 0; chain < PeakChains; ++chain) chains[chain] = Vector::Broadcast(1.0f + 0.001f * static_cast<float>(chain));
    const Packet factor = Vector::Broadcast(0.999999f);
    const Packet addend = Vector::Broadcast(1e-7f);
    for (long iteration = 0; iteration < iterations; ++iteration)
#pragma GCC unroll 32
        for (int chain = 0; chain < PeakChains; ++chain) chains[chain] = Vector::MultiplyAdd(chains[chain], factor, addend);
    Packet sum = chains[0];
    for (int chain = 1; chain < PeakChains; ++chain) sum = Vector::Add(sum, chains[chain]);
    alignas(64) float lanes[Lanes];
    Vector::Store(lanes, sum);
    return lanes[0];
}

}  // namespace
