// Loading of graph models: float16 weight decoding, and clear errors for missing or damaged files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <fstream>
#include <limits>

#include "engine/pose/float16.h"
#include "engine/pose/graph_model.h"
#include "engine/pose/model_errors.h"
#include "pose_test_support.h"

namespace Engine::Pose {
namespace {

// A half has one sign bit, five exponent bits with a bias of 15, and ten fraction bits. 0x34CD has
// exponent 13 and fraction 205, so it is (1 + 205/1024) / 4 = 0.300048828125. Subnormals count in
// steps of 2^-24, so 0x0011 is 17 of them. Every half fits a float exactly, hence the exact
// comparison.
TEST(Float16Test, DecodesTheModelsStoredConstantsAndTheSpecialValues) {
    const std::pair<std::uint16_t, float> cases[] = {
        {0x3C00, 1.0f},
        {0xC000, -2.0f},
        {0x34CD, 0.300048828125f},            // 0.3 as stored
        {0x2004, 0.007843017578125f},         // 1 / 127.5 as stored
        {0x3010, 0.126953125f},
        {0x0011, 1.0132789611816406e-06f},    // subnormal: the peak tolerance
        {0x0001, 5.9604644775390625e-08f},    // smallest subnormal
        {0x03FF, 6.097555160522461e-05f},     // largest subnormal
        {0x7BFF, 65504.0f},
        {0x8000, -0.0f},
        {0x7C00, std::numeric_limits<float>::infinity()},
    };
    for (const auto& [half, expected] : cases) {
        EXPECT_EQ(Float16ToFloat(half), expected) << std::hex << half;
        // -0.0f == 0.0f is true, so the sign of zero needs its own check.
        EXPECT_EQ(std::signbit(Float16ToFloat(half)), std::signbit(expected)) << std::hex << half;
    }
    // NaN is unequal even to itself, so it cannot be a row of the table.
    EXPECT_TRUE(std::isnan(Float16ToFloat(0x7E00)));
}

// Gives each test its own folder, named after the test and the process id so that tests running at
// the same time do not share files.
class GraphModelFileTest : public testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() /
                 ("kinetra-pose-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                  std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // The temporary stream closes at the end of its statement, so the file is complete before the
    // path is returned. Content is written by its length, zero bytes included.
    std::filesystem::path Write(const std::string& name, const std::string& content) const {
        const auto path = folder / name;
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    // One float16 weight of four values in weights.bin.
    std::string Topology() const {
        // Shape [2, 2] in float16 means the weights file must hold 4 x 2 = 8 bytes. The tests
        // below edit this text by searching for exact pieces of it, so a change of spacing here
        // breaks them.
        return R"({"modelTopology": {"node": [{"name": "w", "op": "Const"}]},
                   "signature": {"inputs": {"input": {"name": "input:0"}}, "outputs": {"o": {"name": "w:0"}}},
                   "weightsManifest": [{"paths": ["weights.bin"], "weights": [
                     {"name": "w", "shape": [2, 2], "dtype": "float32", "quantization": {"dtype": "float16"}}]}]})";
    }

