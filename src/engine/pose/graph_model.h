// A TensorFlow.js graph model as stored on disk: the JSON topology (nodes with their attributes) and the
// weights of its manifest, decoded to float32 or int32. No execution here; see Network.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace Engine::Pose {

enum class TensorType { Float32, Int32 };

// A weight or folded constant. Int32: ints. Float32: floats, except large weights stored as float16, which
// stay in halves (the executor packs them straight from there, so no float32 copy of the model is made).
struct ConstantTensor {
    // float16 weights with more elements than this are kept as halves.
    static constexpr std::size_t LargestDecodedHalfTensor = 1024;

    TensorType type = TensorType::Float32;
    std::vector<std::int64_t> shape;
    std::vector<float> floats;
    std::span<const std::uint16_t> halves;  // a view of the model's weight data, which halfStorage keeps alive
    std::shared_ptr<const std::vector<std::uint16_t>> halfStorage;
    std::vector<std::int32_t> ints;

    std::int64_t ElementCount() const;
    // A Float32 tensor's values, from floats or decoded from halves.
    std::vector<float> DecodedFloats() const;
};

struct GraphNode {
    std::string name;
    std::string op;
    std::vector<std::string> inputs;  // "node" or "node:index"; control inputs ("^node") are dropped
    nlohmann::json attributes = nlohmann::json::object();

    bool HasAttribute(const std::string& key) const { return attributes.contains(key); }
    // Typed attribute readers; they throw UnsupportedGraphError naming the node when the value has another form.
    std::string StringAttribute(const std::string& key) const;  // base64-decoded "s"
    std::vector<std::string> StringListAttribute(const std::string& key) const;
    std::vector<std::int64_t> IntListAttribute(const std::string& key) const;
    std::int64_t IntAttribute(const std::string& key) const;
    bool BoolAttribute(const std::string& key) const;
};

class GraphModel {
public:
    // Reads the topology and the weight files its manifest names (relative to the JSON's folder).
    // Throws ModelFileError naming the file when one is missing, unreadable or of the wrong size.
    static GraphModel Load(const std::filesystem::path& jsonPath);
    // Same from an already parsed topology and the concatenated weight bytes (tests build small graphs so).
    static GraphModel FromJson(const nlohmann::json& model, const std::vector<std::uint8_t>& weightBytes,
                               const std::string& sourceName);

    const std::vector<GraphNode>& Nodes() const { return nodes; }
    const GraphNode* FindNode(const std::string& name) const;
    const ConstantTensor* FindWeight(const std::string& name) const;
    // The graph's declared input / output tensor names from its signature ("input:0" -> "input").
    const std::string& InputName() const { return inputName; }
    const std::string& OutputName() const { return outputName; }

private:
    // The weight data as 16-bit words (float16 weights are viewed in place; others are copied out).
    static GraphModel Build(const nlohmann::json& model, std::shared_ptr<const std::vector<std::uint16_t>> weightWords,
                            std::size_t weightByteCount, const std::string& sourceName);

    std::vector<GraphNode> nodes;
    std::map<std::string, std::size_t> nodeIndexByName;
    std::map<std::string, ConstantTensor> weights;
    std::string inputName;
    std::string outputName;
};

// "node:1" -> ("node", 1); "node" -> ("node", 0).
std::pair<std::string, int> SplitTensorName(const std::string& tensorName);

}  // namespace Engine::Pose
