// The blocked kernels against straightforward loops, on sizes that cross the register blocks (6 or 12 pixels,
// 16 or 32 channels, 4 depthwise outputs), for every instruction set the processor runs and with one and
// several threads; the SAME padding arithmetic.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "engine/pose/kernels.h"
#include "engine/pose/model_errors.h"
#include "pose_test_support.h"

namespace Engine::Pose {
namespace {

// Repeatable test data: index * 7919 % 23 runs through 0 to 22 and is shifted to -11 to 11, so
// signs are mixed. With scale 0.5 it starts -5.5, -2, 1.5, 5. The remainder becomes an int before
// 11 is subtracted, since an unsigned value would wrap below zero.
std::vector<float> Pattern(const std::size_t count, const float scale) {
    std::vector<float> values(count);
    for (std::size_t index = 0; index < count; ++index)
        values[index] = scale * static_cast<float>((static_cast<int>(index * 7919 % 23)) - 11);
    return values;
}

struct PaddingCase {
    int inputSize, kernelSize, stride, outputSize, before;
};

TEST(KernelsTest, SamePaddingPutsTheOddRemainderAfter) {
    // The output size is the input divided by the stride, rounded up. The total padding is (output
    // - 1) * stride + kernel - input, not below zero, and half of it, rounded down, goes before.
    // For 256, 3, 2 that is 127 * 2 + 3 - 256 = 1, so 0 goes before and 1 after; for 5, 3, 2 the
    // total is 2, one on each side. With 4, 1, 2 the sum is -1 and counts as 0.
    const PaddingCase cases[] = {
        {256, 3, 2, 128, 0}, {5, 3, 2, 3, 1}, {7, 3, 2, 4, 1}, {8, 3, 1, 8, 1}, {9, 3, 3, 3, 0}, {4, 1, 2, 2, 0}, {1, 5, 1, 1, 2},
    };
    for (const auto& testCase : cases) {
        const auto padding = ComputeSamePadding(testCase.inputSize, testCase.kernelSize, testCase.stride);
        EXPECT_EQ(padding.outputSize, testCase.outputSize) << testCase.inputSize << " k" << testCase.kernelSize;
        EXPECT_EQ(padding.before, testCase.before) << testCase.inputSize << " k" << testCase.kernelSize;
    }
}

// Each test runs once per pair of instruction set and thread count; the pair comes from the
// suite's instantiation further down.
class KernelThreadsTest : public testing::TestWithParam<std::tuple<VectorIsa, int>> {
protected:
    // A skip in SetUp keeps the test body from running. Without it the kernels would execute
    // instructions the processor does not have.
    void SetUp() override {
        if (!ProcessorSupports(Isa())) GTEST_SKIP() << "This processor cannot run the " << VectorIsaName(Isa()) << " kernels";
    }
    VectorIsa Isa() const { return std::get<0>(GetParam()); }
    int Threads() const { return std::get<1>(GetParam()); }
    const KernelSet& Kernels() const { return KernelsFor(Isa()); }
};

// Guards the other tests: if the lookup returned a different set, they could still pass without
// having run the one in question.
TEST_P(KernelThreadsTest, TheSetIsTheOneAskedFor) { EXPECT_EQ(Kernels().isa, Isa()); }

TEST_P(KernelThreadsTest, PointwiseMatchesPlainLoopsAcrossBlockEdges) {
    ThreadPool pool(Threads());
    // Pixels, inputs and outputs, chosen to leave remainders. 23 pixels are three blocks of 6 and
    // 5 over, or one of 12 and 11 over; 37 outputs leave 5 over with either 16 or 32 channels. 64
    // pixels leave 4 over either way, and 16 outputs fill one narrow block but only half a wide
    // one.
    for (const auto& [pixels, inputs, outputs] :
         {std::tuple{23, 5, 37}, std::tuple{64, 40, 16}, std::tuple{7, 1, 2}, std::tuple{30, 19, 70}, std::tuple{25, 300, 49}}) {
        const auto input = Pattern(static_cast<std::size_t>(pixels * inputs), 0.5f);
        const auto weights = Pattern(static_cast<std::size_t>(inputs * outputs), 0.25f);
        const auto bias = Pattern(static_cast<std::size_t>(outputs), 1.0f);
        // The expected values here are never negative, so an element the kernel failed to write
        // still holds -99 and is caught.
        std::vector<float> output(static_cast<std::size_t>(pixels * outputs), -99.0f);
        const PackedWeights packed(weights.data(), inputs, outputs, bias.data());
        Kernels().PointwiseConvolution(input.data(), pixels, packed, Activation::Relu, output.data(), nullptr, pool);
        // The same with a residual added after the activation.
        const auto addend = Pattern(output.size(), 0.75f);
        std::vector<float> withAddend(output.size(), -99.0f);
        Kernels().PointwiseConvolution(input.data(), pixels, packed, Activation::Relu, withAddend.data(), addend.data(), pool);
        for (int pixel = 0; pixel < pixels; ++pixel)
            for (int out = 0; out < outputs; ++out) {
                // The reference sums in double and starts from the bias. Weights are stored input
                // by input, with all outputs of one input side by side.
                double sum = bias[static_cast<std::size_t>(out)];
                for (int in = 0; in < inputs; ++in)
                    sum += double(input[static_cast<std::size_t>(pixel * inputs + in)]) * weights[static_cast<std::size_t>(in * outputs + out)];
                const auto index = static_cast<std::size_t>(pixel * outputs + out);
                // Relu is the maximum with zero. The tolerance allows for the kernel adding up in
                // float, and in another order than the loop.
                ASSERT_NEAR(output[index], std::max(sum, 0.0), 1e-4)
                    << pixels << "x" << inputs << "->" << outputs << " at pixel " << pixel << " channel " << out;
                // Exact, because the expected value is built from the kernel's own first result:
                // the residual may only add one float addition after the activation.
                ASSERT_EQ(withAddend[index], output[index] + addend[index]) << "with a residual at pixel " << pixel << " channel " << out;
            }
    }
}

// One walk over the output positions checks both kernels, since they share the kernel size,
// stride, padding and output grid.
TEST_P(KernelThreadsTest, PatchAndDepthwiseMatchPlainLoops) {
    ThreadPool pool(Threads());
    // Channel counts with a partial register on either width; rows wide enough for blocks of four outputs.
    for (const MapShape inputShape : {MapShape{9, 6, 11}, MapShape{7, 13, 37}}) {
    SCOPED_TRACE(std::to_string(inputShape.width) + " wide, " + std::to_string(inputShape.channels) + " channels");
    const int channels = inputShape.channels;
    // A patch is the 3 x 3 neighbourhood laid out flat, 9 * 11 = 99 values for 11 channels. The
    // patch convolution has that many inputs for each output channel.
    const int patchSize = 9 * channels;
    const int outputChannels = 20;
    const auto input = Pattern(static_cast<std::size_t>(inputShape.ElementCount()), 0.5f);
    const auto filter = Pattern(static_cast<std::size_t>(patchSize * outputChannels), 0.125f);
    const auto depthwiseFilter = Pattern(static_cast<std::size_t>(patchSize), 0.25f);
    const auto bias = Pattern(static_cast<std::size_t>(outputChannels), 1.0f);
    for (const int stride : {1, 2}) {
        // Rows and columns can be padded differently. At stride 2, height 9 gives 5 rows with 1
        // before, while width 6 gives 3 columns with 0 before, so swapped paddings would show.
        const auto rows = ComputeSamePadding(inputShape.height, 3, stride);
        const auto columns = ComputeSamePadding(inputShape.width, 3, stride);
        const MapShape patchShape{rows.outputSize, columns.outputSize, outputChannels};
        const MapShape depthwiseShape{rows.outputSize, columns.outputSize, channels};
        std::vector<float> patchOutput(static_cast<std::size_t>(patchShape.ElementCount()));
        std::vector<float> depthwiseOutput(static_cast<std::size_t>(depthwiseShape.ElementCount()));
        // Room for one whole flattened patch per output pixel.
        std::vector<float> scratch(static_cast<std::size_t>(patchShape.PixelCount() * patchSize));
        Kernels().PatchConvolution(input.data(), inputShape, PackedWeights(filter.data(), patchSize, outputChannels, bias.data()), 3, stride,
                         rows.before, columns.before, Activation::None, patchOutput.data(), patchShape, scratch.data(), pool);
        // The null pointer stands for no bias, which is why the depthwise reference below starts
        // at zero while the patch reference starts at the bias.
        Kernels().DepthwiseConvolution3x3(input.data(), inputShape, depthwiseFilter.data(), nullptr, stride, rows.before, columns.before,
                                Activation::Relu6, depthwiseOutput.data(), depthwiseShape, pool);
        for (int y = 0; y < patchShape.height; ++y)
            for (int x = 0; x < patchShape.width; ++x) {
                std::vector<double> sums(bias.begin(), bias.end());
                std::vector<double> depthwiseSums(channels, 0.0);
                for (int kernelY = 0; kernelY < 3; ++kernelY)
                    for (int kernelX = 0; kernelX < 3; ++kernelX) {
                        // Maps a kernel position back to the input. With stride 2 and 1 row
                        // before, output row 0 reads input rows -1, 0 and 1.
                        const int inputY = y * stride - rows.before + kernelY;
                        const int inputX = x * stride - columns.before + kernelX;
                        // Padding is zero, so a position outside the map adds nothing and can be
                        // skipped.
                        if (inputY < 0 || inputY >= inputShape.height || inputX < 0 || inputX >= inputShape.width) continue;
                        for (int in = 0; in < channels; ++in) {
                            const double value = input[static_cast<std::size_t>((inputY * inputShape.width + inputX) * channels + in)];
                            // The same index serves both filters: the depthwise filter has one
                            // weight per tap, the patch filter a run of outputChannels weights.
                            // With 11 channels, kernel row 1, column 2 and channel 4 give 5 * 11 +
                            // 4 = 59.
                            const int tap = (kernelY * 3 + kernelX) * channels + in;
                            depthwiseSums[static_cast<std::size_t>(in)] += value * depthwiseFilter[static_cast<std::size_t>(tap)];
                            for (int out = 0; out < outputChannels; ++out)
                                sums[static_cast<std::size_t>(out)] += value * filter[static_cast<std::size_t>(tap * outputChannels + out)];
                        }
                    }
                for (int out = 0; out < outputChannels; ++out)
                    ASSERT_NEAR(patchOutput[static_cast<std::size_t>((y * patchShape.width + x) * outputChannels + out)],
                                sums[static_cast<std::size_t>(out)], 1e-4)
                        << "patch stride " << stride << " at " << y << "," << x;
                // Relu6 limits the result to 0 to 6, so the reference is clamped the same way. The
                // patch width also fits this output, as both shapes have the same columns.
                for (int channel = 0; channel < channels; ++channel)
                    ASSERT_NEAR(depthwiseOutput[static_cast<std::size_t>((y * patchShape.width + x) * channels + channel)],
                                std::clamp(depthwiseSums[static_cast<std::size_t>(channel)], 0.0, 6.0), 1e-4)
                        << "depthwise stride " << stride << " at " << y << "," << x;
            }
    }
    }
}

// The row-by-row block against its three convolutions run one after another, on heights that split unevenly
// into bands, with and without the expansion and projection.
TEST_P(KernelThreadsTest, SeparableBlockEqualsItsConvolutionsInSequence) {
    ThreadPool pool(Threads());
    const int inputChannels = 5;
    const int middleChannels = 12;
    const int outputChannels = 7;
    const auto expandWeights = Pattern(static_cast<std::size_t>(inputChannels * middleChannels), 0.25f);
    const auto expandBias = Pattern(static_cast<std::size_t>(middleChannels), 0.5f);
    const auto depthwise = Pattern(static_cast<std::size_t>(9 * middleChannels), 0.25f);
    const auto depthwiseBias = Pattern(static_cast<std::size_t>(middleChannels), 0.5f);
    const auto projectWeights = Pattern(static_cast<std::size_t>(middleChannels * outputChannels), 0.125f);
    const PackedWeights expand(expandWeights.data(), inputChannels, middleChannels, expandBias.data());
    // The projection has no bias, unlike the expansion and the depthwise step.
    const PackedWeights project(projectWeights.data(), middleChannels, outputChannels, nullptr);
    for (const int height : {64, 67})
        for (const int stride : {1, 2})
            for (const bool withExpand : {false, true})
                for (const bool withProject : {false, true}) {
                    const int width = 9;
                    // Without the expansion the input goes straight to the depthwise step, so it
                    // must already have the middle channel count.
                    const MapShape inputShape{height, width, withExpand ? inputChannels : middleChannels};
                    const MapShape middleShape{height, width, middleChannels};
                    // Padding is worked out from the input size, which is also the middle size:
                    // the expansion changes channels, not height or width.
                    const auto rows = ComputeSamePadding(height, 3, stride);
                    const auto columns = ComputeSamePadding(width, 3, stride);
                    const MapShape depthwiseShape{rows.outputSize, columns.outputSize, middleChannels};
                    const MapShape outputShape{rows.outputSize, columns.outputSize, withProject ? outputChannels : middleChannels};
                    const auto input = Pattern(static_cast<std::size_t>(inputShape.ElementCount()), 0.5f);

                    std::vector<float> middle(static_cast<std::size_t>(middleShape.ElementCount()));
                    if (withExpand) Kernels().PointwiseConvolution(input.data(), middleShape.PixelCount(), expand, Activation::Relu6, middle.data(),
                                                                   nullptr, pool);
                    else middle = input;
                    std::vector<float> depthwiseOutput(static_cast<std::size_t>(depthwiseShape.ElementCount()));
                    Kernels().DepthwiseConvolution3x3(middle.data(), middleShape, depthwise.data(), depthwiseBias.data(), stride, rows.before,
                                            columns.before, Activation::Relu6, depthwiseOutput.data(), depthwiseShape, pool);
                    std::vector<float> expected(static_cast<std::size_t>(outputShape.ElementCount()));
                    if (withProject)
                        Kernels().PointwiseConvolution(depthwiseOutput.data(), depthwiseShape.PixelCount(), project, Activation::None,
                                                       expected.data(), nullptr, pool);
                    else expected = depthwiseOutput;

                    // The block holds plain pointers to the weights, biases and addend, so these
                    // must live until the last call that uses it. A null expand or project leaves
                    // that step out.
                    SeparableBlock block;
                    block.expand = withExpand ? &expand : nullptr;
                    block.expandActivation = Activation::Relu6;
                    block.depthwiseWeights = depthwise.data();
                    block.depthwiseBias = depthwiseBias.data();
                    block.depthwiseActivation = Activation::Relu6;
                    block.stride = stride;
                    block.padTop = rows.before;
                    block.padLeft = columns.before;
                    block.project = withProject ? &project : nullptr;
                    block.inputShape = inputShape;
                    block.middleShape = middleShape;
                    block.outputShape = outputShape;
                    // Sized for the largest number of bands, not for the number of threads in this
                    // pool.
                    std::vector<float> scratch(static_cast<std::size_t>(block.BandScratch() * SeparableBlock::MaximumBands));
                    std::vector<float> output(expected.size(), -99.0f);
                    Kernels().SeparableConvolution(input.data(), block, output.data(), scratch.data(), pool);
                    // Exact equality: working row by row must not change a single float compared
                    // with running whole maps in sequence.
                    for (std::size_t index = 0; index < expected.size(); ++index)
                        ASSERT_EQ(output[index], expected[index])
                            << "height " << height << " stride " << stride << " expand " << withExpand << " project "
                            << withProject << " at " << index;
                    // The residual is added as the projection stores its result, so it is only
                    // tried with a projection.
                    if (!withProject) continue;
                    // A residual folded into the projection's store.
                    const auto addend = Pattern(expected.size(), 0.375f);
                    // Only the addend changes for the second run. The output still holds the first
                    // run's values, so a residual that was ignored would show up as a mismatch.
                    block.addend = addend.data();
                    Kernels().SeparableConvolution(input.data(), block, output.data(), scratch.data(), pool);
                    for (std::size_t index = 0; index < expected.size(); ++index)
                        ASSERT_EQ(output[index], expected[index] + addend[index])
                            << "with a residual, height " << height << " stride " << stride << " at " << index;
                }
}

TEST_P(KernelThreadsTest, ResizeAndAddMatchPlainLoops) {
    ThreadPool pool(Threads());
    const MapShape inputShape{5, 7, 19};
    const MapShape outputShape{10, 14, 19};
    const auto input = Pattern(static_cast<std::size_t>(inputShape.ElementCount()), 0.5f);
    std::vector<float> resized(static_cast<std::size_t>(outputShape.ElementCount()));
    Kernels().ResizeBilinearHalfPixel(input.data(), inputShape, resized.data(), outputShape, pool);
    auto at = [&](const int y, const int x, const int channel) {
        return double(input[static_cast<std::size_t>((y * inputShape.width + x) * inputShape.channels + channel)]);
    };
    for (int y = 0; y < outputShape.height; ++y)
        for (int x = 0; x < outputShape.width; ++x) {
            // Pixel centres lie at half positions and the scale is 1/2. Output row 1 falls at 1.5
            // * 0.5 - 0.5 = 0.25, a quarter of the way from input row 0 to row 1. Row 0 falls at
            // -0.25, where both neighbours become row 0, and row 9 at 4.25, where both become row
            // 4.
            const double sourceY = (y + 0.5) * 0.5 - 0.5;
            const double sourceX = (x + 0.5) * 0.5 - 0.5;
            const int topY = std::max(int(std::floor(sourceY)), 0);
            const int bottomY = std::min(int(std::ceil(sourceY)), inputShape.height - 1);
            const int leftX = std::max(int(std::floor(sourceX)), 0);
            const int rightX = std::min(int(std::ceil(sourceX)), inputShape.width - 1);
            // The fraction is taken from the position before clamping. At the edges both
            // neighbours are the same pixel, so its value makes no difference there.
            const double fractionY = sourceY - std::floor(sourceY);
            const double fractionX = sourceX - std::floor(sourceX);
            for (int channel = 0; channel < inputShape.channels; ++channel) {
                const double top = at(topY, leftX, channel) + (at(topY, rightX, channel) - at(topY, leftX, channel)) * fractionX;
                const double bottom =
                    at(bottomY, leftX, channel) + (at(bottomY, rightX, channel) - at(bottomY, leftX, channel)) * fractionX;
                ASSERT_NEAR(resized[static_cast<std::size_t>((y * outputShape.width + x) * outputShape.channels + channel)],
                            top + (bottom - top) * fractionY, 1e-5)
                    << "resize at " << y << "," << x << " channel " << channel;
            }
        }
    const auto second = Pattern(resized.size(), 0.25f);
    std::vector<float> sum(resized.size(), -99.0f);
    Kernels().AddMaps(resized.data(), second.data(), static_cast<int>(resized.size()), sum.data(), pool);
    // Exact, as each element is a single float addition.
    for (std::size_t index = 0; index < sum.size(); ++index) ASSERT_EQ(sum[index], resized[index] + second[index]) << index;
}

// Google Test allows only letters, digits and underscores in these names, and each must be unique,
// so both parts of the pair go into the name.
std::string KernelCaseName(const testing::TestParamInfo<std::tuple<VectorIsa, int>>& info) {
    return VectorIsaName(std::get<0>(info.param)) + "_" + std::to_string(std::get<1>(info.param)) + "_threads";
}

// Two instruction sets and two thread counts make four runs of each test.
INSTANTIATE_TEST_SUITE_P(IsasAndThreads, KernelThreadsTest,
                         testing::Combine(testing::Values(VectorIsa::Avx2, VectorIsa::Avx512), testing::Values(1, 3)),
                         KernelCaseName);

TEST(KernelsTest, TheOverrideVariableChoosesTheSetAndRejectsUnknownNames) {
    const char* saved = std::getenv("KINETRA_POSE_ISA");
    // The value is copied before the first setenv, because the pointer from getenv may no longer
    // be valid once the variable changes.
    const std::string previous = saved != nullptr ? saved : "";
    setenv("KINETRA_POSE_ISA", "avx2", 1);
    EXPECT_EQ(SelectVectorIsa(), VectorIsa::Avx2);
    // An explicit request wins over the variable.
    if (ProcessorSupports(VectorIsa::Avx512)) {
        EXPECT_EQ(SelectVectorIsa(VectorIsa::Avx512), VectorIsa::Avx512);
    }
    setenv("KINETRA_POSE_ISA", "sse2", 1);
    EXPECT_THROW(SelectVectorIsa(), UnsupportedGraphError);
    // A known name is not enough: asking for a set the processor lacks throws the same error as an
    // unknown name, with no silent step down to another set.
    setenv("KINETRA_POSE_ISA", "avx512", 1);
    if (ProcessorSupports(VectorIsa::Avx512)) {
        EXPECT_EQ(SelectVectorIsa(), VectorIsa::Avx512);
    } else {
        EXPECT_THROW(SelectVectorIsa(), UnsupportedGraphError);
    }
    // With no variable set, the wider set is expected wherever the processor supports it.
    unsetenv("KINETRA_POSE_ISA");
    EXPECT_EQ(SelectVectorIsa(), ProcessorSupports(VectorIsa::Avx512) ? VectorIsa::Avx512 : VectorIsa::Avx2);
    // Puts the caller's choice back for later tests in the same process. The checks above are
    // EXPECT and not ASSERT, so a failed one does not return before this line.
    if (!previous.empty()) setenv("KINETRA_POSE_ISA", previous.c_str(), 1);
}

}  // namespace
}  // namespace Engine::Pose
