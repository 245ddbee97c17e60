// Small graphs through the loader, the compiler and the kernels, with hand-computed results; and the
// rejection of what the executor does not implement.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/pose/model_errors.h"
#include "engine/pose/network.h"
#include "pose_test_support.h"

namespace Engine::Pose {
namespace {

using namespace PoseTestSupport;

// Every channel of pixel (y, x) holds y * width + x + 1.
std::vector<std::int32_t> CountingImage(const int height, const int width) {
    std::vector<std::int32_t> image;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int channel = 0; channel < 3; ++channel) image.push_back(y * width + x + 1);
    return image;
}

std::vector<float> RunGraph(const GraphModel& graph, const std::string& output, const std::vector<std::int32_t>& image,
                            const int height, const int width, const int threads = 1) {
    Network network(graph, {output}, height, width);
    ThreadPool pool(threads);
    network.Run(image.data(), pool);
    const auto shape = network.OutputShape(0);
    return {network.OutputData(0), network.OutputData(0) + shape.ElementCount()};
}

nlohmann::json DepthwiseAttributes(const int stride) {
    return {{"T", FloatType()},
            {"strides", IntListAttribute({1, stride, stride, 1})},
            {"padding", StringAttribute("SAME")},
            {"data_format", StringAttribute("NHWC")},
            {"dilations", IntListAttribute({1, 1, 1, 1})}};
}

struct SamePaddingCase {
    int size;
    int expectedOutputSize;
    std::vector<float> expected;  // one channel of the output, row-major

    friend void PrintTo(const SamePaddingCase& testCase, std::ostream* stream) { *stream << testCase.size << " wide"; }
};

class DepthwiseSamePaddingTest : public testing::TestWithParam<SamePaddingCase> {};

// A 3x3 all-ones filter sums the neighbourhood inside the image: shows which rows and columns are padding.
TEST_P(DepthwiseSamePaddingTest, Stride2PadsLikeTensorFlow) {
    const auto& testCase = GetParam();
    GraphBuilder builder;
    builder.ImageInput().FloatConstant("filter", {3, 3, 3, 1}, std::vector<float>(27, 1.0f));
    builder.Node("depthwise", "DepthwiseConv2dNative", {"image", "filter"}, DepthwiseAttributes(2));
    const auto output = RunGraph(builder.Build("depthwise"), "depthwise", CountingImage(testCase.size, testCase.size),
                                 testCase.size, testCase.size);
    ASSERT_EQ(output.size(), static_cast<std::size_t>(testCase.expectedOutputSize * testCase.expectedOutputSize * 3));
    for (std::size_t index = 0; index < testCase.expected.size(); ++index)
        for (std::size_t channel = 0; channel < 3; ++channel)
            EXPECT_FLOAT_EQ(output[index * 3 + channel], testCase.expected[index]) << "output " << index;
}

INSTANTIATE_TEST_SUITE_P(
    EvenAndOddSizes, DepthwiseSamePaddingTest,
    testing::Values(
        // 4 wide: no padding before, one after.
        SamePaddingCase{4, 2, {54, 45, 72, 54}},
        // 5 wide: one before and one after.
        SamePaddingCase{5, 3, {16, 33, 28, 69, 117, 87, 76, 123, 88}}),
    [](const auto& testInfo) { return "Size" + std::to_string(testInfo.param.size); });

TEST(NetworkTest, ResizeBilinearUsesHalfPixelCentresAndClampsAtTheBorders) {
    GraphBuilder builder;
    builder.ImageInput().IntConstant("size", {2}, {4, 4});
    builder.FloatConstant("scale", {}, {4.0f}).FloatConstant("shift", {}, {-4.0f});
    // (y * 2 + x + 1) * 4 - 4 = 0, 4, 8, 12 on the 2x2 image.
    builder.Node("scaled", "Mul", {"image", "scale"}, {{"T", FloatType()}});
    builder.Node("shifted", "AddV2", {"scaled", "shift"}, {{"T", FloatType()}});
    builder.Node("resize", "ResizeBilinear", {"shifted", "size"},
                 {{"T", FloatType()}, {"align_corners", BoolAttribute(false)}, {"half_pixel_centers", BoolAttribute(true)}});
    const auto output = RunGraph(builder.Build("resize"), "resize", CountingImage(2, 2), 2, 2);
    const std::vector<float> expected = {0, 1, 3, 4, 2, 3, 5, 6, 6, 7, 9, 10, 8, 9, 11, 12};
    ASSERT_EQ(output.size(), expected.size() * 3);
    for (std::size_t index = 0; index < expected.size(); ++index) EXPECT_FLOAT_EQ(output[index * 3], expected[index]) << index;
}

TEST(NetworkTest, FusedConvolutionAppliesBiasThenRelu6) {
    GraphBuilder builder;
    builder.ImageInput();
    // Output 0: sum of the channels - 1; output 1: 5 - sum; both clamped to [0, 6].
    builder.FloatConstant("filter", {1, 1, 3, 2}, {1, -1, 1, -1, 1, -1}).FloatConstant("bias", {2}, {-1, 5});
    builder.Node("conv", "_FusedConv2D", {"image", "filter", "bias"},
                 {{"T", FloatType()},
                  {"strides", IntListAttribute({1, 1, 1, 1})},
                  {"padding", StringAttribute("SAME")},
                  {"data_format", StringAttribute("NHWC")},
                  {"fused_ops", StringListAttribute({"BiasAdd", "Relu6"})},
                  {"num_args", {{"i", "1"}}}});
    // Pixels sum to 3, 6 and 9 (counting image 1 x 3: values 1, 2, 3 in every channel).
    const auto output = RunGraph(builder.Build("conv"), "conv", CountingImage(1, 3), 1, 3);
    EXPECT_THAT(output, testing::ElementsAre(2, 2, 5, 0, 6, 0));
}

struct RejectionCase {
    std::string name;
    std::string op;
    nlohmann::json attributes;
    std::string expectedFragment;

