// The installed pose model on the reference image must reproduce TensorFlow.js's output tensor.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <tuple>

#include <nlohmann/json.hpp>

#include "engine/pose/model_errors.h"
#include "engine/pose/pose_model.h"
#include "pose_test_support.h"

namespace Engine::Pose {
namespace {

using PoseTestSupport::FixturePath;

nlohmann::json Reference() {
    std::ifstream stream(FixturePath("reference_basketball1.json"));
    return nlohmann::json::parse(stream);
}

class PoseModelReferenceTest : public testing::TestWithParam<std::tuple<VectorIsa, int>> {};

// Every instruction set the processor runs; the others are skipped with a message.
TEST_P(PoseModelReferenceTest, ReproducesTheGraphOutputOnTheReferenceImage) {
    const auto [isa, threads] = GetParam();
    if (!ProcessorSupports(isa)) GTEST_SKIP() << "This processor cannot run the " << VectorIsaName(isa) << " kernels";
    const PoseModelData* data = PoseTestSupport::InstalledModel();
    if (data == nullptr) GTEST_SKIP() << PoseTestSupport::MissingModelMessage;
    PoseModel model(*data, {.threadCount = threads, .inputSize = 256, .vectorIsa = isa});
    ASSERT_EQ(model.Isa(), isa);
    const auto image = PoseTestSupport::LoadPng(FixturePath("basketball1_256.png"));
    std::vector<std::int32_t> input;
    for (std::size_t pixel = 0; pixel < image.rgba.size(); pixel += 4) input.insert(input.end(), image.rgba.begin() + pixel, image.rgba.begin() + pixel + 3);
    const auto expected = Reference()["raw_output_6x56"];
    ASSERT_EQ(expected.size(), 6u);
    for (int repeat = 0; repeat < 2; ++repeat) {  // the second run reuses every buffer
        const auto& rows = model.Run(input);
        for (std::size_t person = 0; person < 6; ++person)
            for (std::size_t column = 0; column < DecodedRowLength; ++column)
                EXPECT_NEAR(rows[person][column], expected[person][column].get<double>(), 1e-4)
                    << "row " << person << " column " << column << " run " << repeat;
    }
}

INSTANTIATE_TEST_SUITE_P(IsasAndThreads, PoseModelReferenceTest,
                         testing::Combine(testing::Values(VectorIsa::Avx2, VectorIsa::Avx512), testing::Values(1, 4)),
                         [](const auto& caseInfo) {
                             return VectorIsaName(std::get<0>(caseInfo.param)) + "_" +
                                    std::to_string(std::get<1>(caseInfo.param)) + "_threads";
                         });

TEST(PoseModelDataTest, MissingModelNamesTheFileAndHowToFetchIt) {
    const auto path = std::filesystem::temp_directory_path() / "kinetra-no-such-model" / "movenet-multipose.json";
    try {
        PoseModelData::Load(path);
        FAIL() << "loaded a missing model";
    } catch (const ModelFileError& error) {
        EXPECT_THAT(error.what(), testing::HasSubstr(path.string()));
        EXPECT_THAT(error.what(), testing::HasSubstr("scripts/setup.sh"));
    }
}

}  // namespace
}  // namespace Engine::Pose