    std::filesystem::path folder;
};

TEST_F(GraphModelFileTest, LoadsTopologyAndFloat16Weights) {
    const auto path = Write("model.json", Topology());
    // Halves are stored low byte first: 00 3C is 0x3C00, or 1.0. The explicit length 8 is needed
    // because the first byte is zero and would end a C string.
    Write("weights.bin", std::string("\x00\x3C\x00\xC0\xCD\x34\x04\x20", 8));
    const auto graph = GraphModel::Load(path);
    const ConstantTensor* weight = graph.FindWeight("w");
    ASSERT_NE(weight, nullptr);
    EXPECT_THAT(weight->shape, testing::ElementsAre(2, 2));
    EXPECT_THAT(weight->floats, testing::ElementsAre(1.0f, -2.0f, 0.300048828125f, 0.007843017578125f));
    // The signature says "w:0"; the output name comes without the ":0".
    EXPECT_EQ(graph.OutputName(), "w");
}

TEST_F(GraphModelFileTest, MissingOrDamagedFilesNameTheFileAndHowToFetchTheModel) {
    struct Case {
        const char* what;
        std::string topology;
        std::string weights;
        bool writeWeights;
        std::string namedFile;
    };
    // The manifest describes 8 bytes, so 3 are too few and 10 too many. A wrong size is reported
    // against model.json, a missing weights file by its own name.
    const Case cases[] = {
        {"missing topology", "", "", false, "missing.json"},
        {"corrupt topology", "{\"modelTopology\": [", "", false, "model.json"},
        {"missing weights", Topology(), "", false, "weights.bin"},
        {"short weights", Topology(), std::string("\x00\x3C\x00", 3), true, "model.json"},
        {"long weights", Topology(), std::string(10, '\0'), true, "model.json"},
    };
    for (const auto& testCase : cases) {
        // Each row starts with an empty folder, so files left by one row cannot stand in for those
        // another row leaves out.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        // An empty topology means no model file is written, and the load is pointed at a name that
        // does not exist.
        auto path = folder / "missing.json";
        if (!testCase.topology.empty()) path = Write("model.json", testCase.topology);
        if (testCase.writeWeights) Write("weights.bin", testCase.weights);
        try {
            GraphModel::Load(path);
            ADD_FAILURE() << testCase.what << " loaded";
        } catch (const ModelFileError& error) {
            EXPECT_THAT(error.what(), testing::HasSubstr(testCase.namedFile)) << testCase.what;
            EXPECT_THAT(error.what(), testing::HasSubstr("scripts/setup.sh")) << testCase.what;
        }
    }
}

// Hostile model files: each is refused with the reason (ModelFileError), never a crash or a model
// that silently finds nobody.
TEST_F(GraphModelFileTest, HostileModelFilesAreRefusedWithTheReason) {
    // 15 and 6 are the lengths of the texts being replaced. If a text is not found, replace throws
    // std::out_of_range, so a changed Topology() stops the test instead of leaving a row unedited.
    const auto withWeights = [&](const std::string& paths, const std::string& shape) {
        std::string text = Topology();
        text.replace(text.find(R"(["weights.bin"])"), 15, paths);
        text.replace(text.find("[2, 2]"), 6, shape);
        return text;
    };
    // Without the quantization entry the tensor is plain float32, and shape [0] makes it describe
    // no bytes at all.
    std::string unquantized = withWeights(R"(["weights.bin"])", "[0]");
    unquantized.replace(unquantized.find(R"(, "quantization": {"dtype": "float16"})"), 38, "");
    std::string deep = Topology();
    // The brackets are never closed, so the text is also malformed; the expected message requires
    // the depth limit to be what stops it.
    deep.replace(deep.find(R"("op": "Const")"), 13, R"("op": "Const", "attr": )" + std::string(100000, '['));
    struct Case {
        const char* name;
        std::string topology;
        std::string weights;
        const char* expected;
    };
    const std::string fourHalves("\x00\x3C\x00\xC0\xCD\x34\x04\x20", 8);
    // Two shapes are chosen to defeat a bare product: -2 x -2 is 4, which fits the eight bytes
    // given, and 2^32 x 2^32 wraps to 0 in 64 bits. The large tensor has 4096 bytes for 2048
    // halves, with the NaN at index 2046, close to the end.
    const Case cases[] = {
        {"attributes nested 100,000 deep", deep, fourHalves, "nested deeper than 64 levels"},
        {"weights outside the folder", withWeights(R"(["../weights.bin"])", "[2, 2]"), fourHalves, "outside its folder"},
        {"absolute weights", withWeights(R"(["/etc/passwd"])", "[2, 2]"), fourHalves, "outside its folder"},
        {"NaN weight", Topology(), std::string("\x00\x3C\x00\x7E\xCD\x34\x04\x20", 8), "not finite in w"},
        {"infinite weight", Topology(), std::string("\x00\x3C\x00\x7C\xCD\x34\x04\x20", 8), "not finite in w"},
        {"negative shape", withWeights(R"(["weights.bin"])", "[-2, -2]"), fourHalves, "shorter than the manifest says (at w)"},
        {"overflowing shape", withWeights(R"(["weights.bin"])", "[4294967296, 4294967296, 4]"), fourHalves,
         "shorter than the manifest says (at w)"},
        // Large float16 tensors are kept as stored halves; those are checked too.
        {"NaN in a large tensor", withWeights(R"(["weights.bin"])", "[2048]"), std::string(4092, '\0') + std::string("\x00\x7E\x00\x00", 4),
         "not finite in w"},
        // Found by the fuzzer: an empty float32 tensor copied from a null pointer (undefined behaviour).
        {"empty float32 tensor", unquantized, fourHalves, "have 8 bytes, the manifest describes 0"},
    };
    // Every row writes both files anew, so the folder need not be emptied between rows.
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const auto path = Write("model.json", row.topology);
        Write("weights.bin", row.weights);
        try {
            GraphModel::Load(path);
            ADD_FAILURE() << "loaded";
        } catch (const ModelFileError& error) {
            EXPECT_THAT(error.what(), testing::HasSubstr(row.expected));
        }
    }
}

}  // namespace
}  // namespace Engine::Pose
