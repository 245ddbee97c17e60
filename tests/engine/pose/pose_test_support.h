// Helpers shared by the pose runtime tests: fixture paths, PNG decoding, the installed model, small graphs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <ostream>

#include "engine/pose/kernels.h"
#include "engine/pose/pose_model.h"

namespace PoseTestSupport {

std::filesystem::path FixturePath(const std::string& name);

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};
RgbaImage LoadPng(const std::filesystem::path& path);

// The model scripts/setup.d/fetch-pose-model.sh installs, loaded once; null when it is not installed.
const Engine::Pose::PoseModelData* InstalledModel();
inline constexpr const char* MissingModelMessage =
    "The pose model is not installed in assets/models; run scripts/setup.sh (make test does) to fetch it";

// A small TensorFlow.js graph built in memory: nodes, and weights stored as float16 (floats) or int32.
class GraphBuilder {
public:
    GraphBuilder& Node(const std::string& name, const std::string& op, std::vector<std::string> inputs,
                       nlohmann::json attributes = nlohmann::json::object());
    GraphBuilder& FloatConstant(const std::string& name, std::vector<std::int64_t> shape, const std::vector<float>& values);
    GraphBuilder& IntConstant(const std::string& name, std::vector<std::int64_t> shape, const std::vector<std::int32_t>& values);
    // The image input "input", cast to float as "image".
    GraphBuilder& ImageInput();
    Engine::Pose::GraphModel Build(const std::string& outputName) const;

private:
    nlohmann::json nodes = nlohmann::json::array();
    nlohmann::json weights = nlohmann::json::array();
    std::vector<std::uint8_t> bytes;
};

// Attribute values in the graph's JSON form.
nlohmann::json StringAttribute(const std::string& value);
nlohmann::json IntListAttribute(const std::vector<int>& values);
nlohmann::json StringListAttribute(const std::vector<std::string>& values);
nlohmann::json BoolAttribute(bool value);
nlohmann::json FloatType();

}  // namespace PoseTestSupport

namespace Engine::Pose {
// Test names and messages show the instruction set by name.
inline void PrintTo(const VectorIsa isa, std::ostream* stream) { *stream << VectorIsaName(isa); }
}  // namespace Engine::Pose