    friend void PrintTo(const RejectionCase& testCase, std::ostream* stream) { *stream << testCase.name; }
};

class NetworkRejectionTest : public testing::TestWithParam<RejectionCase> {};

TEST_P(NetworkRejectionTest, RejectsAtCompileTimeNamingTheNode) {
    const auto& testCase = GetParam();
    GraphBuilder builder;
    builder.ImageInput().FloatConstant("filter", {3, 3, 3, 1}, std::vector<float>(27, 1.0f));
    builder.FloatConstant("bias", {3}, {0, 0, 0});
    builder.Node("suspect", testCase.op, {"image", "filter", "bias"}, testCase.attributes);
    const auto graph = builder.Build("suspect");
    try {
        Network network(graph, {"suspect"}, 4, 4);
        FAIL() << "accepted " << testCase.name;
    } catch (const UnsupportedGraphError& error) {
        EXPECT_THAT(error.what(), testing::HasSubstr("suspect"));
        EXPECT_THAT(error.what(), testing::HasSubstr(testCase.expectedFragment));
    }
}

nlohmann::json WithAttribute(nlohmann::json attributes, const std::string& key, nlohmann::json value) {
    attributes[key] = std::move(value);
    return attributes;
}

INSTANTIATE_TEST_SUITE_P(
    UnsupportedGraphs, NetworkRejectionTest,
    testing::Values(
        RejectionCase{"unknown op", "Conv3D", DepthwiseAttributes(1), "Conv3D"},
        RejectionCase{"fused Elu", "FusedDepthwiseConv2dNative",
                      WithAttribute(DepthwiseAttributes(1), "fused_ops", StringListAttribute({"BiasAdd", "Elu"})),
                      "fused_ops [BiasAdd, Elu]"},
        RejectionCase{"dilation", "DepthwiseConv2dNative",
                      WithAttribute(DepthwiseAttributes(1), "dilations", IntListAttribute({1, 2, 2, 1})), "dilations"},
        RejectionCase{"stride 3", "DepthwiseConv2dNative", DepthwiseAttributes(3), "strides"},
        RejectionCase{"unknown attribute", "DepthwiseConv2dNative",
                      WithAttribute(DepthwiseAttributes(1), "leaky_alpha", {{"f", 0.2}}), "leaky_alpha"},
        RejectionCase{"NCHW", "DepthwiseConv2dNative",
                      WithAttribute(DepthwiseAttributes(1), "data_format", StringAttribute("NCHW")), "NHWC"}),
    [](const auto& testInfo) {
        std::string name = testInfo.param.name;
        for (char& character : name)
            if (!std::isalnum(static_cast<unsigned char>(character))) character = '_';
        return name;
    });

TEST(NetworkTest, RejectsResizeWithAlignedCorners) {
    GraphBuilder builder;
    builder.ImageInput().IntConstant("size", {2}, {8, 8});
    builder.Node("resize", "ResizeBilinear", {"image", "size"},
                 {{"T", FloatType()}, {"align_corners", BoolAttribute(true)}, {"half_pixel_centers", BoolAttribute(false)}});
    const auto graph = builder.Build("resize");
    EXPECT_THROW(Network(graph, {"resize"}, 4, 4), UnsupportedGraphError);
}

}  // namespace
}  // namespace Engine::Pose
